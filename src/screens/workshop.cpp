#include "screens/workshop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "model/inventory.h"
#include "model/parts.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "render/weapon_draw.h"
#include "render/workshop_overlays.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/button.h"
#include "ui/menu_bar.h"
#include "ui/widgets.h"

int32_t workshopSelection = 0;
float previewRotation = 0;
int8_t candidateCursor = 0;
bool arrowKeyLatch = true;
bool ctrlKeyLatch = true;
bool workshopHelpShown = true;
bool helpKeyLatch = true;

namespace {

constexpr uint32_t kGradientTop = 0xFF000099u;
constexpr uint32_t kGradientBottom = 0xFF148AFFu;
constexpr float kAxisLength = 3.0f;
constexpr float kClickPulse = 0.02f;

// The two lines at the bottom of the screen: the status line's band is 22 pixels high and ends
// 6 pixels above the bottom edge, the key help's 18 pixels high right above it.
constexpr int32_t kStatusBottom = 6, kStatusHeight = 22, kHelpHeight = 18, kLineLeft = 10;
const ColorF kLineShade{0, 0, 0, 0.5f};
constexpr uint32_t kStatusColour = 0xFFFFFFFFu;
constexpr uint32_t kHelpColour = 0xFFDDDDDDu;

// A cursor brought into 0..length-1 by whole turns of the list; 0 for an empty list.
int8_t Wrapped(int cursor, size_t length) {
  if (length == 0) return 0;
  const int n = static_cast<int>(length);
  while (cursor < 0) cursor += n;
  while (cursor >= n) cursor -= n;
  return static_cast<int8_t>(cursor);
}

// The first of the keys held now, in the given order; 0 when none is. While the console is open
// the keys type into it and count as not held.
int FirstKeyHeld(std::initializer_list<int> keys) {
  if (GameState.consoleOpen) return 0;
  for (int k : keys)
    if (KeyHeld(k)) return k;
  return 0;
}

// A latched key group: the first held key acts once, and again only after every key of the
// group was up in one frame. Returns the key that acts this frame, or 0.
int LatchedKey(bool& latch, std::initializer_list<int> keys) {
  const int held = FirstKeyHeld(keys);
  if (held == 0) {
    latch = true;
    return 0;
  }
  if (!latch) return 0;
  latch = false;
  return held;
}

void EaseFocus() {
  // The share of the remaining way covered per frame; long frames would make it exceed 1 and
  // throw the camera past the part, so it stops at the part.
  const float share = std::min(0.5f * FrameStep * 1000.0f, 1.0f);
  for (const WeaponPart& part : playerWeapon.parts) {
    if (!part.selected) continue;
    workshopFocus = workshopFocus + (part.worldPos - workshopFocus) * share;
  }
}

void ToggleEmitter() {
  if (workshopSelection < 0 || static_cast<size_t>(workshopSelection) >= playerWeapon.parts.size())
    return;
  WeaponPart& part = playerWeapon.parts[static_cast<size_t>(workshopSelection)];
  part.enabled = !part.enabled;
  if (!part.enabled) return;
  for (int c = 0; c < kChannelCount; ++c) {
    if (part.emitterType == playerWeapon.channelType[c]) {
      BindChannel(static_cast<uint8_t>(c), static_cast<uint32_t>(workshopSelection));
      return;
    }
  }
}

void AttachCandidate() {
  if (freeSlots.empty()) return;
  const uint8_t slot = freeSlots[static_cast<size_t>(Wrapped(freeSlotCursor, freeSlots.size()))];
  SelectPart(static_cast<uint32_t>(workshopSelection), slot);
  const int32_t inventorySlot = CandidateInventorySlot();
  if (inventorySlot < 0) return;  // no candidate: nothing is attached
  const size_t before = playerWeapon.parts.size();
  AddPart(InventorySlot(PlayerInventory, inventorySlot).part, previewRotation);
  if (playerWeapon.parts.size() == before) return;  // refused: the selection stays
  const uint32_t added = static_cast<uint32_t>(playerWeapon.parts.size() - 1);
  if (!playerWeapon.parts[added].slots.empty()) SelectPart(added, 0);
  workshopSelection = static_cast<int32_t>(added);
}

// The seven flat buttons in the order they are made, each with its caption, its tooltip (the
// enable button's follows the emitter) and its place relative to its anchor: the remove button
// by the selected part's origin, the next five by the preview's, the enable button by the
// emitter's label, further right by the label's width.
struct WorkshopButton {
  Button* button;
  const char* label;
  const char* tooltip;
  float dx, dy;
};
const WorkshopButton kWorkshopButtons[] = {
    {&removePartButton, "-", "Remove current part", 10, 30},
    {&addPartButton, "+", "Add part", 21, 21},
    {&rotateLeftButton, "<", "Rotate left", -21, 41},
    {&rotateRightButton, ">", "Rotate right", 0, 41},
    {&nextPartButton, "N", "Next part", -42, 21},
    {&previousPartButton, "P", "Previous part", -42, 1},
    {&enableButton, "<", nullptr, 60, 40},
};
const WorkshopButton& kRemove = kWorkshopButtons[0];
const std::span<const WorkshopButton> kAroundPreview(kWorkshopButtons + 1, 5);
const WorkshopButton& kEnable = kWorkshopButtons[6];

// The button at (x + dx + right, y + dy), added in that order.
void PlaceAndDraw(const WorkshopButton& b, float x, float y, float right = 0) {
  b.button->enabled = true;
  b.button->x = x + b.dx + right;
  b.button->y = y + b.dy;
  DrawFlatButton(*b.button);
}

// Where the overlays found the selected part, the preview and the emitter's label this frame.
// A button whose anchor is missing is neither drawn nor moved: it keeps its flag and its place.
void PlaceWorkshopButtons(const WorkshopOverlayFrame& frame) {
  if (frame.selectedOrigin) {
    PlaceAndDraw(kRemove, frame.selectedOrigin->x, frame.selectedOrigin->y);
    DrawTooltip(*kRemove.button, kRemove.tooltip);
  }
  if (frame.previewOrigin) {
    // Every button first, then every tooltip, so that no button covers a tooltip.
    for (const WorkshopButton& b : kAroundPreview)
      PlaceAndDraw(b, frame.previewOrigin->x, frame.previewOrigin->y);
    for (const WorkshopButton& b : kAroundPreview) DrawTooltip(*b.button, b.tooltip);
  }
  if (frame.labelAnchor) {
    PlaceAndDraw(kEnable, frame.labelAnchor->x, frame.labelAnchor->y, frame.labelWidth);
    DrawTooltip(*kEnable.button, frame.emitterEnabled ? "Disable" : "Enable");
  }
}

void LeaveForInventory() {
  EnterPhase(PhaseFiring);
  GameState.menuOpen = true;
  GameState.menuPage = PageInventory;
  MarkCurrentTab(inventoryTabButton);
  inventoryTabButton.pulse = kClickPulse;
}

void DrawMenuBar() {
  DrawTexturedQuad(static_cast<float>(screenWidth / 2 - 150), 94, 300, 95,
                   ContentTexture("bg_flip.png"));
  // Drawn first, then asked: the tabs show the hover state of their last update.
  DrawTexturedButton(workshopTabButton, 0);
  DrawTexturedButton(inventoryTabButton, 2);
  if (UpdateButton(inventoryTabButton, ModeClick)) LeaveForInventory();
}

// A line of text on a shade band as wide as the text, from the left edge; the text is cut with
// "…" where it would run past the screen.
void DrawBottomLine(Font* font, const std::string& text, int32_t bottom, int32_t height,
                    uint32_t colour) {
  if (!font) return;
  char line[256];
  std::snprintf(line, sizeof line, "%s", text.c_str());
  FitTextToWidth(font, line, sizeof line, screenWidth - 2 * kLineLeft);
  const int32_t width = MeasureText(font, line, std::strlen(line));
  const int32_t middle = screenHeight - bottom - height / 2;
  DrawLine(0, middle, width + 2 * kLineLeft, middle, height, kLineShade);
  Rect r{kLineLeft, screenHeight - bottom - height, screenWidth, screenHeight - bottom};
  font->DrawText(line, -1, &r, kTextLeft | kTextVCenter | kTextSingleLine | kTextNoClip, colour);
}

bool AnyButtonHovered() {
  for (const Button* b :
       {&removePartButton, &addPartButton, &rotateLeftButton, &rotateRightButton, &nextPartButton,
        &previousPartButton, &enableButton, &workshopTabButton, &inventoryTabButton})
    if (b->hovered && b->enabled) return true;
  return false;
}

// The name a part is shown by: its catalogue name; the root, which has none, is the grip.
const char* ShownName(const WeaponPart& part) {
  return part.isRoot ? "Grip" : PartName(part.partId);
}

void DrawWorkshopTexts(int8_t hovered) {
  DrawBottomLine(fontMedium, WorkshopStatusLine(), kStatusBottom, kStatusHeight, kStatusColour);
  if (workshopHelpShown)
    DrawBottomLine(fontSmall, kWorkshopKeyHelp, kStatusBottom + kStatusHeight, kHelpHeight,
                   kHelpColour);
  // The part under the cursor, unless a button's own tooltip is showing there.
  if (hovered < 0 || static_cast<size_t>(hovered) >= playerWeapon.parts.size() ||
      AnyButtonHovered())
    return;
  DrawCursorCaption(ShownName(playerWeapon.parts[static_cast<size_t>(hovered)]));
}

}  // namespace

