/*
 * Holds a pointer to the platform in use and does the integer arithmetic relating window, desktop
 * and back-buffer sizes. LetterboxRect places the picture in a window;
 * WindowToLetterboxedBackBuffer subtracts that rectangle's corner, then scales through
 * WindowToBackBuffer. SetCurrentPlatform must run before the first CurrentPlatform, which
 * otherwise aborts the process.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// Not owned: nothing here deletes it, so the platform must outlive its use.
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
  // Multiplied in 64 bits before dividing, so a large coordinate does not overflow: 500 in a
  // window 1000 wide becomes 320 in a buffer of 640.
  if (windowWidth > 0 && bufferWidth > 0 && windowWidth != bufferWidth)
    *x = static_cast<int>(static_cast<int64_t>(*x) * bufferWidth / windowWidth);
  if (windowHeight > 0 && bufferHeight > 0 && windowHeight != bufferHeight)
    *y = static_cast<int>(static_cast<int64_t>(*y) * bufferHeight / windowHeight);
}

void FitWindowOnDesktop(int desktopWidth, int desktopHeight, int width, int height, int* x,
                        int* y) {
  if (desktopWidth > 0 && *x + width > desktopWidth) *x = std::max(0, desktopWidth - width);
  if (desktopHeight > 0 && *y + height > desktopHeight) *y = std::max(0, desktopHeight - height);
}

ShownRect LetterboxRect(int windowWidth, int windowHeight, int bufferWidth, int bufferHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || bufferWidth <= 0 || bufferHeight <= 0)
    return {0, 0, windowWidth, windowHeight};
  ShownRect r;
  // The whole width when the window is the wider shape, else the whole height.
  if (static_cast<int64_t>(windowWidth) * bufferHeight <=
      static_cast<int64_t>(windowHeight) * bufferWidth) {
    // A 1000 x 1000 window with a 640 x 480 buffer comes here (480000 <= 640000): height 750, y
    // 125.
    r.width = windowWidth;
    r.height = static_cast<int>(static_cast<int64_t>(windowWidth) * bufferHeight / bufferWidth);
  } else {
    r.height = windowHeight;
    r.width = static_cast<int>(static_cast<int64_t>(windowHeight) * bufferWidth / bufferHeight);
  }
  r.x = (windowWidth - r.width) / 2;
  r.y = (windowHeight - r.height) / 2;
  return r;
}

void WindowToLetterboxedBackBuffer(int windowWidth, int windowHeight, int bufferWidth,
                                   int bufferHeight, int* x, int* y) {
  const ShownRect r = LetterboxRect(windowWidth, windowHeight, bufferWidth, bufferHeight);
  *x -= r.x;
  *y -= r.y;
  WindowToBackBuffer(r.width, r.height, bufferWidth, bufferHeight, x, y);
}
