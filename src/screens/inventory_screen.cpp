#include "screens/inventory_screen.h"

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

#include "model/chest.h"
#include "model/inventory.h"
#include "model/item.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "render/weapon_draw.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "state/sound.h"
#include "ui/button.h"
#include "ui/menu_bar.h"
#include "ui/pad_focus.h"
#include "ui/widgets.h"

InventoryScreenData InventoryScreenState;

namespace {

constexpr uint32_t kRarityColours[8] = {
    0xFF868686u,  // grey
    0xFFDDDDDDu,  // light grey
    0xFF00DD11u,  // green
    0xFFFFFF00u,  // yellow
    0xFFFF9900u,  // orange
    0xFFFF0044u,  // red
    0xFFFF00C4u,  // magenta
    0xFF000FE6u,  // blue
};
constexpr uint32_t kCountColour = 0xFFDDDDDDu;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
const ColorF kListShade{0, 0, 0, 112.0f / 255.0f};
const ColorF kRowShade{0, 0, 0, 68.0f / 255.0f};
// A row's band over the list's band over the sky (the lightest of the scene behind the menu):
// (77, 121, 255) x (1 - 112/255) x (1 - 68/255).
constexpr uint32_t kRowBandOverSky = 0xFF203269u;
// The least contrast a text must have with what lies behind it.
constexpr float kReadableContrast = 3.0f;
const ColorF kSelectionOutline{187.0f / 255.0f, 187.0f / 255.0f, 187.0f / 255.0f, 1};

// The slider's bottom edge runs from 247 to h + 178 (a list whose top is at y 200, with 22-pixel
// arrows and a 25-pixel slider); h - 69 is the travel between the two.
constexpr float kSliderTop = 247;
constexpr float kSliderEndOverH = 178;
constexpr float kSliderTravelLessH = 69;

// The carousel eases towards its target keeping this share of the distance per millisecond, and
// stops when it is this close.
constexpr float kCarouselKeptPerMs = 0.99f;
constexpr float kCarouselRest = 0.002f;
constexpr int32_t kWheelNotch = 120;

// Widths the texts are cut to with "…": a row's name runs from x + 3 up to the count at x + 200,
// the chest's title across its 340-pixel footer.
constexpr int32_t kNameWidth = 195;
constexpr int32_t kFooterTextWidth = 330;
// The front held item's name: from x 8, its band from 8 pixels below the half circle (whose
// bottom is at H/2 + 140), at most 200 pixels wide.
constexpr int32_t kHeldNameLeft = 8;
constexpr int32_t kHeldNameTop = 148;
constexpr int32_t kHeldNameWidth = 200;

int32_t I(float v) {
  return static_cast<int32_t>(v);
}

// Formats into the shared text buffer; a text too long for it is cut there, at a character
// boundary, so the font never sees half a character.
const char* FormatV(const char* format, va_list args) {
  int n = std::vsnprintf(textBuffer, sizeof textBuffer, format, args);
  if (n < 0) {
    textBuffer[0] = '\0';
  } else if (static_cast<size_t>(n) >= sizeof textBuffer) {
    size_t end = sizeof textBuffer - 1;
    // Step back over continuation bytes to the start of the last character; drop it if it was
    // not complete.
    size_t start = end;
    while (start > 0 && (static_cast<unsigned char>(textBuffer[start - 1]) & 0xC0) == 0x80) --start;
    if (start > 0) {
      unsigned char lead = static_cast<unsigned char>(textBuffer[start - 1]);
      size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (end - (start - 1) < need) textBuffer[start - 1] = '\0';
    }
  }
  return textBuffer;
}

const char* Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
  return textBuffer;
}

