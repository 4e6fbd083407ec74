#include "ui/pause_menu.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/button.h"
#include "ui/pad_focus.h"
#include "ui/settings_page.h"
#include "ui/widgets.h"

namespace {
// Alpha 0x66 is 102 of 255, so this is black at 40 %.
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
  // Widened to 64 bits so that the subtraction cannot overflow. A line set at 5000 shows up to
  // 7999 and is gone at 8000; a clock that has moved back before shownAt hides it too.
  const int64_t age = static_cast<int64_t>(frameClock) - feedback.shownAt;
  return age >= 0 && age < kPauseFeedbackMs;
}

// The entry among Save Game and Load Game clicked this frame.
PauseEntry clickedEntry = PauseEntry::None;

void Resume() {
  GameState.pauseOpen = false;
  if (GameState.gamePhase != PhaseWorkshop) SetCursorFree(false);
}
void Quit() {
  CurrentPlatform().PostQuitMessage(0);
}
void ChooseSave() {
  clickedEntry = PauseEntry::SaveGame;
}
void ChooseLoad() {
  clickedEntry = PauseEntry::LoadGame;
}

constexpr uint32_t kGreyText = 0xFF9B9B9Bu, kWhiteText = 0xFFFFFFFFu;

// One entry: its place from the screen's centre, its width, whether it acts, caption, text
// colour and click; every entry is 40 high with the same frame. In the order they are drawn.
constexpr ScreenButton Entry(const char* name, float dx, float dy, int32_t width, bool enabled,
                             const char* label, uint32_t text, void (*onClick)()) {
  return {.name = name,
          .rect = {ScreenPoint::Centre, dx, dy, width, 40},
          .enabled = enabled,
          .label = label,
          .outlineWidth = 2,
          .fillColour = 0xFF003DF5u,
          .outlineColour = 0xFF00B8F5u,
          .textColour = text,
          .onClick = onClick};
}
ScreenButton entries[] = {
    Entry("saveGameButton", -150, -30, 300, true, "Save Game", kWhiteText, ChooseSave),
    Entry("loadGameButton", -150, 20, 300, true, "Load Game", kWhiteText, ChooseLoad),
    Entry("settingsButton", -150, -130, 300, false, "Settings", kGreyText, nullptr),
    Entry("resumeButton", -150, 120, 145, true, "Resume", kWhiteText, Resume),
    Entry("quitGameButton", 5, 120, 145, true, "Quit Game", kWhiteText, Quit),
};
const ScreenButton& kResume = entries[3];

}  // namespace

std::span<ScreenButton> PauseMenuButtons() {
  return entries;
}

void InitPauseMenuButtons() {
  for (ScreenButton& entry : entries) MakeButton(entry);
}

void ShowPauseFeedback(std::string text, bool failed) {
  // Replaces any line still showing and starts its time afresh.
  feedback = Feedback{std::move(text), failed, frameClock};
}

void ResetPauseMenu() {
  // An empty text is what FeedbackShown takes as no line.
  feedback = Feedback{};
}

PauseEntry DrawPauseMenu() {
  // Settings opens the Settings page where the settings allow it, and is greyed otherwise.
  ScreenButton& settings = entries[2];
  settings.button.enabled = settingsPageEnabled;
  settings.button.textColour = settingsPageEnabled ? kWhiteText : kGreyText;
  DrawScreenGradient(kDarkening, kDarkening, kDarkening, kDarkening);
  TakePadFocus();
  for (ScreenButton& entry : entries) DrawScreenButton(entry);

  // The buttons are tested after drawing: the frame of the click still shows the menu. A greyed
  // Settings is not tested.
  clickedEntry = PauseEntry::None;
  for (ScreenButton& entry : entries)
    if (entry.onClick) ClickScreenButton(entry);
  if (settingsPageEnabled && ClickScreenButton(settings)) OpenSettingsPage();
  const PauseEntry clicked = clickedEntry;

  if (!fontSmall) return clicked;
  // The version text runs from 150 pixels left of the right edge: a longer one is cut with "…"
  // 4 pixels before the edge.
  std::snprintf(textBuffer, sizeof textBuffer, "%s", versionText);
  FitTextToWidth(fontSmall, textBuffer, sizeof textBuffer, 146);
  Rect r{screenWidth - 150, screenHeight - 28, screenWidth - 150, screenHeight - 28};
  DrawShownText(fontSmall, textBuffer, -1, &r, kTextNoClip, kVersionColour);

  // One line under the buttons, centred on them; a longer one than the screen holds (a failure
  // that names a deep folder) is cut with "…" 16 pixels inside its edges. Standard error has the
  // whole reason.
  if (!FeedbackShown()) return clicked;
  const int32_t top = static_cast<int32_t>(kResume.button.y) + 10;
  Rect line{screenWidth / 2 - 150, top, screenWidth / 2 + 150, top + 13};
  std::vector<char> text(feedback.text.begin(), feedback.text.end());
  text.resize(text.size() + 2, '\0');
  FitTextToWidth(fontSmall, text.data(), text.size(), screenWidth - 32);
  DrawShownText(fontSmall, text.data(), -1, &line, kTextCenter | kTextNoClip,
                feedback.failed ? kFailureColour : kFeedbackColour);
  return clicked;
}
