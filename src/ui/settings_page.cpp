/*
 * Runs an options page on a private copy of the settings: OpenSettingsPage fills page.pending from
 * the live values, the click functions change that copy, and nothing here writes it back.
 * DrawSettingsPage is the step for each frame: it refreshes the captions from the copy, draws the
 * rows of the current section, then tests them and returns whether Apply was clicked, so that the
 * caller can read PendingSettingsValues. A clicked key row sets page.waitingAction, and the next
 * key must then reach SettingsPageKey. The row table, the section table and the index constants
 * are tied by position and must change together.
 */
#include "ui/settings_page.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/frame_stats.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/button.h"
#include "ui/pad_focus.h"
#include "ui/widgets.h"

namespace {
constexpr uint32_t kDarkening = 0x66000000u;
constexpr uint32_t kFill = 0xFF003DF5u, kChosenFill = 0xFF0A7AF5u, kOutline = 0xFF00B8F5u;
constexpr uint32_t kWhiteText = 0xFFFFFFFFu, kTitleColour = 0xFFFFC896u;
constexpr uint32_t kFailureColour = 0xFFFF7864u;
// Kept in rising order, since SensitivityDown and SensitivityUp move one index at a time and stop
// at the ends.
constexpr float kSensitivitySteps[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f,
                                       1.5f,  2.0f, 2.5f,  3.0f, 4.0f};

}  // namespace

void ShowSettingsSection(SettingsSection section);

