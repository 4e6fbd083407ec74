#include "ui/pause_menu.h"

#include <cstdio>
#include <utility>

#include "app/game_state.h"
#include "app/graphics.h"
#include "app/settings.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/platform.h"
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

void ShowPauseFeedback(std::string text, bool failed) {
  feedback = Feedback{std::move(text), failed, frameClock};
}

const std::string& PauseFeedback() {
  static const std::string none;
  return FeedbackShown() ? feedback.text : none;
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
  if (UpdateButton(resumeButton, 0)) {
    GameState.pauseOpen = false;
    if (GameState.gamePhase != PhaseWorkshop) SetCursorFree(false);
  }
  if (UpdateButton(quitGameButton, 0)) CurrentPlatform().PostQuitMessage(0);
  PauseEntry clicked = PauseEntry::None;
  if (UpdateButton(saveGameButton, 0)) clicked = PauseEntry::SaveGame;
  if (UpdateButton(loadGameButton, 0)) clicked = PauseEntry::LoadGame;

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
