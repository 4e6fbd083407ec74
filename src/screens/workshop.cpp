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
#include "state/keymap.h"
#include "state/settings.h"
#include "ui/button.h"
#include "ui/menu_bar.h"
#include "ui/pad_focus.h"
#include "ui/widgets.h"

WorkshopData Workshop;

namespace {

constexpr uint32_t kGradientTop = 0xFF000099u;
constexpr uint32_t kGradientBottom = 0xFF148AFFu;
constexpr float kAxisLength = 3.0f;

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
    if (ActionKeyHeld(k)) return k;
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
    Camera.workshopFocus = Camera.workshopFocus + (part.worldPos - Camera.workshopFocus) * share;
  }
}

void ToggleEmitter() {
  if (Workshop.workshopSelection < 0 ||
      static_cast<size_t>(Workshop.workshopSelection) >= playerWeapon.parts.size())
    return;
  WeaponPart& part = playerWeapon.parts[static_cast<size_t>(Workshop.workshopSelection)];
  part.enabled = !part.enabled;
  if (!part.enabled) return;
  for (int c = 0; c < kChannelCount; ++c) {
    if (part.emitterType == playerWeapon.channelType[c]) {
      BindChannel(static_cast<uint8_t>(c), static_cast<uint32_t>(Workshop.workshopSelection));
      return;
    }
  }
}

// The selected barrel onto the next mouse button: left, right, middle, none, left again. A
// barrel that comes to its own shot type's button goes back to being bound by its type.
void CycleFireButton() {
  if (Workshop.workshopSelection < 0 ||
      static_cast<size_t>(Workshop.workshopSelection) >= playerWeapon.parts.size())
    return;
  const uint32_t index = static_cast<uint32_t>(Workshop.workshopSelection);
  const WeaponPart& part = playerWeapon.parts[index];
  if (part.kind != PartEmitter) return;
  const int8_t now = FiringButtonOf(playerWeapon, index);
  const int8_t next = now == kChannelCount - 1 ? kFireButtonNone : static_cast<int8_t>(now + 1);
  const bool ownType =
      next >= 0 && playerWeapon.channelType[static_cast<size_t>(next)] == part.emitterType;
  SetFireButton(index, ownType ? kFireButtonByType : next);
}

void AttachCandidate() {
  if (SlotChoice.freeSlots.empty()) return;
  const uint8_t slot = SlotChoice.freeSlots[static_cast<size_t>(
      Wrapped(SlotChoice.freeSlotCursor, SlotChoice.freeSlots.size()))];
  SelectPart(static_cast<uint32_t>(Workshop.workshopSelection), slot);
  const int32_t inventorySlot = CandidateInventorySlot();
  if (inventorySlot < 0) return;  // no candidate: nothing is attached
  const size_t before = playerWeapon.parts.size();
  AddPart(InventorySlot(PlayerItems.PlayerInventory, inventorySlot).part, Workshop.previewRotation);
  if (playerWeapon.parts.size() == before) return;  // refused: the selection stays
  const uint32_t added = static_cast<uint32_t>(playerWeapon.parts.size() - 1);
  if (!playerWeapon.parts[added].slots.empty()) SelectPart(added, 0);
  Workshop.workshopSelection = static_cast<int32_t>(added);
}

// Where a workshop button stands: by the selected part's origin, by the preview's, or by the
// emitter's label (further right by the label's width). The overlays find the three points while
// drawing the weapon; a button whose point is missing this frame is neither drawn nor moved: it
// keeps its flag and its place, and still reacts there.
// The small buttons of the top-left corner (figures, home, frame) stand where their rows put them
// while their setting is on.
enum WorkshopAnchor : int32_t { BySelectedPart = 1, ByPreview, ByEmitterLabel, InCorner };

void RemovePart() {
  Workshop.workshopSelection = RemoveSelectedPart();
}
void RotateLeft() {
  Workshop.previewRotation -= 1;
}
void RotateRight() {
  Workshop.previewRotation += 1;
}
void NextCandidate() {
  Workshop.candidateCursor =
      Wrapped(Workshop.candidateCursor - 1, PlayerItems.partSlotIndices.size());
}
void PreviousCandidate() {
  Workshop.candidateCursor =
      Wrapped(Workshop.candidateCursor + 1, PlayerItems.partSlotIndices.size());
}