namespace {

// The window size the page opened with.
WindowSize windowSizeAtOpen = {0, 0};

// ResetSettingsPage assigns a fresh one, so a new field needs a default that suits a closed page.
struct PageState {
  bool open = false;
  SettingsSection section = SettingsSection::Display;
  PendingSettings pending;
  // -1 while no row waits, otherwise an index into both pending.keys and kActionBindings.
  int waitingAction = -1;  // the action whose key row waits for a key
  bool applied = false;    // Apply clicked this frame
  std::string feedback;
  bool failed = false;
  int32_t shownAt = 0;
};
PageState page;

// Finds the choice nearest to value, so a setting that is not in the list still has a place to
// step from. The strict comparison keeps the earlier choice on a tie: a frame limit of 45 is 15
// away from both 30 and 60 and gives index 2, the 30.
template <typename T, size_t N>
size_t IndexOf(const T (&values)[N], T value) {
  size_t best = 0;
  for (size_t i = 0; i < N; ++i)
    if (std::fabs(static_cast<double>(values[i] - value)) <
        std::fabs(static_cast<double>(values[best] - value)))
      best = i;
  return best;
}

void Display() {
  ShowSettingsSection(SettingsSection::Display);
}
void Sound() {
  ShowSettingsSection(SettingsSection::Sound);
}
void Controls() {
  ShowSettingsSection(SettingsSection::Controls);
}
void Game() {
  ShowSettingsSection(SettingsSection::Game);
}
void FlipFullscreen() {
  page.pending.fullscreen = !page.pending.fullscreen;
}
void NextFrameLimit() {
  const size_t i = IndexOf(kFrameLimitChoices, page.pending.frameLimit);
  // The remainder wraps the list: 144 is index 5 of 6, so (5 + 1) % 6 leads back to 0, shown as
  // Off.
  page.pending.frameLimit = kFrameLimitChoices[(i + 1) % std::size(kFrameLimitChoices)];
}
// The desktop's size, then each offered size that fits the desktop, round again.
void NextWindowSize() {
  int dw = 0, dh = 0;
  CurrentPlatform().DesktopSize(&dw, &dh);
  PendingSettings& p = page.pending;
  // Turns true once the current size has gone by, and the next size that fits is taken; 0 x 0
  // stands before the whole list. On a 1920 x 1080 desktop 1280 x 720 leads to 1280 x 800, and
  // 1600 x 900 leads to 0 x 0, as the desktop's own size is skipped.
  bool past = p.windowWidth == 0;
  for (const WindowSize& s : kWindowSizeChoices) {
    if (s.width > dw || s.height > dh || (s.width == dw && s.height == dh)) continue;
    if (past) {
      p.windowWidth = s.width, p.windowHeight = s.height;
      return;
    }
    past = s.width == p.windowWidth && s.height == p.windowHeight;
  }
  // Reached after the last size that fits, and also when the current size was not among those,
  // such as a configured 1000 x 700.
  p.windowWidth = p.windowHeight = 0;
}
void NextUiScale() {
  const size_t i = IndexOf(kUiScaleChoices, page.pending.uiScale);
  page.pending.uiScale = kUiScaleChoices[(i + 1) % std::size(kUiScaleChoices)];
}
void FlipDebugOverlay() {
  page.pending.debugOverlay = !page.pending.debugOverlay;
}
void VolumeDown() {
  // Adding 9 first rounds up to a multiple of ten, so 45 becomes 50 - 10 = 40 and 40 becomes 30;
  // the floor is 0.
  page.pending.masterVolume = std::max(0, (page.pending.masterVolume + 9) / 10 * 10 - 10);
}
void VolumeUp() {
  // Rounds down before adding, so 45 becomes 40 + 10 = 50, and 100 is held at 100.
  page.pending.masterVolume = std::min(100, page.pending.masterVolume / 10 * 10 + 10);
}
void FlipShotSounds() {
  page.pending.shotSounds = !page.pending.shotSounds;
}
void SensitivityDown() {
  const size_t i = IndexOf(kSensitivitySteps, page.pending.mouseSensitivity);
  page.pending.mouseSensitivity = kSensitivitySteps[i > 0 ? i - 1 : 0];
}
void SensitivityUp() {
  const size_t i = IndexOf(kSensitivitySteps, page.pending.mouseSensitivity);
  page.pending.mouseSensitivity =
      kSensitivitySteps[i + 1 < std::size(kSensitivitySteps) ? i + 1 : i];
}
void FlipInvert() {
  page.pending.invertMouse = !page.pending.invertMouse;
}
void FlipRange() {
  page.pending.rangeEnabled = !page.pending.rangeEnabled;
}
void FlipPauseOnFocusLoss() {
  page.pending.pauseOnFocusLoss = !page.pending.pauseOnFocusLoss;
}
// A button's click is a plain function pointer without arguments, so the action's number travels
// as the template argument. Clicking another key row during a wait moves the wait to that row.
template <size_t A>
void BindKey() {
  page.waitingAction = static_cast<int>(A);
}
// Changes the copy alone, so the default keys need Apply like any other edit. Ending the wait
// keeps the next key press from overwriting one of them.
void DefaultKeys() {
  for (size_t i = 0; i < kActionCount; ++i) page.pending.keys[i] = kActionBindings[i].gameKey;
  page.waitingAction = -1;
}
void Apply() {
  page.applied = true;
}
void Back() {
  CloseSettingsPage();
}

// One button of the page: its place from the screen's centre, its size and click; every one has
// the pause menu's frame and colours.
constexpr ScreenButton Row(const char* name, float dx, float dy, int32_t width, const char* label,
                           void (*onClick)()) {
  // A row without a click (volumeValue, sensitivityValue) just shows a value: it is made disabled,
  // and DrawSettingsPage does not test it.
  return {.name = name,
          .rect = {ScreenPoint::Centre, dx, dy, width, 40},
          .enabled = onClick != nullptr,
          .label = label,
          .outlineWidth = 2,
          .fillColour = kFill,
          .outlineColour = kOutline,
          .textColour = kWhiteText,
          .onClick = onClick};
}

// The section each button belongs to; the tabs, Apply and Back are on every section.
constexpr int kEverySection = -1;
constexpr int S(SettingsSection s) {
  return static_cast<int>(s);
}

// The order carries meaning: the tabs come first, in the order of SettingsSection, the key rows
// run unbroken in the order of their BindKey numbers, and Apply and Back come last. Rows of
// different sections may share a place, as fullscreenOption and rangeOption do, because one
// section shows at a time.
ScreenButton rows[] = {
    Row("displayTab", -290, -150, 140, "Display", Display),
    Row("soundTab", -145, -150, 140, "Sound", Sound),
    Row("controlsTab", 0, -150, 140, "Controls", Controls),
    Row("gameTab", 145, -150, 140, "Game", Game),
    Row("fullscreenOption", -200, -90, 400, "", FlipFullscreen),
    Row("frameLimitOption", -200, -40, 400, "", NextFrameLimit),
    Row("debugOverlayOption", -200, 10, 400, "", FlipDebugOverlay),
    Row("uiScaleOption", -200, 60, 400, "", NextUiScale),
    Row("windowSizeOption", -200, 110, 400, "", NextWindowSize),
    Row("volumeDownButton", -200, -90, 50, "-", VolumeDown),
    Row("volumeValue", -145, -90, 290, "", nullptr),
    Row("volumeUpButton", 150, -90, 50, "+", VolumeUp),
    Row("shotSoundsOption", -200, -40, 400, "", FlipShotSounds),
    Row("sensitivityDownButton", -200, -90, 50, "-", SensitivityDown),
    Row("sensitivityValue", -145, -90, 290, "", nullptr),
    Row("sensitivityUpButton", 150, -90, 50, "+", SensitivityUp),
    Row("invertLookOption", -200, -40, 400, "", FlipInvert),
    Row("keyWalkForward", -290, 10, 285, "", BindKey<0>),
    Row("keyWalkBack", -290, 50, 285, "", BindKey<1>),
    Row("keyWalkLeft", -290, 90, 285, "", BindKey<2>),
    Row("keyWalkRight", -290, 130, 285, "", BindKey<3>),
    Row("keyRun", -290, 170, 285, "", BindKey<4>),
    Row("keyInventory", -290, 210, 285, "", BindKey<5>),
    Row("keyWorkshopUp", -290, 250, 285, "", BindKey<6>),
    Row("keyWorkshopDown", 5, 10, 285, "", BindKey<7>),
    Row("keyTurnLeft", 5, 50, 285, "", BindKey<8>),
    Row("keyTurnRight", 5, 90, 285, "", BindKey<9>),
    Row("keyPartUp", 5, 130, 285, "", BindKey<10>),
    Row("keyPartDown", 5, 170, 285, "", BindKey<11>),
    Row("keySlotBack", 5, 210, 285, "", BindKey<12>),
    Row("keySlotForward", 5, 250, 285, "", BindKey<13>),
    Row("keysDefaultButton", -290, 310, 130, "Defaults", DefaultKeys),
    Row("rangeOption", -200, -90, 400, "", FlipRange),
    Row("pauseOnFocusLossOption", -200, -40, 400, "", FlipPauseOnFocusLoss),
    Row("settingsApplyButton", -150, 310, 145, "Apply", Apply),
    Row("settingsBackButton", 5, 310, 145, "Back", Back),
};
// Entry i is the section of rows[i]. The assertion below catches a missing entry, but not one in
// the wrong order.
constexpr int kRowSections[] = {
    kEverySection,
    kEverySection,
    kEverySection,
    kEverySection,
    S(SettingsSection::Display),
    S(SettingsSection::Display),
    S(SettingsSection::Display),
    S(SettingsSection::Display),
    S(SettingsSection::Display),
    S(SettingsSection::Sound),
    S(SettingsSection::Sound),
    S(SettingsSection::Sound),
    S(SettingsSection::Sound),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Controls),
    S(SettingsSection::Game),
    S(SettingsSection::Game),
    kEverySection,
    kEverySection,
};
static_assert(std::size(kRowSections) == std::size(rows));
constexpr size_t kTabs = 4;
constexpr size_t kApplyRow = std::size(rows) - 2;
// The index of keyWalkForward; a row added before it moves this number. Action a has row 17 + a:
// keyWorkshopDown is row 24, so a is 7, matching its BindKey<7>.
constexpr size_t kFirstKeyRow = 17;

