// The desktop backend over SDL2: the only code that includes SDL, OpenGL, FreeType or fontconfig
// lives in this folder (libpng is the decoders', in src/platform/decode/).
#pragma once
#include <memory>
#include <string>

#include "platform/gfx.h"
#include "platform/platform.h"

struct SDL_Window;

// The desktop platform; null (after saying why on standard error) when SDL's video cannot start.
std::unique_ptr<Platform> CreateDesktopPlatform();

// The OpenGL device for a window made by the desktop platform (or the offscreen driver); null when
// no OpenGL 3.3 core context can be had.
std::unique_ptr<GraphicsDevice> CreateGlDevice(SDL_Window* window, const DeviceParams& params);

// A device without a display, for tests and the replay tool: starts SDL's video (the offscreen
// driver unless SDL_VIDEODRIVER names another), makes a hidden window of the given size with the
// OpenGL attributes of the desktop platform and returns the OpenGL device on it, which owns the
// window and stops SDL's video when it is destroyed. Null, after a message on standard error,
// when no OpenGL 3.3 core context can be had. readFrames: ReadFrame works (each presented frame
// is copied before its swap); without it the frames take exactly the game's presentation path.
std::unique_ptr<GraphicsDevice> CreateHeadlessDevice(int width, int height, bool readFrames = true);

// The same on a shown window of the video driver SDL picks (an X11 window where there is a
// display), its top left corner at x, y of the screen: frames presented as the game presents
// them to a player, for the benchmarks.
std::unique_ptr<GraphicsDevice> CreateShownWindowDevice(int width, int height, int x, int y);

// Whether an OpenGL device hands its rasteriser only the triangles of a mesh that may be drawn
// (drawable_triangles.h); on unless switched off, which changes nothing drawn. Any other device
// is left as it is.
void ChooseDrawableTriangles(GraphicsDevice& device, bool on);

// The folder that holds the running binary (symbolic links resolved), without a trailing
// separator; empty when the system cannot tell.
std::string ExecutableFolder();

// The SDL audio engine; null when no audio device can be opened.
std::unique_ptr<AudioEngine> CreateSdlAudioEngine();

// Linux system figures from /proc and sysconf.
uint64_t ReadTotalPhysicalBytes();
uint32_t ReadWorkingSetBytes();
bool ReadSystemCpuTimes(CpuTimes* out);