void ToggleFigures() {
  Workshop.figuresShown = !Workshop.figuresShown;
}
void SendCameraHome() {
  Camera.returningHome = true;
}
void FrameWeaponButton() {
  FrameWholeWeapon();
}

// One of the seven small flat buttons: its caption, anchor and offset, tooltip, click, and the
// tooltip while the selected emitter is on.
constexpr ScreenButton Flat(const char* name, const char* label, WorkshopAnchor anchor, float dx,
                            float dy, const char* tooltip, void (*onClick)(),
                            const char* altTooltip = nullptr) {
  return {.name = name,
          .rect = {ScreenPoint::TopLeft, 0, 0, 21, 20},
          .enabled = false,
          .label = label,
          .outlineWidth = 2,
          .fillColour = 0x88000000u,
          .outlineColour = 0xFFFFFFFFu,
          .textColour = 0xFFFFFFFFu,
          .anchor = anchor,
          .dx = dx,
          .dy = dy,
          .tooltip = tooltip,
          .altTooltip = altTooltip,
          .onClick = onClick};
}

// A small flat button of the corner at (x, y), w wide.
constexpr ScreenButton Corner(const char* name, const char* label, float x, float y, int32_t w,
                              const char* tooltip, void (*onClick)()) {
  ScreenButton b = Flat(name, label, InCorner, x, y, tooltip, onClick);
  b.rect.width = w;
  b.rect.height = 18;
  return b;
}

// The workshop's buttons in the order they are drawn; a click is taken in the opposite order, the
// button drawn last (on top) first, so that the candidate, the slot and the turn are chosen before
// "+" attaches the part and "-" removes the selection last.
ScreenButton buttons[] = {
    Flat("removePartButton", "-", BySelectedPart, 10, 30, "Remove current part", RemovePart),
    Flat("addPartButton", "+", ByPreview, 21, 21, "Add part", AttachCandidate),
    Flat("rotateLeftButton", "<", ByPreview, -21, 41, "Rotate left", RotateLeft),
    Flat("rotateRightButton", ">", ByPreview, 0, 41, "Rotate right", RotateRight),
    Flat("nextPartButton", "N", ByPreview, -42, 21, "Next part", NextCandidate),
    Flat("previousPartButton", "P", ByPreview, -42, 1, "Previous part", PreviousCandidate),
    Flat("enableButton", "<", ByEmitterLabel, 60, 40, "Enable", ToggleEmitter, "Disable"),
    // Shown with the bindings setting only.
    Flat("fireButtonButton", "B", ByEmitterLabel, 81, 40, "Mouse button", CycleFireButton),
    // The corner's buttons, their places on the screen: the figures with build_figures, home and
    // frame with frame_weapon.
    Corner("figuresButton", "Figures", 10, 80, 64, "Show or hide the build's figures (Tab)",
           ToggleFigures),
    Corner("homeButton", "Home", 80, 80, 48, "Camera home (middle button)", SendCameraHome),
    Corner("frameButton", "Frame", 134, 80, 52, "Frame the whole weapon (F)", FrameWeaponButton),
};

// What the hovered part's name must not cover this frame: the buttons drawn and the emitter's
// label with its leader line.
std::vector<Rect> keepClear;

bool CornerButtonShown(const ScreenButton& b) {
  return b.onClick == ToggleFigures ? buildFiguresEnabled : frameWeaponEnabled;
}

// The buttons by one anchor at (x + dx + right, y + dy), added in that order; every button
// first, then every tooltip, so that no button covers a tooltip.
void PlaceAndDraw(WorkshopAnchor anchor, float x, float y, float right, bool altTooltip) {
  for (ScreenButton& b : buttons) {
    if (b.anchor != anchor) continue;
    if (b.onClick == CycleFireButton && !bindingsEnabled) continue;
    if (anchor == InCorner && !CornerButtonShown(b)) continue;
    b.button.enabled = true;
    b.button.x = x + b.dx + right;
    b.button.y = y + b.dy;
    DrawScreenButton(b);
    const int32_t left = static_cast<int32_t>(b.button.x),
                  bottom = static_cast<int32_t>(b.button.y);
    keepClear.push_back(Rect{left, bottom - b.button.height, left + b.button.width, bottom});
  }
  for (const ScreenButton& b : buttons)
    if (b.anchor == anchor && b.button.enabled) DrawScreenTooltip(b, altTooltip);
}

