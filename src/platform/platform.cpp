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