void InitWorkshopButtons() {
  for (const WorkshopButton& b : kWorkshopButtons)
    InitButton(*b.button, {.width = 21,
                           .height = 20,
                           .enabled = false,
                           .label = b.label,
                           .outlineWidth = 2,
                           .fillColour = 0x88000000u,
                           .outlineColour = 0xFFFFFFFFu,
                           .textColour = 0xFFFFFFFFu});
}

void DrawWorkshopWeapon(Weapon& weapon, const Vec3& eye) {
  WorkshopOverlayFrame overlays{.previewRotation = previewRotation,
                                .candidateSlot = CandidateInventorySlot()};
  DrawWeapon(weapon, false, true, eye, identityWorld, &overlays);
  PlaceWorkshopButtons(overlays);
}

int32_t CandidateInventorySlot() {
  if (partSlotIndices.empty()) return -1;
  return partSlotIndices[static_cast<size_t>(Wrapped(candidateCursor, partSlotIndices.size()))];
}

void RunWorkshopFrame() {
  Weapon& weapon = playerWeapon;

  // 1. Background and axes.
  DrawScreenGradient(kGradientTop, kGradientTop, kGradientBottom, kGradientBottom);
  DrawAxes(workshopHome, kAxisLength);

  // 2. The selection the workshop asked for.
  if (static_cast<int64_t>(weapon.selectedPart) != workshopSelection && workshopSelection >= 0)
    SelectPart(static_cast<uint32_t>(workshopSelection), -1);

  // 3.-5. Camera on the selected part, the light from the eye.
  EaseFocus();
  UpdateWorkshopCamera();
  sunLight.direction = (-cameraZoom) * cameraOffset;
  graphicsDevice->SetLight(0, sunLight);

  // 6. The weapon with its pick and overlays.
  DrawWorkshopWeapon(weapon, workshopFocus + cameraZoom * cameraOffset);

  // 7. Arrow keys.
  switch (LatchedKey(arrowKeyLatch, {key::kLeft, key::kRight, key::kUp, key::kDown})) {
    case key::kLeft:
      previewRotation -= 1;
      break;
    case key::kRight:
      previewRotation += 1;
      break;
    case key::kUp:
      candidateCursor = static_cast<int8_t>(candidateCursor - 1);
      break;
    case key::kDown:
      candidateCursor = static_cast<int8_t>(candidateCursor + 1);
      break;
    default:
      break;
  }

  // 8. Enable or disable the selected emitter.
  const bool enableClicked = UpdateButton(enableButton, ModeClick);
  if (enableClicked) ToggleEmitter();

  // 9. Candidate choice.
  const bool nextClicked = UpdateButton(nextPartButton, ModeClick);
  const bool previousClicked = UpdateButton(previousPartButton, ModeClick);
  int cursor = candidateCursor;
  if (nextClicked) cursor -= 1;
  if (previousClicked) cursor += 1;
  candidateCursor = Wrapped(cursor, partSlotIndices.size());

  // 10. Ctrl keys choose the free slot.
  int slotCursor = freeSlotCursor;
  switch (LatchedKey(ctrlKeyLatch, {key::kLeftControl, key::kRightControl})) {
    case key::kLeftControl:
      slotCursor -= 1;
      break;
    case key::kRightControl:
      slotCursor += 1;
      break;
    default:
      break;
  }
  freeSlotCursor = Wrapped(slotCursor, freeSlots.size());

  // 11. Rotation of the next part.
  const bool rotateLeftClicked = UpdateButton(rotateLeftButton, ModeClick);
  const bool rotateRightClicked = UpdateButton(rotateRightButton, ModeClick);
  if (rotateLeftClicked) previewRotation -= 1;
  if (rotateRightClicked) previewRotation += 1;

  // 12. Attach the candidate.
  const bool addClicked = UpdateButton(addPartButton, ModeClick);
  if (addClicked) AttachCandidate();

  // 13. Remove the selected part with everything below it.
  const bool removeClicked = UpdateButton(removePartButton, ModeClick);
  if (removeClicked) workshopSelection = RemoveSelectedPart();

  // 14. A click elsewhere selects the part this frame's pick found under the cursor.
  const bool anyButton = enableClicked || nextClicked || previousClicked || rotateLeftClicked ||
                         rotateRightClicked || addClicked || removeClicked;
  if (FrameInput.leftButton == ButtonPressed && !anyButton) {
    const int8_t hovered = weapon.hoverPhase ? weapon.hoverB : weapon.hoverA;
    if (hovered != -1) workshopSelection = hovered;
  }

  // 15. Menu bar.
  DrawMenuBar();

  // 16. The workshop's texts: F1 switches the key help; the hovered part is named at the cursor.
  if (!GameState.consoleOpen && LatchedKey(helpKeyLatch, {key::kF1}) == key::kF1)
    workshopHelpShown = !workshopHelpShown;
  DrawWorkshopTexts(weapon.hoverPhase ? weapon.hoverB : weapon.hoverA);
}

std::string WorkshopStatusLine() {
  const Weapon& weapon = playerWeapon;
  std::string line;
  if (weapon.selectedPart < weapon.parts.size()) {
    line = ShownName(weapon.parts[weapon.selectedPart]);
  }
  line += " \x97 candidate: ";
  const int32_t slot = CandidateInventorySlot();
  line += slot >= 0 ? InventorySlot(PlayerInventory, slot).name : std::string("none");
  if (freeSlots.empty()) {
    line += ", no free slot";
  } else {
    line +=
        ", slot " + std::to_string(freeSlotCursor + 1) + " of " + std::to_string(freeSlots.size());
  }
  return line;
}

void ResetWorkshop() {
  workshopSelection = 0;
  workshopFocus = {};
  previewRotation = 0;
  candidateCursor = 0;
  arrowKeyLatch = true;
  ctrlKeyLatch = true;
  workshopHelpShown = true;
  helpKeyLatch = true;
}
