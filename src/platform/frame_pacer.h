// Paces presented frames to a rate: each frame is due one period after the one before, and a
// loop that fell more than a period behind starts counting again from now instead of drawing a
// burst to catch up. Times are microseconds of one wall clock.
#pragma once
#include <cstdint>

class FramePacer {
 public:
  // How long to wait after a frame presented at nowUs so that frames come at most fps a second;
  // 0 (and no pacing) for fps <= 0.
  int64_t WaitAfterFrame(int64_t nowUs, int fps);

 private:
  int64_t dueUs_ = 0;  // when the next frame may start
  int fps_ = 0;        // the rate dueUs_ was counted for
};

// Whether the swap interval paces presentation: a driver may accept it and still not wait (a
// virtual X server has no retrace). Fed every presented frame while the display's refresh is the
// limit, it counts them over about a second and answers false once they came at more than 1.25
// times the refresh; until then, true.
class RetraceCheck {
 public:
  void Restart() { *this = RetraceCheck{}; }
  // Frames that are paced otherwise (an idle game's) do not count: an undecided count starts
  // again with the next frame fed.
  void Interrupt() {
    if (!decided_) startUs_ = -1, frames_ = 0;
  }
  void Frame(int64_t nowUs, int refreshHz);
  bool Paces() const { return paces_; }

 private:
  int64_t startUs_ = -1;
  int frames_ = 0;
  bool paces_ = true;
  bool decided_ = false;
};
