/*
 * Holds one process-wide platform pointer, which it never deletes, and scales cursor positions
 * from window to back-buffer pixels.
 */
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>

namespace {
Platform* current = nullptr;
}

Platform& CurrentPlatform() {
  if (!current) {
    std::fprintf(stderr, "no platform set\n");
    std::abort();
  }
  return *current;
}

void SetCurrentPlatform(Platform* platform) {
  current = platform;
}

void WindowToBackBuffer(int windowWidth, int windowHeight, int bufferWidth, int bufferHeight,
                        int* x, int* y) {
  // Multiplying before dividing, in 64 bits, keeps precision without overflow: x 960 in a 1920
  // window becomes 640 of 1280.
  if (windowWidth > 0 && bufferWidth > 0 && windowWidth != bufferWidth)
    *x = static_cast<int>(static_cast<int64_t>(*x) * bufferWidth / windowWidth);
  if (windowHeight > 0 && bufferHeight > 0 && windowHeight != bufferHeight)
    *y = static_cast<int>(static_cast<int64_t>(*y) * bufferHeight / windowHeight);
}