// Where the overlays found the selected part, the preview and the emitter's label this frame.
void PlaceWorkshopButtons(const WorkshopOverlayFrame& frame) {
  keepClear.clear();
  if (frame.selectedOrigin)
    PlaceAndDraw(BySelectedPart, frame.selectedOrigin->x, frame.selectedOrigin->y, 0, false);
  if (frame.previewOrigin)
    PlaceAndDraw(ByPreview, frame.previewOrigin->x, frame.previewOrigin->y, 0, false);
  if (frame.labelAnchor) {
    PlaceAndDraw(ByEmitterLabel, frame.labelAnchor->x, frame.labelAnchor->y, frame.labelWidth,
                 frame.emitterEnabled);
    const int32_t x = static_cast<int32_t>(frame.labelAnchor->x);
    const int32_t y = static_cast<int32_t>(frame.labelAnchor->y);
    keepClear.push_back(Rect{x, y, x + static_cast<int32_t>(frame.labelWidth + 60.0f), y + 40});
  }
  PlaceAndDraw(InCorner, 0, 0, 0, false);
}

// Tests every button, the one drawn last first, doing what each click does; true when one was
// clicked.
bool ClickWorkshopButtons() {
  bool any = false;
  for (size_t i = std::size(buttons); i-- > 0;)
    if (ClickScreenButton(buttons[i])) any = true;
  return any;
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
  DrawShownText(font, line, -1, &r, kTextLeft | kTextVCenter | kTextSingleLine | kTextNoClip,
                colour);
}

// The name a part is shown by: its catalogue name; the root, which has none, is the grip.
const char* ShownName(const WeaponPart& part) {
  return part.isRoot ? "Grip" : PartName(part.partId);
}

void DrawWorkshopTexts(int8_t hovered) {
  DrawBottomLine(fontMedium, WorkshopStatusLine(), kStatusBottom, kStatusHeight, kStatusColour);
  if (Workshop.workshopHelpShown)
    DrawBottomLine(fontSmall, kWorkshopKeyHelp, kStatusBottom + kStatusHeight, kHelpHeight,
                   kHelpColour);
  // The part under the cursor, unless a button's own tooltip is showing there.
  if (hovered < 0 || static_cast<size_t>(hovered) >= playerWeapon.parts.size() ||
      AnyButtonHovered(buttons) || MenuBarHovered())
    return;
  DrawCursorCaptionClearOf(ShownName(playerWeapon.parts[static_cast<size_t>(hovered)]), keepClear);
}

// ---- The build's figures ----

constexpr int32_t kFiguresWidth = 330, kFiguresLine = 14, kFiguresPad = 8, kFiguresMargin = 10;
// Below the corner's buttons; at the right edge below the debug overlay when it is shown.
constexpr int32_t kFiguresTop = 96, kFiguresTopBelowOverlay = 212;
constexpr int32_t kFiguresLines = 12;
// Tab bar (its buttons end at y 120 and grow by a tenth when pulsing) and the bottom lines.
constexpr int32_t kTabBarBottom = 132;
const ColorF kFiguresShade{0, 0, 0, 0.72f};
constexpr uint32_t kFiguresTitle = 0xFFFFD27Fu, kFiguresText = 0xFFFFFFFFu;
const char* const kButtonNames[kChannelCount] = {"Left", "Right", "Middle"};
const char* const kShotTypeNames[] = {"sparks", "laser", "coil", "flames"};

const char* ShotTypeName(int32_t type) {
  return type >= 0 && type < 4 ? kShotTypeNames[type] : "shots";
}

const char* KindName(PartKind kind) {
  switch (kind) {
    case PartSource:
      return "source";
    case PartBody:
      return "body";
    case PartEmitter:
      return "barrel";
    case PartKick:
      return "kick";
    case PartScope:
      return "scope";
  }
  return "part";
}

