/*
 * Creates, publishes and releases the drawing objects that the rest of the game reaches through
 * plain global pointers. The pointers only view the objects; the unique_ptr beside each one owns
 * it, so both have to change together. InitGraphics comes first: it settles the back-buffer size,
 * makes the device, then runs the audio, content and light set-up that needs it. CreateFonts does
 * nothing until a device exists, and ReleaseResources takes everything down again with the device
 * last.
 */
#include "app/graphics.h"

#include <algorithm>
#include <cstdio>

#include "app/log.h"
#include "app/settings.h"
#include "app/sound.h"
#include "console/console.h"
#include "firing/range.h"
#include "platform/platform.h"
#include "weapon/content.h"

GraphicsDevice* graphicsDevice = nullptr;
Font* fontLarge = nullptr;
Font* fontMedium = nullptr;
Font* fontSmall = nullptr;
LineDrawer* screenLine = nullptr;
Sprite* sprite = nullptr;
Light sunLight;
Matrix identityWorld;

namespace {
// Static objects are destroyed in reverse order of declaration, so the device, declared first,
// still outlives the fonts, line and sprite if the process ends without ReleaseResources.
std::unique_ptr<GraphicsDevice> ownedDevice;
std::unique_ptr<Font> ownedLarge, ownedMedium, ownedSmall;
std::unique_ptr<LineDrawer> ownedLine;
std::unique_ptr<Sprite> ownedSprite;
}  // namespace

// A second call destroys the sprite held before, so a copy of the old global pointer must not be
// kept across it.
void AdoptSprite(std::unique_ptr<Sprite> s) {
  ownedSprite = std::move(s);
  sprite = ownedSprite.get();
}

void AdoptScreenLine(std::unique_ptr<LineDrawer> line) {
  ownedLine = std::move(line);
  screenLine = ownedLine.get();
}

// An 800 x 600 window gives 1024 x 768. A 1920 x 600 one is wider than 4:3, so the height becomes
// 768 and the width 1920 * 768 / 600 = 2457.6, rounded up to 2458.
void BackBufferSizeFor(int32_t windowWidth, int32_t windowHeight, int32_t* width, int32_t* height) {
  *width = windowWidth;
  *height = windowHeight;
  // A zero or negative size goes back unchanged, which also keeps the divisions below from
  // dividing by zero.
  if (windowWidth <= 0 || windowHeight <= 0) return;
  if (windowWidth >= kMinBackBufferWidth && windowHeight >= kMinBackBufferHeight) return;
  const int64_t w = windowWidth, h = windowHeight;
  // Cross-multiplying compares the aspects without rounding; the operands are 64-bit so that large
  // window sizes cannot overflow the products.
  if (w * kMinBackBufferHeight >= h * kMinBackBufferWidth) {
    // As wide as 4:3 or wider: the height decides, the width follows (rounded up).
    *height = kMinBackBufferHeight;
    *width = static_cast<int32_t>(
        std::min<int64_t>((kMinBackBufferHeight * w + h - 1) / h, kMaxBackBufferSide));
  } else {
    *width = kMinBackBufferWidth;
    *height = static_cast<int32_t>(
        std::min<int64_t>((kMinBackBufferWidth * h + w - 1) / w, kMaxBackBufferSide));
  }
}

bool InitGraphics() {
  LogWrite("->create the Direct3D interface\n");
  // The screens are laid out for 1024 x 768 at least: a smaller window shows a larger back
  // buffer scaled down, and every screen position from here on is in back-buffer pixels.
  BackBufferSizeFor(screenWidth, screenHeight, &screenWidth, &screenHeight);
  DeviceParams params;
  params.backBufferWidth = screenWidth;
  params.backBufferHeight = screenHeight;
  params.windowed = !fullscreen;
  ownedDevice = CurrentPlatform().CreateGraphicsDevice(params);
  graphicsDevice = ownedDevice.get();
  // Everything below dereferences the device, so a failed creation stops here, before audio or
  // content is started.
  if (!graphicsDevice) return false;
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
  // The alpha test is on but passes every pixel, so transparency comes from blending alone.
  graphicsDevice->SetRenderState(RenderState::AlphaFunc, kCmpAlways);
  // One and inverse source alpha is the blend for premultiplied colours: the source is added as it
  // is, and only the destination is scaled, by 1 - alpha.
  graphicsDevice->SetRenderState(RenderState::SrcBlend, kBlendOne);
  graphicsDevice->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
  graphicsDevice->SetSamplerState(SamplerState::MaxAnisotropy, 8);
  graphicsDevice->SetSamplerState(SamplerState::MinFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MagFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterAnisotropic);
  ResetConsole();
  return true;
}

void InitLights() {
  graphicsDevice->SetRenderState(RenderState::Ambient, 0xFF323232u);
  sunLight = Light{};
  sunLight.type = LightType::Directional;
  sunLight.diffuse = {1.7f, 1.6f, 1.5f, 1.0f};
  sunLight.specular = {1.0f, 1.0f, 1.0f, 1.0f};
  sunLight.ambient = {0, 0, 0, 0};
  sunLight.direction = {-100.0f, -50.0f, 5.0f};
  sunLight.range = 100000.0f;
  graphicsDevice->SetLight(0, sunLight);
  graphicsDevice->LightEnable(0, true);
  // Light 1 receives the sun's values but stays off, so enabling it unchanged would double the
  // sunlight.
  graphicsDevice->SetLight(1, sunLight);
  graphicsDevice->LightEnable(1, false);
  graphicsDevice->SetRenderState(RenderState::SpecularEnable, 1);
  graphicsDevice->SetRenderState(RenderState::DitherEnable, 0);
}

void CreateFonts() {
  if (!graphicsDevice) return;
  ownedLarge = graphicsDevice->CreateFont("Arial", 20, false);
  ownedSmall = graphicsDevice->CreateFont("Courier", 10, true);
  ownedMedium = graphicsDevice->CreateFont("Arial", 16, false);
  fontLarge = ownedLarge.get();
  fontSmall = ownedSmall.get();
  fontMedium = ownedMedium.get();
}

void ReleaseResources() {
  ReleaseContent();
  // The global views are cleared before their owners are reset, so none is left pointing at a
  // destroyed object.
  fontSmall = fontLarge = fontMedium = nullptr;
  ownedSmall.reset();
  ownedLarge.reset();
  ownedMedium.reset();
  screenLine = nullptr;
  ownedLine.reset();
  if (ownedSprite) ownedSprite->End();
  sprite = nullptr;
  ownedSprite.reset();
  ReleaseAudio();
  graphicsDevice = nullptr;
  ownedDevice.reset();
}
