// The pause menu and the debug overlay on the real OpenGL device, headless: a few pixels worked
// out by hand from the colours and the blending, and the whole frame against a stored reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/desktop/desktop.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "support/image_compare.h"
#include "testkit/scripted_platform.h"
#include "ui/button.h"
#include "ui/debug_overlay.h"
#include "ui/pad_focus.h"
#include "ui/pause_menu.h"
#include "ui/settings_page.h"
#include "ui/widgets.h"

namespace {

constexpr int kW = 640, kH = 480;

// The graphics globals on a headless device with the game's blending, fonts and line object, a
// scripted platform for the statistics; everything put back afterwards.
class UiScreens : public testing::Test {
 protected:
  // The screen's size.
  virtual int Width() const { return kW; }
  virtual int Height() const { return kH; }
  void SetUp() override {
    SetCurrentPlatform(&platform_);
    ResetFrameStats();
    device_ = CreateHeadlessDevice(Width(), Height());
    ASSERT_NE(device_, nullptr) << "no headless OpenGL 3.3 device";
    graphicsDevice = device_.get();
    screenWidth = Width();
    screenHeight = Height();
    std::strcpy(versionText, "v0.9 P.ALPHA");
    GraphicsDevice& d = *device_;
    d.SetRenderState(RenderState::Lighting, 1);
    d.SetRenderState(RenderState::AlphaBlendEnable, 1);
    d.SetRenderState(RenderState::AlphaTestEnable, 1);
    d.SetRenderState(RenderState::AlphaFunc, kCmpAlways);
    d.SetRenderState(RenderState::SrcBlend, kBlendOne);
    d.SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    large_ = d.CreateFont("Arial", 20, false);
    fontLarge = large_.get();
    medium_ = d.CreateFont("Arial", 16, false);
    small_ = d.CreateFont("Courier", 10, true);
    fontMedium = medium_.get();
    fontSmall = small_.get();
    auto line = d.CreateLine();
    line->SetAntialias(false);
    line->SetGLLines(true);
    AdoptScreenLine(std::move(line));
    FrameInput = FrameInputData{};
    FrameInput.cursorX = 20, FrameInput.cursorY = 20;  // on no button
  }
  void TearDown() override {
    AdoptScreenLine(nullptr);
    fontLarge = fontMedium = fontSmall = nullptr;
    large_.reset();
    small_.reset();
    medium_.reset();
    graphicsDevice = nullptr;
    device_.reset();
    ResetFrameStats();
    FrameInput = FrameInputData{};
    SetCurrentPlatform(nullptr);
  }
  // Clears to the sky, draws, presents and reads the frame back.
  template <typename Draw>
  Screenshot Frame(Draw draw) {
    Screenshot shot;
    device_->BeginScene();
    device_->ClearColour(kSkyColour);
    device_->ClearDepth(1.0f);
    draw();
    device_->EndScene();
    device_->Present();
    EXPECT_TRUE(CaptureFrame(*device_, &shot));
    return shot;
  }