// Formats as Format does, then cuts the text with "…" where it would be wider than maxWidth.
const char* FormatFitted(Font* font, int32_t maxWidth, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
const char* FormatFitted(Font* font, int32_t maxWidth, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
  FitTextToWidth(font, textBuffer, sizeof textBuffer, maxWidth);
  return textBuffer;
}

void DrawText(Font* font, const char* text, int left, int top, int right, int bottom,
              uint32_t flags, uint32_t colour) {
  if (!font) return;
  Rect r{left, top, right, bottom};
  DrawShownText(font, text, -1, &r, flags | kTextNoClip, colour);
}

// What a transfer changes in its source: a refused one changes nothing.
struct SourceState {
  int32_t usedSlots;
  int32_t count;
  bool operator==(const SourceState&) const = default;
};

SourceState StateOf(const Inventory& from, int32_t slot) {
  return {from.usedSlots, InventorySlot(from, slot).count};
}

void Transfer(Inventory& from, Inventory& to, int32_t slot, bool wholeStack) {
  const SourceState before = StateOf(from, slot);
  if (wholeStack)
    TransferStack(from, to, slot);
  else
    TransferOne(from, to, slot);
  if (StateOf(from, slot) == before) PlaySound(useNothingSound);
}

// Store All and Loot All move the source's front slot until the destination refuses one; an
// item left behind means it did.
void MoveAll(Inventory& from, Inventory& to, bool store) {
  if (store)
    StoreAll(from, to);
  else
    LootAll(from, to);
  if (from.usedSlots > 0 && !InventorySlot(from, 0).isFree) PlaySound(useNothingSound);
}

// Leaving the chest page (Escape, a tab, the menu closing) closes the chest.
void CloseChestIfLeft() {
  if (!InventoryScreenState.openChest) return;
  if (GameState.menuOpen && GameState.menuPage == PageChest) return;
  InventoryScreenState.openChest = nullptr;
  PlaySound(chestCloseSound);
}

// What a click of a list's button acts on: the list being drawn, the hovered row's slot, the
// other inventory of the screen (the player's beside a chest, the chest beside the player's) and
// whether Shift is held.
struct ListClick {
  Inventory* list = nullptr;
  int32_t slot = 0;
  Inventory* other = nullptr;
  bool shift = false;
};
ListClick listClick;

void ScrollUp() {
  listClick.list->scrollRow -= 1;
}
void ScrollDown() {
  listClick.list->scrollRow += 1;
}
void AbandonRow() {
  Abandon(*listClick.list, listClick.slot, listClick.shift);
}
void StoreRow() {
  Transfer(*listClick.list, *listClick.other, listClick.slot, listClick.shift);
}
void LootRow() {
  if (listClick.other) Transfer(*listClick.list, *listClick.other, listClick.slot, listClick.shift);
}
void StoreEverything() {
  MoveAll(*listClick.list, *listClick.other, true);
}
void LootEverything() {
  if (listClick.other) MoveAll(*listClick.list, *listClick.other, false);
}

// Where a list's button stands each frame: the arrows stay where the set-up puts them and the
// scroll bar moves the slider; the row buttons stand by the hovered row (the player's, the
// player's beside a chest, the chest's), Loot All and Store All on the chest's footer.
enum ListAnchor : int32_t {
  ByScrollBar = 1,
  ByPlayerRow,
  ByPlayerRowBesideChest,
  ByChestRow,
  ByFooter
};

constexpr std::array<const char*, 4> kUpLooks = {"arrowup_1.png", "arrowup_2.png", "arrowup_3.png",
                                                 "arrowup_4.png"};
constexpr std::array<const char*, 4> kDownLooks = {"arrowdown_1.png", "arrowdown_2.png",
                                                   "arrowdown_3.png", "arrowdown_4.png"};
constexpr std::array<const char*, 4> kSliderLooks = {"slider_1.png", "slider_2.png"};
constexpr std::array<const char*, 4> kStoreLooks = {"store_1.png", "store_2.png"};
constexpr std::array<const char*, 4> kLootLooks = {"loot_1.png", "loot_2.png"};
constexpr std::array<const char*, 4> kAbandonLooks = {"abandon_1.png", "abandon_2.png"};

// A textured button of the lists: its name, its place (x from the middle of the screen), size,
// look, textures and caption, where it moves, its tooltips (the caption, and the one with Shift
// held) and its click.
constexpr ScreenButton ListButton(const char* name, float dx, float y, int32_t width,
                                  int32_t height, ButtonLook look,
                                  std::array<const char*, 4> textures, const char* label = "",
                                  ListAnchor anchor = ByScrollBar, float anchorDy = 0,
                                  const char* shiftTooltip = nullptr, void (*onClick)() = nullptr) {
  return {.name = name,
          .rect = {ScreenPoint::TopCentre, dx, y, width, height},
          .look = look,
          .enabled = true,
          .label = label,
          .textures = textures,
          .anchor = anchor,
          .dy = anchorDy,
          .tooltip = anchor == ByScrollBar ? nullptr : "",
          .altTooltip = shiftTooltip,
          .onClick = onClick};
}

// Both lists' arrows and sliders, the row buttons and the chest footer's two; the row buttons
// and the footer's are drawn in this order. ListButtonIndex names the rows the lists pick by
// side.
enum ListButtonIndex : size_t {
  kPlayerUp,
  kChestUp,
  kPlayerDown,
  kChestDown,
  kPlayerSlider,
  kChestSlider,
  kAbandon,
  kStore,
  kLoot,
  kStoreAll,
  kLootAll
};
ScreenButton buttons[] = {
    ListButton("playerUpArrow", -39, 222, 19, 22, ButtonLook::Arrow, kUpLooks, "", ByScrollBar, 0,
               nullptr, ScrollUp),
    ListButton("chestUpArrow", 341, 222, 19, 22, ButtonLook::Arrow, kUpLooks, "", ByScrollBar, 0,
               nullptr, ScrollUp),
    ListButton("playerDownArrow", -39, 700, 19, 22, ButtonLook::Arrow, kDownLooks, "", ByScrollBar,
               0, nullptr, ScrollDown),
    ListButton("chestDownArrow", 341, 640, 19, 22, ButtonLook::Arrow, kDownLooks, "", ByScrollBar,
               0, nullptr, ScrollDown),
    // The sliders are held and dragged, not clicked: the scroll bar places them every frame.
    ListButton("playerSlider", -39, 0, 19, 25, ButtonLook::Hover, kSliderLooks),
    ListButton("chestSlider", 341, 0, 19, 25, ButtonLook::Hover, kSliderLooks),
    ListButton("abandonButton", -72, 0, 20, 20, ButtonLook::Hover, kAbandonLooks, "Abandon",
               ByPlayerRow, -2, "Abandon All", AbandonRow),
    ListButton("storeButton", -93, 0, 20, 20, ButtonLook::Hover, kStoreLooks, "Store",
               ByPlayerRowBesideChest, -2, "Store All", StoreRow),
    ListButton("lootButton", 310, 0, 20, 20, ButtonLook::Hover, kLootLooks, "Loot", ByChestRow, -2,
               "Loot All", LootRow),
    ListButton("storeAllButton", 63, 0, 30, 30, ButtonLook::Hover, kStoreLooks, "Store All",
               ByFooter, 52, nullptr, StoreEverything),
    ListButton("lootAllButton", 28, 0, 30, 30, ButtonLook::Hover, kLootLooks, "Loot All", ByFooter,
               52, nullptr, LootEverything),
};

// A list's arrows and slider.
struct ScrollButtons {
  ScreenButton& up;
  ScreenButton& down;
  ScreenButton& slider;
};
ScrollButtons ScrollButtonsOf(ListSide side) {
  if (side == ListSide::Chest)
    return {buttons[kChestUp], buttons[kChestDown], buttons[kChestSlider]};
  return {buttons[kPlayerUp], buttons[kPlayerDown], buttons[kPlayerSlider]};
}

void DrawScrollTrack(const Button& up, const Button& down, bool chestSide) {
  DrawTexturedQuad(up.x, down.y, 19, 35,
                   ContentTexture(chestSide ? "scroll_down2.png" : "scroll_down.png"));
  DrawTexturedQuad(up.x, down.y - 30, 19, I(down.y - up.y - 40),
                   ContentTexture("scroll_middle.png"));
  DrawTexturedQuad(up.x, up.y + 13, 19, 35, ContentTexture("scroll_up.png"));
}

// Arrows and slider; returns the number of rows to draw.
int32_t Scroll(Inventory& list, float h, const ScrollButtons& side) {
  Button& up = side.up.button;
  Button& down = side.down.button;
  Button& slider = side.slider.button;
  const int32_t slotCount = static_cast<int32_t>(list.slots.size());
  if (!(list.visibleRows < slotCount)) {
    list.scrollRow = 0;
    up.enabled = false;
    down.enabled = false;
    return slotCount;
  }
  up.enabled = true;
  down.enabled = true;
  listClick = {.list = &list};
  ClickScreenButton(side.up);
  ClickScreenButton(side.down);

  const float travel = h - kSliderTravelLessH;
  const int32_t maxRow = list.maxScrollRow;
  auto clampRow = [&] {
    if (list.scrollRow > maxRow) list.scrollRow = maxRow;
    if (list.scrollRow < 0) list.scrollRow = 0;
  };
  if (UpdateButton(slider, ModeHold)) {
    const float cursorY = static_cast<float>(FrameInput.cursorY);
    if (list.dragIdle) {
      list.dragOffset = slider.y - cursorY;
      list.dragIdle = false;
    }
    slider.y = cursorY + list.dragOffset;
    if (slider.y < kSliderTop) slider.y = kSliderTop;
    if (slider.y > h + kSliderEndOverH) slider.y = h + kSliderEndOverH;
    DrawScreenButton(side.slider);
    list.scrollRow =
        travel > 0 ? I(static_cast<float>(maxRow) / travel * (slider.y - kSliderTop)) : 0;
    clampRow();
  } else {
    list.dragIdle = true;
    clampRow();
    // A layout that leaves nothing to scroll (kept from another size) puts the slider at the top.
    slider.y =
        maxRow > 0
            ? travel / static_cast<float>(maxRow) * static_cast<float>(list.scrollRow) + kSliderTop
            : kSliderTop;
    DrawScreenButton(side.slider);
  }
  return list.visibleRows;
}

void DrawChestFooter(Inventory& chest, float x, const Button& down, Inventory* player) {
  const float d = down.y;
  DrawTexturedQuad(x, d + 60, 340, 5, ContentTexture("invmenu_down.png"));
  DrawTexturedQuad(x, d + 56, 340, 50, ContentTexture("invmenu_middle.png"));
  DrawTexturedQuad(x, d + 7, 340, 7, ContentTexture("invmenu_up.png"));
  // A long title is cut with "…" so that the counts still show.
  char counts[32];
  std::snprintf(counts, sizeof counts, ": %i/%i", chest.usedSlots,
                static_cast<int>(chest.slots.size()));
  const size_t countsLength = std::strlen(counts);
  Format("%s", chest.title.c_str());
  FitTextToWidth(fontMedium, textBuffer, sizeof textBuffer - countsLength,
                 kFooterTextWidth - MeasureText(fontMedium, counts, countsLength));
  std::strncat(textBuffer, counts, sizeof textBuffer - std::strlen(textBuffer) - 1);
  DrawText(fontMedium, textBuffer, I(x + 5), I(d + 5), I(x + 5), I(d + 5), kTextLeft | kTextTop,
           kWhite);

  for (ScreenButton& b : buttons)
    if (b.anchor == ByFooter) b.button.y = d + b.dy;
  if (chest.offersLootAll) {
    listClick = {.list = &chest, .other = player};
    ClickScreenButton(buttons[kLootAll]);
  }
  for (ScreenButton& b : buttons)
    if (b.anchor == ByFooter) DrawScreenButton(b);
  for (const ScreenButton& b : buttons)
    if (b.anchor == ByFooter) DrawScreenTooltip(b);
}

// The controller's focus stands for the cursor on a row: each filled row is a place the focus
// moves to (kept by list and slot), and the row it was on last keeps its row buttons while the
// focus is on one of them.
std::map<std::pair<bool, int32_t>, ScreenButton> rowPlaces;
const ScreenButton* padRow = nullptr;

bool RowButtonFocused() {
  const ScreenButton* f = PadFocusedButton();
  return f && (f->anchor == ByPlayerRow || f->anchor == ByPlayerRowBesideChest ||
               f->anchor == ByChestRow);
}

// The row buttons of the hovered row.
void RowButtons(Inventory& list, int32_t slot, float rowBottom, Inventory* other) {
  const bool shift = FrameInput.shiftDown;
  listClick = {&list, slot, other, shift};
  auto shown = [&](const ScreenButton& b) {
    if (list.isChest) return b.anchor == ByChestRow;
    return b.anchor == ByPlayerRow || (b.anchor == ByPlayerRowBesideChest && other);
  };
  for (ScreenButton& b : buttons) {
    if (!shown(b)) continue;
    b.button.y = rowBottom + b.dy;
    ClickScreenButton(b);
    DrawScreenButton(b);
  }
  for (const ScreenButton& b : buttons)
    if (shown(b)) DrawScreenTooltip(b, shift);
}

void DrawRow(Inventory& list, int32_t slot, float x, float width, float rowH, float rowBottom,
             Inventory* other) {
  const Item& item = InventorySlot(list, slot);
  if (item.isFree) return;
  const float rowTop = rowBottom - rowH;
  // A class beyond the table is drawn as the lowest one.
  const uint32_t nameColour = kRarityColours[item.rarity < 8 ? item.rarity : 0];
  if (item.selected)
    DrawRectOutline(x, rowBottom - 1, I(width - 21), I(rowH), 1, kSelectionOutline);
  const int32_t bandY = I(rowBottom - rowH / 2);
  DrawLine(I(x + 2), bandY, I(x + width - 22), bandY, I(rowH - 2), kRowShade);
  const char* name = FormatFitted(fontLarge, kNameWidth, "%s", item.name.c_str());
  // A name whose colour is close to the row's band (the blue of the highest class on the bands
  // over the sky, 1.3 : 1) gets a 1-pixel outline that stands out from it.
  if (ContrastRatio(nameColour, kRowBandOverSky) < kReadableContrast) {
    const uint32_t outline = ReadableOutline(nameColour);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (dx || dy)
          DrawText(fontLarge, name, I(x + 3) + dx, I(rowTop) + dy, I(x + 3) + dx,
                   I(rowBottom + 1) + dy, kTextLeft | kTextVCenter, outline);
  }
  DrawText(fontLarge, name, I(x + 3), I(rowTop), I(x + 3), I(rowBottom + 1),
           kTextLeft | kTextVCenter, nameColour);
  // The count runs from x + 200 to the end of the row's band.
  const int32_t countWidth = I(width) - 22 - 200;
  const char* countText = nullptr;
  if (item.count > 1)
    countText = FormatFitted(fontMedium, countWidth, "%ix", item.count);
  else if (item.count <= 0)
    countText = FormatFitted(fontMedium, countWidth, "unlimited");
  if (countText)
    DrawText(fontMedium, countText, I(x + 200), I(rowTop), I(x + 200), I(rowBottom + 1),
             kTextLeft | kTextVCenter, kCountColour);

  const float mx = static_cast<float>(FrameInput.cursorX);
  const float my = static_cast<float>(FrameInput.cursorY);
  ScreenButton& place = rowPlaces[{list.isChest, slot}];
  place.name = list.isChest ? "chestRow" : "playerRow";
  place.button.enabled = true;
  place.button.x = x;
  place.button.y = rowBottom;
  place.button.width = I(width - 19);
  place.button.height = I(rowH);
  const bool padPress = PadPressesButton(place);
  if (PadFocuses(place)) padRow = &place;
  const bool padHere = PadFocuses(place) || (padRow == &place && RowButtonFocused());
  // While the focus shows, the cursor left where it was is on no row.
  const bool mouseHere =
      !PadFocusedButton() && x <= mx && mx <= x + width - 19 && rowTop <= my && my < rowBottom;
  if (!mouseHere && !padHere) return;
  if ((mouseHere && FrameInput.leftButton == ButtonPressed) || padPress) {
    DeselectAll(list);
    if (other) DeselectAll(*other);
    InventorySlot(list, slot).selected = true;
  }
  RowButtons(list, slot, rowBottom, other);
}

// The name of the held item in front (the entry nearest q = 0) under the half circle, on a shade
// band, cut with "…" to the band's width.
void DrawHeldItemName(int32_t entry) {
  const HeldItemEntry& held = heldItems[static_cast<size_t>(entry)];
  if (!held.item || !fontMedium) return;
  const int32_t top = screenHeight / 2 + kHeldNameTop;
  FormatFitted(fontMedium, kHeldNameWidth, "%s", held.item->name.c_str());
  const int32_t width = MeasureText(fontMedium, textBuffer, std::strlen(textBuffer));
  DrawLine(0, top + 10, width + 2 * kHeldNameLeft, top + 10, 20, kRowShade);
  DrawText(fontMedium, textBuffer, kHeldNameLeft, top, kHeldNameLeft, top + 20,
           kTextLeft | kTextVCenter, kCountColour);
}

// The carousel's easing on the held-item page: the wheel moves the target by whole positions.
void TurnCarousel() {
  InventoryScreenState.carousel.wheel += FrameInput.mouseWheel;
  while (InventoryScreenState.carousel.wheel >= kWheelNotch) {
    InventoryScreenState.carousel.target += 1;
    InventoryScreenState.carousel.wheel -= kWheelNotch;
  }
  while (InventoryScreenState.carousel.wheel <= -kWheelNotch) {
    InventoryScreenState.carousel.target -= 1;
    InventoryScreenState.carousel.wheel += kWheelNotch;
  }
  const float goal = static_cast<float>(InventoryScreenState.carousel.target);
  const float ms = FrameStep * 10000.0f;
  InventoryScreenState.carousel.rotation =
      goal + (InventoryScreenState.carousel.rotation - goal) * std::pow(kCarouselKeptPerMs, ms);
  if (std::fabs(goal - InventoryScreenState.carousel.rotation) < kCarouselRest) {
    // At rest: only the turn modulo the entries matters, so keep the numbers small.
    const int32_t n = static_cast<int32_t>(heldItems.size());
    if (n > 0)
      InventoryScreenState.carousel.target = ((InventoryScreenState.carousel.target % n) + n) % n;
    InventoryScreenState.carousel.rotation =
        static_cast<float>(InventoryScreenState.carousel.target);
  }
}

// The rotation as a whole turn and a spin from 0 up to 1: a spin of 1 would show what one more
// turn shows at spin 0.
float CarouselSpin() {
  const float whole = std::floor(InventoryScreenState.carousel.rotation);
  InventoryScreenState.carouselTurn = -static_cast<int32_t>(whole);
  return InventoryScreenState.carousel.rotation - whole;
}

// The turning carousel. The wheel has five slots and four models stand on it at rest, so a turn
// carries them one slot on, from q = -2..1 to -1..2, where the next rest draws -2..1 again. While
// it turns, the entry that comes round from the empty back slot (q = 2, the point of q = -3) is
// drawn too, one slot before the first position: a model then comes and goes only at the back
// slot, and none leaves q = 2 while another turns up at q = -2.
void DrawTurningCarousel() {
  const float spin = CarouselSpin();
  const int32_t n = static_cast<int32_t>(heldItems.size());
  if (spin > 0 && n > 0)
    DrawHeldItem(((InventoryScreenState.carouselTurn % n) + n) % n, 0, spin - 1.0f);
  DrawHeldItemCarousel(spin);
  if (n > 0)
    DrawHeldItemName(((InventoryScreenState.carouselTurn + (spin < 0.5f ? 3 : 2)) % n + n) % n);
}

}  // namespace

