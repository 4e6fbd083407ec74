#include "ui/pause_menu.h"

#include <cstdio>
#include <utility>

#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/button.h"
#include "ui/widgets.h"

namespace {
constexpr uint32_t kDarkening = 0x66000000u;
constexpr uint32_t kVersionColour = 0xFFFFC896u;
constexpr uint32_t kFeedbackColour = 0xFFFFFFFFu;
constexpr uint32_t kFailureColour = 0xFFFF7864u;

struct Feedback {
  std::string text;
  bool failed = false;
  int32_t shownAt = 0;  // frameClock when it appeared
};
Feedback feedback;

bool FeedbackShown() {
  if (feedback.text.empty()) return false;
  const int64_t age = static_cast<int64_t>(frameClock) - feedback.shownAt;
  return age >= 0 && age < kPauseFeedbackMs;
}

}  // namespace

void InitPauseMenuButtons() {
  const float w2 = static_cast<float>(screenWidth / 2);
  const float h2 = static_cast<float>(screenHeight / 2);
  constexpr uint32_t kGreyText = 0xFF9B9B9Bu, kWhiteText = 0xFFFFFFFFu;
  // One entry: place, size, whether it acts, caption; every entry has the same frame.
  auto make = [](Button& b, float x, float y, int32_t width, bool enabled, const char* label,
                 uint32_t text) {
    InitButton(b, {.x = x,
                   .y = y,
                   .width = width,
                   .height = 40,
                   .enabled = enabled,
                   .label = label,
                   .outlineWidth = 2,
                   .fillColour = 0xFF003DF5u,
                   .outlineColour = 0xFF00B8F5u,
                   .textColour = text});
  };
  make(settingsButton, w2 - 150, h2 - 130, 300, false, "Settings", kGreyText);
  make(saveGameButton, w2 - 150, h2 - 30, 300, true, "Save Game", kWhiteText);
  make(loadGameButton, w2 - 150, h2 + 20, 300, true, "Load Game", kWhiteText);
  make(resumeButton, w2 - 150, h2 + 120, 145, true, "Resume", kWhiteText);
  make(quitGameButton, w2 + 5, h2 + 120, 145, true, "Quit Game", kWhiteText);
}

void ShowPauseFeedback(std::string text, bool failed) {
  feedback = Feedback{std::move(text), failed, frameClock};
}

void ResetPauseMenu() {
  feedback = Feedback{};
}

PauseEntry DrawPauseMenu() {
  DrawScreenGradient(kDarkening, kDarkening, kDarkening, kDarkening);
  DrawFlatButton(saveGameButton);
  DrawFlatButton(loadGameButton);
  DrawFlatButton(settingsButton);
  DrawFlatButton(resumeButton);
  DrawFlatButton(quitGameButton);

  // The buttons are tested after drawing: the frame of the click still shows the menu.
  if (UpdateButton(resumeButton, ModeClick)) {
    GameState.pauseOpen = false;
    if (GameState.gamePhase != PhaseWorkshop) SetCursorFree(false);
  }
  if (UpdateButton(quitGameButton, ModeClick)) CurrentPlatform().PostQuitMessage(0);
  PauseEntry clicked = PauseEntry::None;
  if (UpdateButton(saveGameButton, ModeClick)) clicked = PauseEntry::SaveGame;
  if (UpdateButton(loadGameButton, ModeClick)) clicked = PauseEntry::LoadGame;

  if (!fontSmall) return clicked;
  // The version text runs from 150 pixels left of the right edge: a longer one is cut with "…"
  // 4 pixels before the edge.
  std::snprintf(textBuffer, sizeof textBuffer, "%s", versionText);
  FitTextToWidth(fontSmall, textBuffer, sizeof textBuffer, 146);
  Rect r{screenWidth - 150, screenHeight - 28, screenWidth - 150, screenHeight - 28};
  fontSmall->DrawText(textBuffer, -1, &r, kTextNoClip, kVersionColour);

  // One line under the buttons, centred on them.
  if (!FeedbackShown()) return clicked;
  const int32_t top = static_cast<int32_t>(resumeButton.y) + 10;
  Rect line{screenWidth / 2 - 150, top, screenWidth / 2 + 150, top + 13};
  fontSmall->DrawText(feedback.text.c_str(), -1, &line, kTextCenter | kTextNoClip,
                      feedback.failed ? kFailureColour : kFeedbackColour);
  return clicked;
}
