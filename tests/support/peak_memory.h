// Peak resident memory of a piece of work, measured in a child process so that nothing the test
// process held before (or the allocator keeps after) counts.
#pragma once
#include <cstdint>
#include <functional>

struct ChildPeak {
  bool ok = false;         // the child ran the work to its end and the work returned true
  int64_t peakGrowth = 0;  // its peak resident memory (VmHWM) minus what it held at the start
  double seconds = 0;      // how long the work took
};

// Forks, resets the child's peak to what it holds (/proc/self/clear_refs), runs work there and
// reports. A child that crashes, hangs past timeoutSeconds (killed) or returns false is not ok.
ChildPeak RunInChild(const std::function<bool()>& work, int timeoutSeconds = 120);
