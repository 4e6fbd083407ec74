#include "platform/frame_pacer.h"

int64_t FramePacer::WaitAfterFrame(int64_t nowUs, int fps) {
  if (fps <= 0) {
    fps_ = 0;
    return 0;
  }
  const int64_t period = 1000000 / fps;
  if (fps != fps_) {
    // A new rate counts from this frame.
    fps_ = fps;
    dueUs_ = nowUs;
  }
  dueUs_ += period;
  // More than a frame behind: from now on, without a burst to catch up.
  if (dueUs_ < nowUs - period) dueUs_ = nowUs;
  return dueUs_ > nowUs ? dueUs_ - nowUs : 0;
}

void RetraceCheck::Frame(int64_t nowUs, int refreshHz) {
  if (decided_ || refreshHz <= 0) return;
  if (startUs_ < 0) {
    startUs_ = nowUs;
    return;
  }
  ++frames_;
  const int64_t elapsed = nowUs - startUs_;
  if (elapsed < 1000000) return;
  decided_ = true;
  // frames / elapsed > 1.25 * refresh
  paces_ = static_cast<int64_t>(frames_) * 1000000 * 4 <= elapsed * 5 * refreshHz;
}