Rect FiguresRectAt(bool right) {
  const int32_t height = kFiguresLines * kFiguresLine + 2 * kFiguresPad;
  const int32_t left = right ? screenWidth - kFiguresMargin - kFiguresWidth : kFiguresMargin;
  const int32_t top = right && debugFlag ? kFiguresTopBelowOverlay : kFiguresTop;
  return {left, top, left + kFiguresWidth, top + height};
}

bool Overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What the panel keeps clear of: the emitter's label with its buttons, the remove button and the
// preview's five buttons, where the overlays put them this frame.
bool PanelCrowds(const Rect& panel, const WorkshopOverlayFrame& frame) {
  auto at = [](float x0, float y0, float x1, float y1) {
    return Rect{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) + 1,
                static_cast<int>(y1) + 1};
  };
  if (frame.selectedOrigin) {
    const Vec2 r = *frame.selectedOrigin;
    if (Overlaps(panel, at(r.x + 8, r.y + 8, r.x + 33, r.y + 32))) return true;
  }
  if (frame.previewOrigin) {
    const Vec2 p = *frame.previewOrigin;
    if (Overlaps(panel, at(p.x - 44, p.y - 21, p.x + 44, p.y + 43))) return true;
  }
  if (frame.labelAnchor) {
    const Vec2 p = *frame.labelAnchor;
    if (Overlaps(panel, at(p.x - 2, p.y - 2, p.x + frame.labelWidth + 104, p.y + 42))) return true;
  }
  return false;
}

bool FiguresShown() {
  return buildFiguresEnabled && Workshop.figuresShown;
}

std::string BarrelList(const Weapon& weapon, int c) {
  std::vector<std::pair<std::string, int>> names;
  for (uint8_t e : weapon.channelEmitters[static_cast<size_t>(c)]) {
    if (e >= weapon.parts.size()) continue;
    const WeaponPart& part = weapon.parts[e];
    const std::string name = std::string(ShownName(part)) + (part.enabled ? "" : " (off)");
    auto same = std::find_if(names.begin(), names.end(), [&](auto& n) { return n.first == name; });
    if (same != names.end())
      ++same->second;
    else
      names.push_back({name, 1});
  }
  std::string out;
  for (const auto& [name, count] : names) {
    if (!out.empty()) out += ", ";
    out += name;
    if (count > 1) out += " \xD7" + std::to_string(count);
  }
  return out.empty() ? "no barrel" : out;
}

// One line of the panel: cut with "…" where it would run past the panel.
void FiguresLine(const Rect& panel, int row, const std::string& text, uint32_t colour) {
  char line[128];
  std::snprintf(line, sizeof line, "%s", text.c_str());
  FitTextToWidth(fontSmall, line, sizeof line, kFiguresWidth - 2 * kFiguresPad);
  Rect r{panel.left + kFiguresPad, panel.top + kFiguresPad + row * kFiguresLine, panel.right,
         panel.bottom};
  fontSmall->DrawText(line, -1, &r, kTextNoClip, colour);
}

void DrawFiguresPanel(const WorkshopOverlayFrame& frame) {
  if (!FiguresShown() || !fontSmall) return;
  // At the left unless something it keeps clear of is there and not at the right.
  Workshop.figuresOnRight =
      PanelCrowds(FiguresRectAt(false), frame) && !PanelCrowds(FiguresRectAt(true), frame);
  const Rect panel = FiguresRectAt(Workshop.figuresOnRight);
  const int32_t height = panel.bottom - panel.top;
  DrawPanel(static_cast<float>(panel.left), static_cast<float>(panel.bottom), kFiguresWidth, height,
            1, kFiguresShade, 0xFF8090A0u);
  const float frameMs = FiguresFrameMs();
  char text[96];
  std::snprintf(text, sizeof text, "Build figures at %.0f frames/s (Tab)", 1000.0f / frameMs);
  int row = 0;
  FiguresLine(panel, row++, text, kFiguresTitle);
  for (int c = 0; c < kChannelCount; ++c) {
    const ButtonFigures f = FiguresOf(c, frameMs);
    std::snprintf(text, sizeof text, "%s button: %.1f shots/s, %s", kButtonNames[c],
                  f.shotsPerSecond, f.shotTypes.c_str());
    FiguresLine(panel, row++, text, kFiguresTitle);
    FiguresLine(panel, row++, "  " + f.barrels, kFiguresText);
    FiguresLine(panel, row++,
                "  ammo " + f.ammo + (f.source.empty() ? std::string() : " from " + f.source),
                kFiguresText);
  }
  const Weapon& weapon = playerWeapon;
  if (weapon.selectedPart < weapon.parts.size()) {
    const WeaponPart& part = weapon.parts[weapon.selectedPart];
    size_t used = 0;
    for (const AttachSlot& slot : part.slots) used += slot.child != -1 ? 1 : 0;
    FiguresLine(panel, row++, std::string("Selected: ") + ShownName(part), kFiguresTitle);
    std::snprintf(text, sizeof text, "  %s, %zu of %zu slots used, %zu free", KindName(part.kind),
                  used, part.slots.size(), SlotChoice.freeSlots.size());
    FiguresLine(panel, row++, text, kFiguresText);
  }
}

}  // namespace

