// The desktop backend over SDL2: the only code that includes SDL, OpenGL, FreeType, fontconfig
// or libpng lives in this folder.
#pragma once
#include <memory>

#include "platform/platform.h"

struct SDL_Window;

// The desktop platform; null (after saying why on standard error) when SDL's video cannot start.
std::unique_ptr<Platform> CreateDesktopPlatform();

// The OpenGL device for a window made by the desktop platform (or the offscreen driver); null when
// no OpenGL 3.3 core context can be had.
std::unique_ptr<GraphicsDevice> CreateGlDevice(SDL_Window* window, const DeviceParams& params);

// The SDL audio engine; null when no audio device can be opened.
std::unique_ptr<AudioEngine> CreateSdlAudioEngine();

// Linux system figures from /proc and sysconf.
uint64_t ReadTotalPhysicalBytes();
uint32_t ReadWorkingSetBytes();
bool ReadSystemCpuTimes(CpuTimes* out);