void DrawItemList(Inventory& list, float x, float bottom, float width, float h, float rowH,
                  ListSide side, Inventory* other) {
  const ScrollButtons scroll = ScrollButtonsOf(side);
  const Button& up = scroll.up.button;
  const Button& down = scroll.down.button;
  // 1. Background band.
  if (list.isChest) {
    DrawLine(I(x), I(bottom + 10 - (h + 10) / 2), I(x + width - 10), I(bottom + 10 - (h + 10) / 2),
             I(h + 10), kListShade);
  } else {
    DrawLine(I(x), I(bottom - h / 2), I(x + width - 10), I(bottom - h / 2), I(h), kListShade);
  }
  // 2. Scroll-bar track.
  DrawScrollTrack(up, down, list.isChest);
  // 3. Layout.
  const float firstRowBottom = bottom - h + rowH;
  if (list.layoutDirty) {
    list.visibleRows = rowH > 0 ? I(h / rowH) : 0;
    list.maxScrollRow = static_cast<int32_t>(list.slots.size()) - list.visibleRows;
    list.layoutDirty = false;
  }
  // 4. Scrolling.
  const int32_t rows = Scroll(list, h, scroll);
  // 5. Rows.
  for (int32_t k = 0; k < rows; ++k) {
    DrawRow(list, list.scrollRow + k, x, width, rowH, firstRowBottom + static_cast<float>(k) * rowH,
            other);
  }
  // 6. Arrows.
  DrawScreenButton(scroll.up);
  DrawScreenButton(scroll.down);
  // 7. The chest beside the player's list.
  if (!list.isChest && other) {
    other->isChest = true;
    DrawItemList(*other, x + width + 40, bottom - 60, width, h - 60, rowH, ListSide::Chest, &list);
    if (other->offersStoreAll) {
      listClick = {.list = &list, .other = other};
      ClickScreenButton(buttons[kStoreAll]);
    }
  }
  // 8. The chest's footer.
  if (list.isChest) DrawChestFooter(list, x, down, other);
}

