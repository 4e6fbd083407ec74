#include "ui/debug_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/frame_stats.h"
#include "platform/platform.h"
#include "screen_calls.h"
#include "support/scripted_game.h"
#include "testkit/scripted_platform.h"

namespace {

constexpr uint32_t kYellow = 0xFFBBBB00u;  // frames and ticks
constexpr uint32_t kBlue = 0xFF1199FFu;    // processor graph and bar

// The overlay drawn on a 1024 x 768 recording screen with statistics the test sets; the
// processor sampler reads the scripted platform's times.
class DebugOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetCurrentPlatform(&platform);
    ResetFrameStats();
  }
  void TearDown() override {
    ResetFrameStats();
    SetCurrentPlatform(nullptr);
  }
  // Takes a first processor sample of `first`, then sets `second` for the overlay's sample.
  void PrimeSampler(const CpuTimes& first, const CpuTimes& second) {
    platform.AdvanceClock(300);
    platform.SetCpuTimes(first);
    SampleCpuUsage();
    platform.AdvanceClock(300);
    platform.SetCpuTimes(second);
  }
  // The next sample gives process / system x 100.
  void SetNextCpuShare(uint64_t process, uint64_t system) {
    CpuTimes t;
    t.systemUser = system / 2;
    t.systemKernel = system - system / 2;
    t.processUser = process;
    PrimeSampler({}, t);
  }
  RecordingDevice& rec() { return *screen.device; }

  ScriptedPlatform platform;
  RecordingScreen screen{1024, 768};
};

TEST_F(DebugOverlayTest, EveryLineFrameAndTextAtItsPlace) {
  framesCounted = 100;
  framesPerSecond = 59.6789f;
  minFramesPerSecond = 0.333f;
  maxFramesPerSecond = 61.7f;
  workingSetBytes = 123456789u;
  totalPhysicalBytes = 1000000000u;
  SetNextCpuShare(425, 1000);  // 42.5 % shows as 42
  DrawDebugOverlay();

  EXPECT_EQ(cpuPercent, 42);
  EXPECT_EQ(cpuHistory, std::vector<int16_t>{42});
  // W - 260 = 764; the frame bar at H - 179 = 589 reaches 764 + 100 x 0.7843 = 842.43.
  std::vector<Segment> expected = {
      {764, 589, 842, 589, 10, 0xFF9B6400u},  // (155, 100, 0)
      {764, 594, 964, 594, 1, kYellow},       // frame bar frame
      {964, 594, 964, 584, 1, kYellow},
      {764, 584, 964, 584, 1, kYellow},
      {764, 584, 764, 594, 1, kYellow},
      {771, 594, 771, 584, 1, kYellow},  // ticks at 10, 30, 60, 100, 200 frames
      {787, 594, 787, 584, 1, kYellow},
      {811, 594, 811, 584, 1, kYellow},
      {842, 594, 842, 584, 1, kYellow},
      {920, 594, 920, 584, 1, kYellow},
      {764, 670, 964, 670, 1, kYellow},  // graph frame (one sample: no graph line)
      {964, 670, 964, 616, 1, kYellow},
      {764, 616, 964, 616, 1, kYellow},
      {764, 616, 764, 670, 1, kYellow},
      {764, 680, 847, 680, 10, kBlue},  // 766 + 42 x 1.945 = 847.69
      {764, 685, 964, 685, 1, kYellow},
      {964, 685, 964, 675, 1, kYellow},
      {764, 675, 964, 675, 1, kYellow},
      {764, 675, 764, 685, 1, kYellow},
  };
  EXPECT_EQ(Segments(rec()), expected);

  struct Text {
    const char* text;
    int x, y;
  } texts[] = {{"Min: 0", 764, 568},
               {"Max: 62", 899, 568},
               {"FRU: 100", 899, 600},
               {"FPS: 59.679", 764, 600},
               {"CPU usage: 42%", 764, 690},
               {"RAM usage: 12.35%", 764, 704},
               {"Alloc.: 123.457 MB", 764, 718}};
  auto drawn = rec().Find(RecordedCall::DrawText);
  ASSERT_EQ(drawn.size(), std::size(texts));
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(texts[i].text);
    EXPECT_EQ(drawn[i]->text, texts[i].text);
    EXPECT_EQ(drawn[i]->rect.left, texts[i].x);
    EXPECT_EQ(drawn[i]->rect.top, texts[i].y);
    EXPECT_EQ(drawn[i]->value, kTextNoClip);
    EXPECT_EQ(drawn[i]->count, 0xFFFFFFFFu);
    EXPECT_EQ(drawn[i]->object, fontSmall);
  }
}