ButtonFigures FiguresOf(int channel, float frameMs) {
  ButtonFigures f;
  const Weapon& weapon = playerWeapon;
  if (channel < 0 || channel >= kChannelCount) return f;
  const uint8_t c = static_cast<uint8_t>(channel);
  f.barrels = BarrelList(weapon, channel);
  int enabled = 0;
  std::vector<int32_t> types;
  for (uint8_t e : weapon.channelEmitters[c]) {
    if (e >= weapon.parts.size() || !weapon.parts[e].enabled) continue;
    ++enabled;
    const int32_t type = EmitterShotType(weapon, c, weapon.parts[e]);
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  }
  for (int32_t type : types)
    f.shotTypes += (f.shotTypes.empty() ? "" : " + ") + std::string(ShotTypeName(type));
  if (f.shotTypes.empty()) f.shotTypes = "no shots";
  const int32_t source = ChannelSource(weapon, c);
  if (source < 0) {
    f.ammo = "none: no source";
    return f;
  }
  const WeaponPart& s = weapon.parts[static_cast<size_t>(source)];
  f.source = ShownName(s);
  f.ammo = s.ammo == -1 ? "unlimited" : s.ammo == 0 ? "empty" : std::to_string(s.ammo) + " left";
  if (weapon.channelEmitters[c].empty() || s.ammo == 0) return f;
  f.shotsPerSecond = FiringsPerSecond(weapon.interval[c], frameMs) * static_cast<float>(enabled);
  return f;
}

float FiguresFrameMs() {
  return SmoothedFrameMs();
}

Rect WorkshopFiguresRect() {
  return FiguresShown() ? FiguresRectAt(Workshop.figuresOnRight) : Rect{};
}

Rect WorkshopFreeArea() {
  const int32_t lines =
      kStatusBottom + kStatusHeight + (Workshop.workshopHelpShown ? kHelpHeight : 0);
  Rect area{kFiguresMargin, kTabBarBottom, screenWidth - kFiguresMargin,
            screenHeight - lines - kFiguresMargin};
  if (FiguresShown()) {
    const Rect panel = FiguresRectAt(Workshop.figuresOnRight);
    if (Workshop.figuresOnRight)
      area.right = panel.left - kFiguresMargin;
    else
      area.left = panel.right + kFiguresMargin;
  }
  return area;
}