namespace {
// The front slot's point in the camera's frame: (-50, 0, 3) turned 1 radian about Y.
const Vec3 kFrontSlot{-50.0f * std::cos(1.0f) + 3.0f * std::sin(1.0f), 0.0f,
                      50.0f * std::sin(1.0f) + 3.0f * std::cos(1.0f)};
}  // namespace

float CarouselScale() {
  if (screenWidth <= 0 || screenHeight <= 0) return 1.0f;
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  // Wider than 16:9 the perspective stretches what stands at the left edge: smaller again.
  const float wide = std::sqrt(std::min(1.0f, (16.0f / 9.0f) / (w / h)));
  return std::min(1.0f, kCarouselLayoutHeight / h) * wide;
}

Vec3 PlaceCarouselPoint(const Vec3& slot) {
  if (screenWidth <= 0 || screenHeight <= 0) return slot;
  // Where a point at the front slot's depth shows kCarouselFrontX pixels from the left edge, a
  // little further right on a wider screen, whose perspective stretches the models leftwards.
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  const float x = kCarouselFrontX + kCarouselFrontXPerAspect * std::max(0.0f, w / h - 4.0f / 3.0f);
  const float frontX = kFrontSlot.z * std::tan(maths::kPi / 8.0f) * (2.0f * x - w) / h;
  const Vec3 front{frontX, kFrontSlot.y, kFrontSlot.z};
  return front + CarouselScale() * (slot - kFrontSlot);
}