TEST_F(DebugOverlayTest, FrameBarFillsUpTo255FramesThenTurnsFromGreenTowardsBlue) {
  struct Case {
    int32_t frames;
    int endX;
    uint32_t colour;
  } cases[] = {
      {0, 764, 0xFFFF0000u},   {1, 764, 0xFFFE0100u},
      {100, 842, 0xFF9B6400u}, {255, 963, 0xFF00FF00u},  // 764 + 199.9965
      {256, 964, 0xFF00FE01u},  // 764 + 200.7808; (254 - 256) mod 256 = 254
      {300, 964, 0xFF00D22Du},  // green 210, blue 45
      {600, 964, 0xFF00A659u},  // green 166, blue 89
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frames);
    framesCounted = k.frames;
    rec().ClearCalls();
    DrawDebugOverlay();
    std::vector<Segment> lines = Segments(rec());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], (Segment{764, 589, k.endX, 589, 10, k.colour}));
  }
}

TEST_F(DebugOverlayTest, ProcessorFigureIsClampedBeforeItIsShownAndKept) {
  struct Case {
    const char* name;
    uint64_t process, system;
    bool secondSample;
    int16_t shown;
    int barEnd;
  } cases[] = {
      {"before the second sample", 0, 0, false, 0, 766},
      {"above 100", 1500, 1000, true, 100, 960},  // 766 + 194.5
      {"a whole machine", 1000, 1000, true, 100, 960},
      {"idle", 0, 1000, true, 0, 766},
      {"one percent", 10, 1000, true, 1, 767},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ResetFrameStats();
    if (k.secondSample) SetNextCpuShare(k.process, k.system);
    rec().ClearCalls();
    DrawDebugOverlay();
    EXPECT_EQ(cpuPercent, k.shown);
    EXPECT_EQ(cpuHistory, std::vector<int16_t>{k.shown});
    std::vector<Segment> lines = Segments(rec());
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines[14], (Segment{764, 680, k.barEnd, 680, 10, kBlue}));
    EXPECT_EQ(rec().Texts().at(4), "CPU usage: " + std::to_string(k.shown) + "%");
  }
}

TEST_F(DebugOverlayTest, NegativeProcessorShareShowsAsZero) {
  // The process counter going back by 400 while the system moved 1000: -40 %.
  CpuTimes before, after;
  before.systemUser = 500, before.systemKernel = 500, before.processUser = 400;
  after.systemUser = 1000, after.systemKernel = 1000, after.processUser = 0;
  PrimeSampler(before, after);
  DrawDebugOverlay();
  EXPECT_EQ(cpuPercent, 0);
  EXPECT_EQ(cpuHistory, std::vector<int16_t>{0});
  EXPECT_EQ(rec().Texts().at(4), "CPU usage: 0%");
}