void FrameWholeWeapon() {
  const Weapon& weapon = playerWeapon;
  if (!weaponPartsMesh || weapon.parts.empty()) return;
  const MeshData& mesh = weaponPartsMesh->Data();
  std::vector<Vec3> points;
  for (uint32_t i = 0; i < weapon.parts.size(); ++i) {
    const Matrix world = PartWorldMatrix(weapon, i);
    const uint32_t subset = weapon.parts[i].subset;
    const size_t triangles = std::min(mesh.attributes.size(), mesh.indices.size() / 3);
    for (size_t t = 0; t < triangles; ++t) {
      if (mesh.attributes[t] != subset) continue;
      for (int k = 0; k < 3; ++k) {
        const uint32_t v = mesh.indices[3 * t + static_cast<size_t>(k)];
        if (v < mesh.vertices.size())
          points.push_back(Vec3TransformCoord(mesh.vertices[v].position, world));
      }
    }
    points.push_back(weapon.parts[i].worldPos);
  }
  // The view's axes (as the look-at makes them) and the projection's scale in pixels.
  const Vec3 f = Vec3Normalize(-1.0f * Camera.cameraOffset);
  const Vec3 r = Vec3Normalize(Vec3Cross({0, 1, 0}, f));
  const Vec3 u = Vec3Cross(f, r);
  const float w2 = static_cast<float>(screenWidth / 2), h2 = static_cast<float>(screenHeight / 2);
  const float k = h2 / std::tan(maths::kPi / 8);
  const Rect area = WorkshopFreeArea();
  Vec3 centre{0, 0, 0};
  for (const Vec3& p : points) centre = centre + p;
  centre = centre * (1.0f / static_cast<float>(points.size()));
  // For an eye distance d, the look point's shifts a (along r) and b (along u) from the centre
  // that keep every point inside the area: an interval for each, empty when d is too close.
  struct Fit {
    bool ok;
    float a, b;
  };
  auto fit = [&](float d) {
    float aLo = -1e30f, aHi = 1e30f, bLo = -1e30f, bHi = 1e30f;
    bool ok = true;
    for (const Vec3& p : points) {
      const Vec3 q = p - centre;
      const float z = Vec3Dot(q, f) + d;
      if (z < 1.5f) ok = false;
      const float x = Vec3Dot(q, r), y = Vec3Dot(q, u), s = std::max(z, 1.5f) / k;
      aLo = std::max(aLo, x - (static_cast<float>(area.right) - w2) * s);
      aHi = std::min(aHi, x - (static_cast<float>(area.left) - w2) * s);
      bLo = std::max(bLo, y - (h2 - static_cast<float>(area.top)) * s);
      bHi = std::min(bHi, y - (h2 - static_cast<float>(area.bottom)) * s);
    }
    return Fit{ok && aLo <= aHi && bLo <= bHi, (aLo + aHi) / 2, (bLo + bHi) / 2};
  };
  float lo = 30 * kMinCameraZoom, hi = 30 * kMaxCameraZoom;
  if (!fit(lo).ok) {
    for (int step = 0; step < 30; ++step) {
      const float mid = (lo + hi) / 2;
      (fit(mid).ok ? hi : lo) = mid;
    }
    lo = hi;
  }
  const Fit best = fit(lo);
  const Vec3 look = centre + r * best.a + u * best.b;
  // The view looks at target + focus, and the focus comes to rest on the selected part.
  Vec3 rest = Camera.workshopFocus;
  for (const WeaponPart& part : weapon.parts)
    if (part.selected) rest = part.worldPos;
  Camera.cameraTarget = look - rest;
  Camera.cameraZoom = std::clamp(lo / 30, kMinCameraZoom, kMaxCameraZoom);
  Camera.returningHome = false;
}

std::span<ScreenButton> WorkshopButtons() {
  return buttons;
}

void InitWorkshopButtons() {
  for (ScreenButton& b : buttons) MakeButton(b);
}

void DrawWorkshopWeapon(Weapon& weapon, const Vec3& eye) {
  WorkshopOverlayFrame overlays{.previewRotation = Workshop.previewRotation,
                                .candidateSlot = CandidateInventorySlot()};
  DrawWeapon(weapon, false, true, eye, identityWorld, &overlays);
  DrawFiguresPanel(overlays);
  PlaceWorkshopButtons(overlays);
}

int32_t CandidateInventorySlot() {
  if (PlayerItems.partSlotIndices.empty()) return -1;
  return PlayerItems.partSlotIndices[static_cast<size_t>(
      Wrapped(Workshop.candidateCursor, PlayerItems.partSlotIndices.size()))];
}

