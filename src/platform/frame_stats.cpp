#include "platform/frame_stats.h"

#include <algorithm>
#include <cstdlib>

#include "platform/platform.h"

float FrameStep = 0;
int32_t frameClock = 0;
int32_t framesCounted = 0;
int32_t nextRateTime = 0;
float framesPerSecond = 0;
float minFramesPerSecond = 0;
float maxFramesPerSecond = 0;
int16_t cpuPercent = 0;
std::vector<int16_t> cpuHistory;
uint32_t workingSetBytes = 0;
uint64_t totalPhysicalBytes = 0;

namespace {

constexpr uint64_t kCpuSampleIntervalMs = 200;

// The processor sampler's memory of its last sample.
struct CpuSampler {
  // -1 stands for no share worked out yet.
  int16_t lastResult = -1;
  uint64_t lastTick = 0;
  bool sampled = false;
  CpuTimes times;
};
CpuSampler sampler;

// The clock time at which the frame clock stopped; paused while the window is hidden.
struct ClockPause {
  bool paused = false;
  int32_t since = 0;
};
ClockPause clockPause;

// The last kSmoothedFrames pass durations, a ring, and their sum.
struct RecentFrames {
  bool started = false;  // the first pass, which counts the whole start-up, is no sample
  int32_t ms[kSmoothedFrames] = {};
  int count = 0;
  int next = 0;
  int32_t sum = 0;
};
RecentFrames recentFrames;

void NoteFrameDuration(int64_t elapsedMs) {
  const int32_t ms = static_cast<int32_t>(std::min<int64_t>(elapsedMs, kSmoothedFrameCapMs));
  RecentFrames& r = recentFrames;
  if (!r.started) {
    r.started = true;
    return;
  }
  if (r.count == kSmoothedFrames)
    r.sum -= r.ms[r.next];
  else
    ++r.count;
  r.ms[r.next] = ms;
  r.sum += ms;
  r.next = (r.next + 1) % kSmoothedFrames;
}

// Difference of two time counters; signed, so a counter that went backwards gives a negative
// share rather than a wrapped one.
double Delta(uint64_t now, uint64_t before) {
  return static_cast<double>(static_cast<int64_t>(now - before));
}

}  // namespace

void UpdateFrameStats() {
  Platform& platform = CurrentPlatform();
  totalPhysicalBytes = platform.TotalPhysicalBytes();
  workingSetBytes = platform.WorkingSetBytes();

  framesCounted += 1;

  int32_t previous = frameClock;
  frameClock = platform.ClockMs();
  int64_t elapsed = std::llabs(static_cast<int64_t>(frameClock) - previous);
  FrameStep = static_cast<float>(static_cast<double>(elapsed) * 0.0001);
  NoteFrameDuration(elapsed);

  int64_t late = static_cast<int64_t>(frameClock) - nextRateTime;
  if (late > 0) {
    // The frames counted over the 1000 + late milliseconds since the previous update.
    framesPerSecond =
        static_cast<float>(framesCounted) / (static_cast<float>(late) / 1000.0f + 1.0f);
    nextRateTime = static_cast<int32_t>(static_cast<int64_t>(frameClock) + 1000);
    framesCounted = 0;
    if (minFramesPerSecond == 0 && framesPerSecond > 0) minFramesPerSecond = framesPerSecond;
    if (minFramesPerSecond < 0.001f) minFramesPerSecond = 0.001f;
    if (framesPerSecond < minFramesPerSecond) minFramesPerSecond = framesPerSecond;
    if (framesPerSecond > maxFramesPerSecond) maxFramesPerSecond = framesPerSecond;
  }
}

float SmoothedFrameMs() {
  const RecentFrames& r = recentFrames;
  return r.count == 0 ? kReferenceFrameMs : static_cast<float>(r.sum) / static_cast<float>(r.count);
}

void PauseFrameClock() {
  if (clockPause.paused) return;
  clockPause.paused = true;
  clockPause.since = CurrentPlatform().ClockMs();
}

void ResumeFrameClock() {
  if (!clockPause.paused) return;
  clockPause.paused = false;
  const int32_t hidden = CurrentPlatform().ClockMs() - clockPause.since;
  frameClock += hidden;
  nextRateTime += hidden;
}

int16_t SampleCpuUsage() {
  Platform& platform = CurrentPlatform();
  uint64_t now = platform.TickCountMs();
  if (now - sampler.lastTick <= kCpuSampleIntervalMs) return sampler.lastResult;

  CpuTimes times;
  if (!platform.ReadCpuTimes(&times)) {
    // A failed query counts as one: the system is asked at most once every 200 ms either way.
    sampler.lastTick = now;
    return sampler.lastResult;
  }

  // The first good reading only becomes the baseline. After that, 50 units of process time against
  // 400 of system time give 12.5, stored as 12.
  if (sampler.sampled) {
    const CpuTimes& was = sampler.times;
    double system =
        Delta(times.systemUser, was.systemUser) + Delta(times.systemKernel, was.systemKernel);
    if (system != 0) {
      double process =
          Delta(times.processUser, was.processUser) + Delta(times.processKernel, was.processKernel);
      // Clamped because converting a double outside the int16_t range is undefined.
      double percent = std::clamp(process * 100.0 / system, -32768.0, 32767.0);
      sampler.lastResult = static_cast<int16_t>(percent);
    }
  }
  sampler.times = times;
  sampler.lastTick = now;
  sampler.sampled = true;
  return sampler.lastResult;
}

void ResetFrameStats() {
  FrameStep = 0;
  frameClock = 0;
  framesCounted = 0;
  nextRateTime = 0;
  framesPerSecond = 0;
  minFramesPerSecond = 0;
  maxFramesPerSecond = 0;
  cpuPercent = 0;
  cpuHistory.clear();
  workingSetBytes = 0;
  totalPhysicalBytes = 0;
  sampler = CpuSampler{};
  clockPause = ClockPause{};
  recentFrames = RecentFrames{};
}