void DrawHeldItemCarousel(float spin) {
  const int32_t n = static_cast<int32_t>(heldItems.size());
  if (n == 0) return;
  auto entry = [&](int32_t k) { return (((InventoryScreenState.carouselTurn + k) % n) + n) % n; };
  DrawHeldItem(entry(1), 0, spin);
  DrawHeldItem(entry(2), 1, spin);
  DrawHeldItem(entry(3), 2, spin);
  if (spin < 0)
    DrawHeldItem(entry(0), 255, spin);
  else
    DrawHeldItem(entry(4), 3, spin);
}

void DrawHeldItem(int32_t entry, uint8_t position, float spin) {
  if (!graphicsDevice || entry < 0 || static_cast<size_t>(entry) >= heldItems.size()) return;
  const HeldItemEntry& held = heldItems[static_cast<size_t>(entry)];
  if (!held.item) return;

  const float q = static_cast<float>(position) + spin - 2.0f;
  Matrix viewInverse = MatrixIdentity();
  float determinant = 0;
  MatrixInverse(&viewInverse, &determinant, Camera.viewMatrix);
  const Vec3 slot =
      Vec3TransformCoord(Vec3{-50.0f, 0.0f, 3.0f},
                         MatrixRotationX(q * (-2.0f * maths::kPi / 5.0f)) * MatrixRotationY(1.0f));
  const Vec3 point = Vec3TransformCoord(PlaceCarouselPoint(slot), viewInverse);
  // The model turns with the camera and stands at its slot's point. The slot's point already
  // holds the camera's position, so the camera's turn is taken without its translation: with it,
  // the model would stand that far again from its slot and leave the screen as the player walks.
  Matrix cameraTurn = viewInverse;
  cameraTurn(3, 0) = cameraTurn(3, 1) = cameraTurn(3, 2) = 0;
  const float b = (q * q + 0.02f) / (q * q + 0.01f);
  const float s = CarouselScale() * b / 4.0f;
  const Matrix world = MatrixScaling(s, s, s) * MatrixRotationX(-maths::kPi / 8.0f) *
                       MatrixRotationZ(-0.224399f) * cameraTurn *
                       MatrixTranslation(point.x, point.y, point.z);

  const Vec3 direction = sunLight.direction;
  const ColorF diffuse = sunLight.diffuse;
  sunLight.direction = point;
  sunLight.diffuse = ColorF{b, b, b, 1.0f};
  graphicsDevice->SetLight(0, sunLight);
  graphicsDevice->SetTexture(nullptr);
  graphicsDevice->ClearDepth(1.0f);

  if (held.drawAsWeapon) {
    if (held.item->weapon && !held.item->weapon->parts.empty())
      DrawWeapon(*held.item->weapon, false, false, Vec3{0, 0, 0}, world);
  } else if (toolMesh) {
    graphicsDevice->SetTransform(TransformKind::World, world);
    toolMesh->DrawSubset(held.item->modelSubset);
  }

  sunLight.direction = direction;
  sunLight.diffuse = diffuse;
  graphicsDevice->SetLight(0, sunLight);
}