void RunWorkshopFrame() {
  Weapon& weapon = playerWeapon;

  // 1. Background and axes.
  DrawScreenGradient(kGradientTop, kGradientTop, kGradientBottom, kGradientBottom);
  DrawAxes(Camera.workshopHome, kAxisLength);

  // 2. The selection the workshop asked for.
  if (static_cast<int64_t>(weapon.selectedPart) != Workshop.workshopSelection &&
      Workshop.workshopSelection >= 0)
    SelectPart(static_cast<uint32_t>(Workshop.workshopSelection), -1);

  // 3.-5. Camera on the selected part, the light from the eye.
  EaseFocus();
  UpdateWorkshopCamera();
  sunLight.direction = (-Camera.cameraZoom) * Camera.cameraOffset;
  graphicsDevice->SetLight(0, sunLight);

  // 6. The weapon with its pick and overlays.
  DrawWorkshopWeapon(weapon, Camera.workshopFocus + Camera.cameraZoom * Camera.cameraOffset);

  // 7. Arrow keys.
  const int turnLeft = BoundKey(Action::TurnLeft), turnRight = BoundKey(Action::TurnRight);
  const int partUp = BoundKey(Action::PartUp), partDown = BoundKey(Action::PartDown);
  const int arrow = LatchedKey(Workshop.arrowKeyLatch, {turnLeft, turnRight, partUp, partDown});
  if (arrow == 0) {
    // no key this frame
  } else if (arrow == turnLeft) {
    Workshop.previewRotation -= 1;
  } else if (arrow == turnRight) {
    Workshop.previewRotation += 1;
  } else if (arrow == partUp) {
    Workshop.candidateCursor = static_cast<int8_t>(Workshop.candidateCursor - 1);
  } else if (arrow == partDown) {
    Workshop.candidateCursor = static_cast<int8_t>(Workshop.candidateCursor + 1);
  }
  Workshop.candidateCursor = Wrapped(Workshop.candidateCursor, PlayerItems.partSlotIndices.size());

  // 8. Ctrl keys choose the free slot.
  int slotCursor = SlotChoice.freeSlotCursor;
  const int slotBack = BoundKey(Action::SlotBack), slotForward = BoundKey(Action::SlotForward);
  if (const int k = LatchedKey(Workshop.ctrlKeyLatch, {slotBack, slotForward}); k != 0)
    slotCursor += k == slotBack ? -1 : 1;
  SlotChoice.freeSlotCursor = Wrapped(slotCursor, SlotChoice.freeSlots.size());

  // 9.-13. The buttons: enable, the candidate, the turn, add, remove. The D-pad stays the
  // arrow keys' here: it moves no focus among the buttons.
  KeepDpadForScreen();
  const bool anyButton = ClickWorkshopButtons();

  // 14. A click elsewhere selects the part this frame's pick found under the cursor.
  if (FrameInput.leftButton == ButtonPressed && !anyButton) {
    const int8_t hovered = weapon.hoverPhase ? weapon.hoverB : weapon.hoverA;
    if (hovered != -1) Workshop.workshopSelection = hovered;
  }

  // 15. Menu bar: drawn first, then asked, so the tabs show the hover state of their last test.
  // Only the inventory tab acts here: it leaves the workshop for the inventory page.
  DrawMenuBar();
  if (ClickMenuTab(MenuTab::Inventory)) {
    EnterPhase(PhaseFiring);
    GameState.menuOpen = true;
  }

  // 16. The workshop's texts: F1 switches the key help; the hovered part is named at the cursor.
  if (!GameState.consoleOpen && LatchedKey(Workshop.helpKeyLatch, {key::kF1}) == key::kF1)
    Workshop.workshopHelpShown = !Workshop.workshopHelpShown;
  // Tab switches the build's figures, F frames the whole weapon (each with its setting).
  if (LatchedKey(Workshop.figuresKeyLatch, {key::kTab}) == key::kTab && buildFiguresEnabled)
    Workshop.figuresShown = !Workshop.figuresShown;
  if (LatchedKey(Workshop.frameKeyLatch, {'F'}) == 'F' && frameWeaponEnabled) FrameWholeWeapon();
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
  line += slot >= 0 ? InventorySlot(PlayerItems.PlayerInventory, slot).name : std::string("none");
  if (SlotChoice.freeSlots.empty()) {
    line += ", no free slot";
  } else {
    line += ", slot " + std::to_string(SlotChoice.freeSlotCursor + 1) + " of " +
            std::to_string(SlotChoice.freeSlots.size());
  }
  return line;
}

void ResetWorkshop() {
  Workshop = {};
  Camera.workshopFocus = {};
}
