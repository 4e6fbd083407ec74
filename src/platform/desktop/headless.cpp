/*
 * Creates a graphics device together with a window of its own, either hidden for running without a
 * display or shown at a given place. Both entry points share one helper, which starts SDL video,
 * sets the context attributes, makes the window and hands it to the device. A null result means
 * video or the window failed, with the reason on stderr.
 */
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/desktop.h"
#include "platform/desktop/gl_device.h"

namespace {

std::unique_ptr<GraphicsDevice> DeviceOnNewWindow(int width, int height, int x, int y,
                                                  uint32_t shown, bool readFrames) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "Cinder Hollow: SDL video does not start: %s\n", SDL_GetError());
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they must come first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window =
      SDL_CreateWindow("Cinder Hollow", x, y, width, height, SDL_WINDOW_OPENGL | shown);
  if (!window) {
    std::fprintf(stderr, "Cinder Hollow: cannot create the window: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  DeviceParams params;
  params.backBufferWidth = width;
  params.backBufferHeight = height;
  params.windowed = true;
  return CreateGlDeviceOwningWindow(window, params, readFrames);
}

}  // namespace

std::unique_ptr<GraphicsDevice> CreateHeadlessDevice(int width, int height, bool readFrames) {
  // Must precede the video start, which picks the driver; a driver named in the environment is
  // kept.
  if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  return DeviceOnNewWindow(width, height, 0, 0, SDL_WINDOW_HIDDEN, readFrames);
}

std::unique_ptr<GraphicsDevice> CreateShownWindowDevice(int width, int height, int x, int y) {
  return DeviceOnNewWindow(width, height, x, y, SDL_WINDOW_SHOWN, false);
}
