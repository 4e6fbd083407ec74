// The render tests run headless: SDL's offscreen video driver and its dummy audio driver, unless
// the caller chose others. (CTest's discovered tests take only one environment entry.) Their
// scripted platforms decode textures with the desktop's PNG decoder, so the OpenGL device gets
// the pixels and a broken file is found broken.
#include <cstdlib>

#include "platform/decode/png.h"
#include "testkit/scripted_platform.h"

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ScriptedPlatform::SetDefaultPngDecoder(DecodePng);
  }
} headlessEnvironment;
}  // namespace