std::span<ScreenButton> InventoryScreenButtons() {
  return buttons;
}

void InitInventoryScreenButtons() {
  for (ScreenButton& b : buttons) MakeButton(b);
}

void DrawInventoryOverlay() {
  const float w = static_cast<float>(screenWidth);
  const float w2 = static_cast<float>(screenWidth / 2);
  const float h2 = static_cast<float>(screenHeight / 2);

  // 1. Tabs.
  ClickMenuTab(MenuTab::Workshop);
  ClickMenuTab(MenuTab::Inventory);

  // 2. The page.
  switch (GameState.menuPage) {
    case PageHeldItems:
      DrawTexturedQuad(-10, h2 + 140, 140, 280, ContentTexture("bg_circle.png"));
      TurnCarousel();
      DrawTurningCarousel();
      break;
    case PageInventory:
      DrawItemList(PlayerItems.PlayerInventory, w2 - 360, 700, 340, 500, 20, ListSide::Player,
                   nullptr);
      break;
    case PageChest:
      if (InventoryScreenState.openChest)
        DrawItemList(PlayerItems.PlayerInventory, w2 - 360, 700, 340, 500, 20, ListSide::Player,
                     &InventoryScreenState.openChest->contents);
      break;
    default:
      break;
  }

  // 3. Menu bar.
  DrawMenuBar();

  // 4. Money.
  DrawLine(I(w - 135), 41, I(w + 10), 41, 18, kRowShade);
  DrawTexturedQuad(w - 150, 51, 30, 30, ContentTexture("coin.png"));
  DrawText(fontLarge, Format("%i", PlayerItems.money), I(w - 120), 32, I(w - 120), 32,
           kTextLeft | kTextTop, kWhite);

  // Escape and the tabs have changed the page by now, whether before this frame or in it.
  CloseChestIfLeft();
}

void OpenChest(Chest& chest) {
  // The menu lives in the firing phase: from the workshop the chest opens there as Escape would.
  if (GameState.gamePhase == PhaseWorkshop) EnterPhase(PhaseFiring);
  // The menu and the pause menu are never open together: a chest opened over the pause menu
  // closes it, so no click on the chest reaches the buttons hidden under it.
  GameState.pauseOpen = false;
  InventoryScreenState.openChest = &chest;
  GameState.menuOpen = true;
  // Neither tab is the current one on the chest page.
  OpenMenuPage(PageChest);
  SetCursorFree(true);
  PlaySound(chestOpenSound);
}

void ResetInventoryScreen() {
  InventoryScreenState = {};
}
