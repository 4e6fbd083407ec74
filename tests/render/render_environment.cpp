// The render tests run headless: SDL's offscreen video driver and its dummy audio driver, unless
// the caller chose others. (CTest's discovered tests take only one environment entry.)
#include <cstdlib>

namespace {
struct HeadlessEnvironment {
  HeadlessEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
} headlessEnvironment;
}  // namespace