const char* OnOff(bool on) {
  return on ? "On" : "Off";
}

// Each option's caption from the values it edits.
void Label(size_t i) {
  const PendingSettings& p = page.pending;
  char text[64] = "";
  // Options are told apart by name and key rows by index. The table gives them empty captions, so
  // an option renamed there and not here would show no text.
  const std::string_view name = rows[i].name;
  if (name == "fullscreenOption") {
    std::snprintf(text, sizeof text, "Full screen: %s", OnOff(p.fullscreen));
  } else if (name == "frameLimitOption") {
    if (p.frameLimit == 0)
      std::snprintf(text, sizeof text, "Frame limit: Off");
    else if (p.frameLimit < 0)
      std::snprintf(text, sizeof text, "Frame limit: Display refresh");
    else
      std::snprintf(text, sizeof text, "Frame limit: %d a second", p.frameLimit);
  } else if (name == "windowSizeOption") {
    // The note about the next start shows while the copy differs from the size the page opened
    // with; choosing that size again removes it.
    const bool same =
        p.windowWidth == windowSizeAtOpen.width && p.windowHeight == windowSizeAtOpen.height;
    if (p.windowWidth == 0)
      std::snprintf(text, sizeof text, "Window size: the desktop's%s", same ? "" : " (next start)");
    else
      std::snprintf(text, sizeof text, "Window size: %d x %d%s", p.windowWidth, p.windowHeight,
                    same ? "" : " (next start)");
  } else if (name == "uiScaleOption") {
    std::snprintf(text, sizeof text, "Interface scale: %d %%%s", p.uiScale,
                  p.uiScale == uiScaleInEffect ? "" : " (next start)");
  } else if (name == "debugOverlayOption") {
    std::snprintf(text, sizeof text, "Debug overlay: %s", OnOff(p.debugOverlay));
  } else if (name == "volumeValue") {
    std::snprintf(text, sizeof text, "Master volume: %d %%", p.masterVolume);
  } else if (name == "shotSoundsOption") {
    std::snprintf(text, sizeof text, "Shot sounds: %s", OnOff(p.shotSounds));
  } else if (name == "sensitivityValue") {
    std::snprintf(text, sizeof text, "Mouse sensitivity: %.2f x",
                  static_cast<double>(p.mouseSensitivity));
  } else if (name == "invertLookOption") {
    std::snprintf(text, sizeof text, "Invert vertical look: %s", OnOff(p.invertMouse));
  } else if (name == "rangeOption") {
    std::snprintf(text, sizeof text, "Test range: %s", OnOff(p.rangeEnabled));
  } else if (name == "pauseOnFocusLossOption") {
    std::snprintf(text, sizeof text, "Pause on focus loss: %s", OnOff(p.pauseOnFocusLoss));
  } else if (i >= kFirstKeyRow && i < kFirstKeyRow + kActionCount) {
    const size_t a = i - kFirstKeyRow;
    if (page.waitingAction == static_cast<int>(a))
      std::snprintf(text, sizeof text, "%s: press a key", kActionBindings[a].caption);
    else
      std::snprintf(text, sizeof text, "%s: %s", kActionBindings[a].caption,
                    KeyName(p.keys[a]).c_str());
  } else {
    // The tabs, plus and minus, Defaults, Apply and Back keep the caption from the table.
    return;
  }
  rows[i].button.label = text;
}

