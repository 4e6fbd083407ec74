// The game's graphics objects: the device, the fonts, the screen line, the sprite, the sun light
// and the identity world matrix; their creation at start-up and release at shutdown.
#pragma once
#include "platform/gfx.h"

extern GraphicsDevice* graphicsDevice;
extern Font* fontLarge;   // sans 20
extern Font* fontMedium;  // sans 16
extern Font* fontSmall;   // fixed pitch 10
extern LineDrawer* screenLine;
extern Sprite* sprite;
extern Light sunLight;
extern Matrix identityWorld;

// The smallest back buffer the screens are laid out for, and the largest side of one.
constexpr int32_t kMinBackBufferWidth = 1024;
constexpr int32_t kMinBackBufferHeight = 768;
constexpr int32_t kMaxBackBufferSide = 8192;

// The back buffer for a window of the given size: the window's own size when it holds
// 1024 x 768, otherwise the smallest size of the window's aspect that does (shown scaled down
// into the window), each side at most 8192.
void BackBufferSizeFor(int32_t windowWidth, int32_t windowHeight, int32_t* width, int32_t* height);

void InitLights();
void CreateFonts();
// Creates the graphics device on the current platform; false when none can be had.
bool CreateGraphicsDevice(const DeviceParams& params);
// Releases the fonts, the screen line and the sprite; then, separately, the device.
void ReleaseGraphicsObjects();
void ReleaseGraphicsDevice();

// Ownership hooks for the content set-up: the sprite and line object it creates.
void AdoptSprite(std::unique_ptr<Sprite> s);
void AdoptScreenLine(std::unique_ptr<LineDrawer> line);