  ScriptedPlatform platform_;
  std::unique_ptr<GraphicsDevice> device_;
  std::unique_ptr<Font> large_, medium_, small_;
};

void ExpectPixel(const Screenshot& shot, int x, int y, int r, int g, int b) {
  SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
  EXPECT_NEAR(shot.Channel(x, y, 0), r, 2);
  EXPECT_NEAR(shot.Channel(x, y, 1), g, 2);
  EXPECT_NEAR(shot.Channel(x, y, 2), b, 2);
}

TEST_F(UiScreens, PauseMenu) {
  // The menu entries of a 640 x 480 screen: W/2 = 320, H/2 = 240.
  InitPauseMenuButtons();
  GameState = GameStateData{};
  GameState.pauseOpen = true;
  Screenshot shot = Frame([] { DrawPauseMenu(); });
  ASSERT_EQ(shot.width, kW);

  // The sky (77, 121, 255) under black at alpha 102/255: 0.6 of it is left.
  ExpectPixel(shot, 20, 20, 46, 73, 153);
  ExpectPixel(shot, 600, 300, 46, 73, 153);
  // Entry fills are opaque over the darkening; outlines 2 pixels wide on the edges.
  ExpectPixel(shot, 180, 190, 0x00, 0x3D, 0xF5);  // Save Game, beside its label
  ExpectPixel(shot, 460, 340, 0x00, 0x3D, 0xF5);  // Quit Game
  ExpectPixel(shot, 300, 170, 0x00, 0xB8, 0xF5);  // top edge of Save Game at y = 170
  ExpectPixel(shot, 170, 90, 0x00, 0xB8, 0xF5);   // left edge of Settings at x = 170
  EXPECT_TRUE(GameState.pauseOpen);
  EXPECT_TRUE(MatchesReference("pause_menu", shot));
}

// The pause menu with the controller's focus frame on Resume: three presses of the D-pad down
// (the first shows the frame on Save Game).
TEST_F(UiScreens, PauseMenuWithTheFocusFrame) {
  InitPauseMenuButtons();
  GameState = GameStateData{};
  GameState.pauseOpen = true;
  ResetPadFocus();
  Screenshot shot;
  for (int press = 0; press < 3; ++press) {
    FrameInput.padButtonsBefore = 0;
    FrameInput.pad.buttons = kPadDown;
    shot = Frame([] {
      BeginPadFocusFrame();
      DrawPauseMenu();
      DrawPadFocus();
    });
  }
  ASSERT_EQ(shot.width, kW);
  ASSERT_NE(PadFocusedButton(), nullptr);
  EXPECT_STREQ(PadFocusedButton()->name, "resumeButton");
  // Resume spans 170..315 x 320..360 at 640 x 480: the frame's two pixels lie 3 outside it, in
  // the focus colour over the darkened sky; the gap between keeps the darkening.
  ExpectPixel(shot, 240, 364, 0xFF, 0xC8, 0x00);
  ExpectPixel(shot, 240, 363, 0xFF, 0xC8, 0x00);
  ExpectPixel(shot, 166, 340, 0xFF, 0xC8, 0x00);
  ExpectPixel(shot, 240, 362, 46, 73, 153);
  ExpectPixel(shot, 240, 365, 46, 73, 153);
  ExpectPixel(shot, 180, 190, 0x00, 0x3D, 0xF5);  // Save Game as without the frame
  ResetPadFocus();
  FrameInput = FrameInputData{};
  EXPECT_TRUE(MatchesReference("pause_menu_focus", shot));
}

// The Settings page at the smallest size the game lays its screens out for.
class SettingsScreens : public UiScreens {
 protected:
  int Width() const override { return 1024; }
  int Height() const override { return 768; }
};

// Each section of the Settings page over the darkened sky, with the values of a fresh game.
TEST_F(SettingsScreens, EachSection) {
  InitSettingsPageButtons();
  const struct {
    SettingsSection section;
    const char* reference;
  } sections[] = {{SettingsSection::Display, "settings_display"},
                  {SettingsSection::Sound, "settings_sound"},
                  {SettingsSection::Controls, "settings_controls"},
                  {SettingsSection::Game, "settings_game"}};
  for (const auto& s : sections) {
    SCOPED_TRACE(s.reference);
    OpenSettingsPage();
    ShowSettingsSection(s.section);
    Screenshot shot = Frame([] { DrawSettingsPage(); });
    ASSERT_EQ(shot.width, 1024);
    ExpectPixel(shot, 20, 20, 46, 73, 153);  // the darkening, as the pause menu's
    EXPECT_TRUE(MatchesReference(s.reference, shot));
  }
  ResetSettingsPage();
}

TEST_F(UiScreens, DebugOverlay) {
  // Fixed statistics: 100 frames this second, a saw-tooth processor history, 37 % now.
  framesCounted = 100;
  framesPerSecond = 59.678f;
  minFramesPerSecond = 0.333f;
  maxFramesPerSecond = 61.2f;
  workingSetBytes = 123456789u;
  totalPhysicalBytes = 8000000000u;
  for (int i = 0; i < 100; ++i) cpuHistory.push_back(static_cast<int16_t>((i * 7) % 101));
  platform_.AdvanceClock(300);
  platform_.SetCpuTimes({});
  SampleCpuUsage();
  platform_.AdvanceClock(300);
  CpuTimes t;
  t.systemUser = 500, t.systemKernel = 500, t.processUser = 370;
  platform_.SetCpuTimes(t);

  Screenshot shot = Frame([] { DrawDebugOverlay(); });
  ASSERT_EQ(shot.width, kW);
  ASSERT_EQ(cpuPercent, 37);

  // Laid out from (W - 96, 233): W - 96 - 260 = 284. The frame bar (155, 100, 0) covers y 49..58
  // from x 284 to 362; beyond its end lies the dark panel, black at 140/255 over the sky.
  ExpectPixel(shot, 300, 54, 155, 100, 0);
  ExpectPixel(shot, 370, 54, 35, 55, 115);
  // The processor bar (17, 153, 255) covers y 140..149 from x 284 to 357 (286 + 71.965).
  ExpectPixel(shot, 320, 145, 17, 153, 255);
  ExpectPixel(shot, 370, 145, 35, 55, 115);
  // The panel ends 3 pixels past the bars (x 488) and at y 199, above the lists of the menus.
  ExpectPixel(shot, 480, 195, 35, 55, 115);
  ExpectPixel(shot, 495, 150, 77, 121, 255);
  ExpectPixel(shot, 400, 205, 77, 121, 255);
  EXPECT_TRUE(MatchesReference("debug_overlay", shot));
}

}  // namespace