bool Shown(size_t i) {
  return kRowSections[i] == kEverySection || kRowSections[i] == S(page.section);
}

}  // namespace

bool SettingsPageOpen() {
  return page.open;
}

// Takes the settings afresh, which drops edits left over from a visit that ended with Back. A
// field added to PendingSettings has to be filled here too, or the page would show its default and
// offer that to Apply.
void OpenSettingsPage() {
  page.open = true;
  page.section = SettingsSection::Display;
  page.pending = PendingSettings{.fullscreen = fullscreen,
                                 .frameLimit = frameLimit,
                                 .uiScale = uiScale,
                                 .debugOverlay = debugFlag,
                                 .masterVolume = masterVolume,
                                 .shotSounds = shotSounds,
                                 .mouseSensitivity = mouseSensitivity,
                                 .invertMouse = invertMouse,
                                 .rangeEnabled = rangeEnabled,
                                 .pauseOnFocusLoss = pauseOnFocusLoss};
  for (size_t i = 0; i < kActionCount; ++i) page.pending.keys[i] = boundKeys[i];
  // While resolutionDetect is on, the copy holds 0 x 0, the mark for the desktop's size, whatever
  // size is configured.
  page.pending.windowWidth = resolutionDetect ? 0 : configuredWidth;
  page.pending.windowHeight = resolutionDetect ? 0 : configuredHeight;
  windowSizeAtOpen = {page.pending.windowWidth, page.pending.windowHeight};
  page.waitingAction = -1;
}

// The copy is not cleared here; the next OpenSettingsPage overwrites it.
void CloseSettingsPage() {
  page.open = false;
  page.waitingAction = -1;
}

