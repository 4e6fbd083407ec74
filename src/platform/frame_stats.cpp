#include "platform/frame_stats.h"

#include <cstdlib>

#include "platform/platform.h"

float FrameStep = 0;

namespace {
int32_t frameClock = 0;
}

void UpdateFrameStats() {
  int32_t previous = frameClock;
  frameClock = CurrentPlatform().ClockMs();
  FrameStep = static_cast<float>(std::abs(frameClock - previous)) * 0.0001f;
}
