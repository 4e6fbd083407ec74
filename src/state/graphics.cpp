/*
 * Creates, owns and releases the graphics objects behind the shared plain pointers. Each of those
 * pointers mirrors an owner private to this code, so the two must change together: the Adopt and
 * Create functions set both, the Release functions clear both. The device must exist before
 * InitLights and should outlive the fonts made from it.
 */
#include "state/graphics.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"

GraphicsDevice* graphicsDevice = nullptr;
Font* fontLarge = nullptr;
Font* fontMedium = nullptr;
Font* fontSmall = nullptr;
LineDrawer* screenLine = nullptr;
Sprite* sprite = nullptr;
Light sunLight;
Matrix identityWorld;

namespace {
std::unique_ptr<GraphicsDevice> ownedDevice;
std::unique_ptr<Font> ownedLarge, ownedMedium, ownedSmall;
std::unique_ptr<LineDrawer> ownedLine;
std::unique_ptr<Sprite> ownedSprite;
}  // namespace

// An earlier sprite is destroyed by the assignment, so a pointer copied from sprite before the
// call must not be used after it.
void AdoptSprite(std::unique_ptr<Sprite> s) {
  ownedSprite = std::move(s);
  sprite = ownedSprite.get();
}

void AdoptScreenLine(std::unique_ptr<LineDrawer> line) {
  ownedLine = std::move(line);
  screenLine = ownedLine.get();
}

void BackBufferSizeFor(int32_t windowWidth, int32_t windowHeight, int32_t* width, int32_t* height) {
  *width = windowWidth;
  *height = windowHeight;
  // A size of zero would divide by zero below, so a window without area passes through unchanged.
  if (windowWidth <= 0 || windowHeight <= 0) return;
  if (windowWidth >= kMinBackBufferWidth && windowHeight >= kMinBackBufferHeight) return;
  const int64_t w = windowWidth, h = windowHeight;
  // Compares w / h with 1024 / 768 by cross-multiplying, in 64 bits so that large sizes cannot
  // overflow. A 640 x 200 window gives 491520 >= 204800, so the height is 768 and the width 2457.6
  // rounded up to 2458; 600 x 800 takes the other branch and gives 1024 x 1366.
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
  // Light 1 gets the sun's values too but stays switched off.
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

bool CreateGraphicsDevice(const DeviceParams& params) {
  ownedDevice = CurrentPlatform().CreateGraphicsDevice(params);
  graphicsDevice = ownedDevice.get();
  return graphicsDevice != nullptr;
}

void ReleaseGraphicsObjects() {
  // The shared pointers go null first, so none is left pointing at a destroyed object.
  fontSmall = fontLarge = fontMedium = nullptr;
  ownedSmall.reset();
  ownedLarge.reset();
  ownedMedium.reset();
  screenLine = nullptr;
  ownedLine.reset();
  if (ownedSprite) ownedSprite->End();
  sprite = nullptr;
  ownedSprite.reset();
}

void ReleaseGraphicsDevice() {
  graphicsDevice = nullptr;
  ownedDevice.reset();
}