bool SettingsPageWaitsForKey() {
  return page.open && page.waitingAction >= 0;
}

// True tells the caller that the key was used up, which includes keys that cannot be bound. Escape
// is looked at before BindableKey, so it cancels the wait whatever that function says of it.
bool SettingsPageKey(int vk) {
  if (!SettingsPageWaitsForKey()) return false;
  const size_t a = static_cast<size_t>(page.waitingAction);
  if (vk == key::kEscape) {
    page.waitingAction = -1;
    return true;
  }
  if (!BindableKey(vk)) return true;  // the row goes on waiting
  // A key bound to another action swaps with this one's.
  for (int& other : page.pending.keys)
    if (other == vk) other = page.pending.keys[a];
  // Has to follow the swap, which still reads this action's old key. With W on action 0 and S on
  // action 1, pressing W for action 1 first gives S to action 0 and then W to action 1. Pressing
  // the action's own key changes nothing.
  page.pending.keys[a] = vk;
  page.waitingAction = -1;
  return true;
}

// The wait ends too, or the next key would bind a row that is no longer on the screen.
void ShowSettingsSection(SettingsSection section) {
  page.section = section;
  page.waitingAction = -1;
}

SettingsSection CurrentSettingsSection() {
  return page.section;
}

// Refers to the page's own copy, so the values seen through it change with later clicks.
const PendingSettings& PendingSettingsValues() {
  return page.pending;
}

std::span<ScreenButton> SettingsPageButtons() {
  return rows;
}

void InitSettingsPageButtons() {
  for (ScreenButton& row : rows) MakeButton(row);
}

void ShowSettingsFeedback(std::string text, bool failed) {
  page.feedback = std::move(text);
  page.failed = failed;
  page.shownAt = frameClock;
}

void ResetSettingsPage() {
  page = PageState{};
}

bool DrawSettingsPage() {
  DrawScreenGradient(kDarkening, kDarkening, kDarkening, kDarkening);
  // Has to come before the ClickScreenButton calls below, which offer this page's buttons to the
  // focus.
  TakePadFocus();
  for (size_t i = 0; i < std::size(rows); ++i) {
    if (!Shown(i)) continue;
    // A tab's index equals its section's number: on Sound, S gives 1 and rows[1], soundTab, gets
    // the chosen fill. The other tabs are set back too, as the colour stays in the button.
    if (i < kTabs)
      rows[i].button.fillColour =
          ArgbToColour(static_cast<size_t>(S(page.section)) == i ? kChosenFill : kFill);
    Label(i);
    DrawScreenButton(rows[i]);
  }
  if (fontLarge) {
    Rect title{screenWidth / 2 - 150, screenHeight / 2 - 230, screenWidth / 2 + 150,
               screenHeight / 2 - 200};
    fontLarge->DrawText("Settings", -1, &title, kTextCenter | kTextNoClip, kTitleColour);
  }
  // Computed in 64 bits so that the subtraction cannot overflow. A clock set back below shownAt
  // gives a negative age, which hides the line.
  const int64_t age = static_cast<int64_t>(frameClock) - page.shownAt;
  if (fontSmall && !page.feedback.empty() && age >= 0 && age < kSettingsFeedbackMs) {
    // A button's y is its bottom edge, so the line starts 10 pixels below Apply.
    const int32_t top = static_cast<int32_t>(rows[kApplyRow].button.y) + 10;
    Rect line{screenWidth / 2 - 300, top, screenWidth / 2 + 300, top + 13};
    fontSmall->DrawText(page.feedback.c_str(), -1, &line, kTextCenter | kTextNoClip,
                        page.failed ? kFailureColour : kWhiteText);
  }
  // Tested after drawing, as the pause menu's: the frame of the click still shows the page. A
  // click that switches the section is the last one this frame looks at.
  page.applied = false;
  // Remembered because Shown follows page.section: after a tab click, later rows of the new
  // section would count as shown within the same loop. Back ends the loop through page.open.
  const SettingsSection before = page.section;
  for (size_t i = 0; i < std::size(rows) && page.open && page.section == before; ++i)
    if (Shown(i) && rows[i].onClick) ClickScreenButton(rows[i]);
  return page.applied;
}