TEST_F(DebugOverlayTest, GraphDrawsTheLastHundredSamplesTwoPixelsApart) {
  for (int16_t k = 0; k < 100; ++k) cpuHistory.push_back(k);
  SetNextCpuShare(42, 100);
  DrawDebugOverlay();
  // The oldest sample (0) dropped, the new one (42) appended: 1, 2, ..., 99, 42.
  ASSERT_EQ(cpuHistory.size(), 100u);
  EXPECT_EQ(cpuHistory.front(), 1);
  EXPECT_EQ(cpuHistory[98], 99);
  EXPECT_EQ(cpuHistory.back(), 42);

  std::vector<Segment> lines = Segments(rec());
  ASSERT_EQ(lines.size(), 19u + 99u);
  // Graph lines follow the graph frame (segments 10..13); base line H - 100 = 668.
  std::vector<Segment> graph(lines.begin() + 14, lines.begin() + 14 + 99);
  EXPECT_EQ(graph[0], (Segment{765, 667, 767, 667, 1, kBlue}));   // 1 and 2: 667.5 and 667
  EXPECT_EQ(graph[1], (Segment{767, 667, 769, 666, 1, kBlue}));   // 2 and 3: 667 and 666.5
  EXPECT_EQ(graph[97], (Segment{959, 619, 961, 618, 1, kBlue}));  // 98 and 99
  EXPECT_EQ(graph[98], (Segment{961, 618, 963, 647, 1, kBlue}));  // 99 and 42
  EXPECT_EQ(lines[14 + 99], (Segment{764, 680, 847, 680, 10, kBlue}));
}

TEST_F(DebugOverlayTest, NoPhysicalMemoryFigureShowsZeroPercent) {
  workingSetBytes = 2500000u;
  totalPhysicalBytes = 0;
  DrawDebugOverlay();
  EXPECT_EQ(rec().Texts().at(5), "RAM usage: 0.00%");
  EXPECT_EQ(rec().Texts().at(6), "Alloc.: 2.500 MB");
}

TEST_F(DebugOverlayTest, PositionsFollowTheScreenSize) {
  RecordingScreen small(640, 480);
  framesCounted = 0;
  DrawDebugOverlay();
  // W - 260 = 380, H - 179 = 301: every x is W minus a fixed offset, every y H minus one.
  std::vector<Segment> lines = Segments(*small.device);
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], (Segment{380, 301, 380, 301, 10, 0xFFFF0000u}));
  EXPECT_EQ(lines[9], (Segment{536, 306, 536, 296, 1, kYellow}));  // 640 - 103.14
  auto texts = small.device->Find(RecordedCall::DrawText);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[6]->rect.left, 380);
  EXPECT_EQ(texts[6]->rect.top, 430);
}

// The overlay in the running game: drawn last on every presented pass, not on the set-up pass.
TEST(DebugOverlayInGame, DrawnOnEveryPresentedPassAfterAStartUpOfTwoSeconds) {
  ResetFrameStats();
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  AdoptScreenLine(game.device()->CreateLine());
  size_t historyBefore = cpuHistory.size();
  ASSERT_TRUE(game.Pass(2000));  // the firing set-up pass: not presented
  EXPECT_EQ(game.device()->presents(), 0);
  EXPECT_TRUE(game.device()->Texts().empty());
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass(16));
  // One frame over the 3 s since the clock started: 0.333 frames per second.
  std::vector<std::string> texts = game.device()->Texts();
  ASSERT_GE(texts.size(), 7u);
  std::vector<std::string> last(texts.end() - 7, texts.end());
  EXPECT_EQ(last,
            (std::vector<std::string>{"Min: 0", "Max: 0", "FRU: 1", "FPS: 0.333", "CPU usage: 0%",
                                      "RAM usage: 0.78%", "Alloc.: 67.109 MB"}));
  // The overlay's last text comes right before the end of the scene.
  const auto& calls = game.device()->calls;
  size_t end = calls.size();
  while (end > 0 && calls[end - 1].kind != RecordedCall::EndScene) --end;
  ASSERT_GE(end, 2u);
  EXPECT_EQ(calls[end - 2].kind, RecordedCall::DrawText);
  EXPECT_EQ(calls[end - 2].text, "Alloc.: 67.109 MB");
  game.Passes(3);
  // One sample per presented pass, the last 100 kept.
  EXPECT_EQ(cpuHistory.size(), std::min<size_t>(historyBefore + 4, 100));
  game.Stop();
  ResetFrameStats();
}

}  // namespace
