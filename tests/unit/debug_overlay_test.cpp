#include "ui/debug_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/commands.h"
#include "platform/frame_stats.h"
#include "platform/platform.h"
#include "screen_calls.h"
#include "state/settings.h"
#include "support/scripted_game.h"
#include "testkit/scripted_platform.h"

namespace {

constexpr uint32_t kYellow = 0xFFBBBB00u;  // frames and ticks
constexpr uint32_t kBlue = 0xFF1199FFu;    // processor graph and bar
// The dark panel behind everything: black at 0.55, from x W - 359 to W - 153 and y 31 to 199
// (one band 168 wide along y 115).
constexpr uint32_t kPanel = 0x8C000000u;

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
  // The overlay is laid out from the corner (W - 96, 233) = (928, 233) as the Part's layout is
  // from the screen's corner: W - 96 - 260 = 668; the frame bar at 233 - 179 = 54 reaches
  // 668 + 100 x 0.7843 = 746.43. So it lies at the top right, under the console bar and above the
  // lists that start at y 200, between the menu bar (to x 662) and the money counter (from 874).
  std::vector<Segment> expected = {
      {665, 115, 871, 115, 168, kPanel},
      {668, 54, 746, 54, 10, 0xFF9B6400u},  // (155, 100, 0)
      {668, 59, 868, 59, 1, kYellow},       // frame bar frame
      {868, 59, 868, 49, 1, kYellow},
      {668, 49, 868, 49, 1, kYellow},
      {668, 49, 668, 59, 1, kYellow},
      {675, 59, 675, 49, 1, kYellow},  // ticks at 10, 30, 60, 100, 200 frames
      {691, 59, 691, 49, 1, kYellow},
      {715, 59, 715, 49, 1, kYellow},
      {746, 59, 746, 49, 1, kYellow},
      {824, 59, 824, 49, 1, kYellow},
      {668, 135, 868, 135, 1, kYellow},  // graph frame (one sample: no graph line)
      {868, 135, 868, 81, 1, kYellow},
      {668, 81, 868, 81, 1, kYellow},
      {668, 81, 668, 135, 1, kYellow},
      {668, 145, 751, 145, 10, kBlue},  // 670 + 42 x 1.945 = 751.69
      {668, 150, 868, 150, 1, kYellow},
      {868, 150, 868, 140, 1, kYellow},
      {668, 140, 868, 140, 1, kYellow},
      {668, 140, 668, 150, 1, kYellow},
  };
  EXPECT_EQ(Segments(rec()), expected);

  struct Text {
    const char* text;
    int x, y;
  } texts[] = {{"Min: 0", 668, 33},
               {"Max: 62", 803, 33},
               {"FRU: 100", 803, 65},
               {"FPS: 59.679", 668, 65},
               {"CPU usage: 42%", 668, 155},
               {"RAM usage: 12.35%", 668, 169},
               {"Alloc.: 123.457 MB", 668, 183}};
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
      {0, 668, 0xFFFF0000u},   {1, 668, 0xFFFE0100u},
      {100, 746, 0xFF9B6400u}, {255, 867, 0xFF00FF00u},  // 668 + 199.9965
      {256, 868, 0xFF00FE01u},  // 668 + 200.7808; (254 - 256) mod 256 = 254
      {300, 868, 0xFF00D22Du},  // green 210, blue 45
      {600, 868, 0xFF00A659u},  // green 166, blue 89
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.frames);
    framesCounted = k.frames;
    rec().ClearCalls();
    DrawDebugOverlay();
    std::vector<Segment> lines = Segments(rec());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[1], (Segment{668, 54, k.endX, 54, 10, k.colour}));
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
      {"before the second sample", 0, 0, false, 0, 670},
      {"above 100", 1500, 1000, true, 100, 864},  // 670 + 194.5
      {"a whole machine", 1000, 1000, true, 100, 864},
      {"idle", 0, 1000, true, 0, 670},
      {"one percent", 10, 1000, true, 1, 671},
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
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[15], (Segment{668, 145, k.barEnd, 145, 10, kBlue}));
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
  ASSERT_EQ(lines.size(), 20u + 99u);
  // Graph lines follow the graph frame (segments 11..14); base line 233 - 100 = 133.
  std::vector<Segment> graph(lines.begin() + 15, lines.begin() + 15 + 99);
  EXPECT_EQ(graph[0], (Segment{669, 132, 671, 132, 1, kBlue}));  // 1 and 2: 132.5 and 132
  EXPECT_EQ(graph[1], (Segment{671, 132, 673, 131, 1, kBlue}));  // 2 and 3: 132 and 131.5
  EXPECT_EQ(graph[97], (Segment{863, 84, 865, 83, 1, kBlue}));   // 98 and 99
  EXPECT_EQ(graph[98], (Segment{865, 83, 867, 112, 1, kBlue}));  // 99 and 42
  EXPECT_EQ(lines[15 + 99], (Segment{668, 145, 751, 145, 10, kBlue}));
}

TEST_F(DebugOverlayTest, NoPhysicalMemoryFigureShowsZeroPercent) {
  workingSetBytes = 2500000u;
  totalPhysicalBytes = 0;
  DrawDebugOverlay();
  EXPECT_EQ(rec().Texts().at(5), "RAM usage: 0.00%");
  EXPECT_EQ(rec().Texts().at(6), "Alloc.: 2.500 MB");
}

TEST_F(DebugOverlayTest, XFollowsTheScreenWidthYStaysUnderTheTopEdge) {
  RecordingScreen wide(1920, 1080);
  framesCounted = 0;
  DrawDebugOverlay();
  // 1920 - 96 - 260 = 1564; every y is the same as at 1024 x 768.
  std::vector<Segment> lines = Segments(*wide.device);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0], (Segment{1561, 115, 1767, 115, 168, kPanel}));
  EXPECT_EQ(lines[1], (Segment{1564, 54, 1564, 54, 10, 0xFFFF0000u}));
  EXPECT_EQ(lines[10], (Segment{1720, 59, 1720, 49, 1, kYellow}));  // 1824 - 103.14
  auto texts = wide.device->Find(RecordedCall::DrawText);
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_EQ(texts[6]->rect.left, 1564);
  EXPECT_EQ(texts[6]->rect.top, 183);
}

TEST_F(DebugOverlayTest, HiddenWithTheDebugFlagOff) {
  debugFlag = false;
  DrawDebugOverlay();
  debugFlag = true;
  EXPECT_TRUE(rec().calls.empty());
  EXPECT_TRUE(cpuHistory.empty());  // no sample is taken while hidden
  DrawDebugOverlay();
  EXPECT_EQ(rec().Texts().size(), 7u);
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

// The settings key "debug" and the console's \debug show and hide it.
TEST(DebugOverlayInGame, TheDebugSettingAndCommandShowAndHideIt) {
  auto overlayDrawn = [](ScriptedGame& game) {
    game.device()->ClearCalls();
    EXPECT_TRUE(game.Pass(16));
    std::vector<std::string> texts = game.device()->Texts();
    return std::find(texts.begin(), texts.end(), "Alloc.: 67.109 MB") != texts.end();
  };
  ScriptedGame game(
      "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
      "fullscreen=0\ndebug=0\nlog=0\n");
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.Pass(16));  // set-up pass
  EXPECT_FALSE(overlayDrawn(game));
  RunConsoleLine("\\debug 1");
  EXPECT_TRUE(overlayDrawn(game));
  RunConsoleLine("\\debug 0");
  EXPECT_FALSE(overlayDrawn(game));
  game.Stop();
  debugFlag = true;
  ResetFrameStats();
}

}  // namespace
