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

// Creates the device (false when none can be had), switches lighting on, starts the audio
// engine, runs the content set-up, sets the lights and the render states, resets the console.
bool InitGraphics();
void InitLights();
void CreateFonts();
void ReleaseResources();

// Ownership hooks for the content set-up: the sprite and line object it creates.
void AdoptSprite(std::unique_ptr<Sprite> s);
void AdoptScreenLine(std::unique_ptr<LineDrawer> line);
