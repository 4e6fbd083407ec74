#include "app/startup.h"

#include "console/console.h"
#include "content/setup.h"
#include "firing/range.h"
#include "state/graphics.h"
#include "state/log.h"
#include "state/settings.h"
#include "state/sound.h"

bool InitGraphics() {
  LogWrite("->create the Direct3D interface\n");
  // The screens are laid out for 1024 x 768 at least: a smaller window shows a larger back
  // buffer scaled down, and every screen position from here on is in back-buffer pixels.
  // At an interface scale the frame is laid out smaller and shown larger.
  uiScaleInEffect = uiScale;
  BackBufferSizeFor(screenWidth * 100 / uiScale, screenHeight * 100 / uiScale, &screenWidth,
                    &screenHeight);
  DeviceParams params;
  params.backBufferWidth = screenWidth;
  params.backBufferHeight = screenHeight;
  params.windowed = !fullscreen;
  params.letterbox = windowFrame;
  if (!CreateGraphicsDevice(params)) return false;
  LogWrite("->create a device class\n");
  graphicsDevice->SetRenderState(RenderState::Lighting, 1);
  LogWrite("->turn on the 3D lighting\n");
  StartAudioEngine();
  LogWrite("->create an audio voice\n");
  CreateMasteringVoice();
  SetUpContent();
  SetUpRange();
  LogWrite("->create graphics\n");
  InitLights();
  LogWrite("->create lights\n");
  identityWorld = MatrixIdentity();
  graphicsDevice->SetRenderState(RenderState::NormalizeNormals, 1);
  graphicsDevice->SetRenderState(RenderState::AlphaBlendEnable, 1);
  graphicsDevice->SetRenderState(RenderState::AlphaTestEnable, 1);
  graphicsDevice->SetRenderState(RenderState::AlphaFunc, kCmpAlways);
  graphicsDevice->SetRenderState(RenderState::SrcBlend, kBlendOne);
  graphicsDevice->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  graphicsDevice->SetSamplerState(SamplerState::MaxAnisotropy, 8);
  graphicsDevice->SetSamplerState(SamplerState::MinFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MagFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterAnisotropic);
  ResetConsole();
  return true;
}

void ReleaseResources() {
  ReleaseContent();
  ReleaseGraphicsObjects();
  ReleaseAudio();
  ReleaseGraphicsDevice();
}
