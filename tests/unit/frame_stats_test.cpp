#include "platform/frame_stats.h"

#include <gtest/gtest.h>

#include "testkit/scripted_platform.h"

namespace {

// Counts the system queries of the processor sampler.
class CountingPlatform : public ScriptedPlatform {
 public:
  bool ReadCpuTimes(CpuTimes* out) override {
    ++reads;
    return ScriptedPlatform::ReadCpuTimes(out);
  }
  int reads = 0;
};

class FrameStatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentPlatform(&platform);
    ResetFrameStats();
  }
  void TearDown() override {
    ResetFrameStats();
    SetCurrentPlatform(nullptr);
  }
  // One pass that took ms on the clock.
  void Pass(int ms) {
    platform.AdvanceClock(ms);
    UpdateFrameStats();
  }
  CountingPlatform platform;
};

TEST_F(FrameStatsTest, TimeStepIsElapsedMillisecondsTimesOneTenThousandth) {
  struct Case {
    int ms;
    float step;
  } cases[] = {
      {2000, 0.2f},    // the first pass measures the whole start-up
      {16, 0.0016f},   // a 60 Hz pass
      {0, 0.0f},       // no time passed
      {33, 0.0033f},   // a 30 Hz pass
      {1, 0.0001f},    // the clock's resolution
      {-16, 0.0016f},  // a clock stepping back still gives a positive step
      {250, 0.025f},   // a stall
  };
  for (const Case& c : cases) {
    Pass(c.ms);
    EXPECT_FLOAT_EQ(FrameStep, c.step) << c.ms << " ms";
  }
}

TEST_F(FrameStatsTest, MemoryFiguresAreTakenEveryPass) {
  platform.SetFigures(12'000'000'000ull, 300'000'000u);
  Pass(16);
  EXPECT_EQ(totalPhysicalBytes, 12'000'000'000ull);
  EXPECT_EQ(workingSetBytes, 300'000'000u);
  platform.SetFigures(4'000'000'000ull, 310'000'000u);
  Pass(16);
  EXPECT_EQ(totalPhysicalBytes, 4'000'000'000ull);
  EXPECT_EQ(workingSetBytes, 310'000'000u);
}

TEST_F(FrameStatsTest, FrameRateUpdatesOncePerSecondAndKeepsItsExtremes) {
  struct Step {
    int passes, ms;
    float fps, minFps, maxFps;
    int counted, next;
  } steps[] = {
      // A 2 s start-up: the first pass counts one frame over 3 s at once.
      {1, 2000, 1.0f / 3, 1.0f / 3, 1.0f / 3, 0, 3000},
      // Clock exactly at the update time: not late yet, no update.
      {100, 10, 1.0f / 3, 1.0f / 3, 1.0f / 3, 100, 3000},
      // 10 ms late: 101 frames over 1.01 s.
      {1, 10, 100.0f, 1.0f / 3, 100.0f, 0, 4010},
      // A 4 s stall, 3 s late: one frame over 4 s, the new lowest rate.
      {1, 4000, 0.25f, 0.25f, 100.0f, 0, 8010},
      // A slow second: 10 frames of 110 ms, the tenth 100 ms late: 10 / 1.1.
      {10, 110, 9.090909f, 0.25f, 100.0f, 0, 9110},
  };
  for (const Step& s : steps) {
    for (int i = 0; i < s.passes; ++i) Pass(s.ms);
    SCOPED_TRACE(testing::Message() << "clock " << frameClock);
    EXPECT_NEAR(framesPerSecond, s.fps, 1e-4);
    EXPECT_NEAR(minFramesPerSecond, s.minFps, 1e-4);
    EXPECT_NEAR(maxFramesPerSecond, s.maxFps, 1e-4);
    EXPECT_EQ(framesCounted, s.counted);
    EXPECT_EQ(nextRateTime, s.next);
  }
}

TEST_F(FrameStatsTest, StartUpOfTwoSecondsLeavesTheMinimumAtAThird) {
  Pass(2000);
  for (int i = 0; i < 300; ++i) Pass(16);
  EXPECT_NEAR(minFramesPerSecond, 0.333f, 0.001f);
  EXPECT_GT(maxFramesPerSecond, 60.0f);
}

TEST_F(FrameStatsTest, ProcessorSamplerQueriesAtMostEvery200Ms) {
  auto times = [](uint64_t sysUser, uint64_t sysKernel, uint64_t procUser, uint64_t procKernel) {
    CpuTimes t;
    t.systemIdle = sysKernel / 2;  // part of the kernel time, never counted on its own
    t.systemUser = sysUser, t.systemKernel = sysKernel;
    t.processUser = procUser, t.processKernel = procKernel;
    return t;
  };
  struct Step {
    int advanceMs;
    CpuTimes times;
    bool available;
    int16_t result;
    int reads;
  } steps[] = {
      // 100 ms after the start: too soon for a first query.
      {100, times(1000, 3000, 100, 100), true, -1, 0},
      // First sample: nothing to compare with yet.
      {200, times(1000, 3000, 100, 100), true, -1, 1},
      // 150 ms later: the same answer without a query, though the times moved.
      {150, times(9000, 9000, 900, 900), true, -1, 1},
      // 201 ms after the first: system 1000 + 3000, process 300 + 200: 12.5 % truncated.
      {51, times(2000, 6000, 400, 300), true, 12, 2},
      // Exactly 200 ms later: still the previous result.
      {200, times(9000, 9000, 900, 900), true, 12, 2},
      // 201 ms: system 300 + 0, process 100 + 0: 33.3 % truncated.
      {1, times(2300, 6000, 500, 300), true, 33, 3},
      // The times cannot be read: the last result, and no sample taken.
      {298, times(0, 0, 0, 0), false, 33, 4},
      // A failed query counts as one: 1 ms later the system is not asked again.
      {1, times(2300, 6000, 500, 300), true, 33, 4},
      // The game used all of it since the last sample: system 1000 + 3000 (idle already
      // inside the kernel time), process 4000 + 0.
      {250, times(3300, 9000, 4500, 300), true, 100, 5},
      // No system time passed: the last result stays.
      {201, times(3300, 9000, 4500, 300), true, 100, 6},
  };
  for (const Step& s : steps) {
    platform.AdvanceClock(s.advanceMs);
    platform.SetCpuTimes(s.times, s.available);
    SCOPED_TRACE(testing::Message() << "tick " << platform.TickCountMs());
    int16_t first = SampleCpuUsage();
    EXPECT_EQ(first, s.result);
    EXPECT_EQ(platform.reads, s.reads);
    // A second call in the same instant answers the same without a query.
    EXPECT_EQ(SampleCpuUsage(), first);
    EXPECT_EQ(platform.reads, s.reads);
  }
}

}  // namespace
