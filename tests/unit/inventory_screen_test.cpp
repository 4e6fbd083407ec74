#include "screens/inventory_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/setup.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "model/item.h"
#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "screen_calls.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "ui/button.h"

namespace {

using Kind = RecordedCall::Kind;

// On the 1024 x 768 screen (W/2 = 512) the player list spans x 152..492 with rows whose bottom
// edges are at 220 + 20 k; its arrows and slider stand at x 473..492. The chest list beside it
// starts at x 532, its rows at the same heights.
constexpr int kPlayerRowX = 300;
constexpr int kChestRowX = 700;
int RowBottom(int k) {
  return 220 + 20 * k;
}

struct Quad {
  float left, top, right, bottom;
  bool operator==(const Quad&) const = default;
};

void PrintTo(const Quad& q, std::ostream* os) {
  *os << "(" << q.left << ", " << q.top << ")-(" << q.right << ", " << q.bottom << ")";
}

// The screen quads drawn with one texture of the content set-up, in order.
std::vector<Quad> QuadsOf(const RecordingDevice& device, const char* file) {
  std::vector<Quad> out;
  Texture* texture = ContentTexture(file);
  for (const RecordedCall* c : device.Find(Kind::DrawPrimitives)) {
    if (c->object != texture || !(c->value & kFvfTex1)) continue;
    std::vector<QuadVertex> v = QuadVertices(*c);
    if (v.size() == 4) out.push_back({v[0].x, v[0].y, v[2].x, v[2].y});
  }
  return out;
}

std::vector<const RecordedCall*> TextsOf(const RecordingDevice& device, const Font* font) {
  std::vector<const RecordedCall*> out;
  for (const RecordedCall* c : device.Find(Kind::DrawText))
    if (c->object == font) out.push_back(c);
  return out;
}

// The row names as drawn last: a name with an outline is first drawn at the eight pixels round
// its place in the outline's colour; those copies are left out.
std::vector<const RecordedCall*> NamesOf(const RecordingDevice& device, const Font* font,
                                         int* outlineCopies = nullptr) {
  std::vector<const RecordedCall*> all = TextsOf(device, font), out;
  for (size_t k = 0; k < all.size(); ++k) {
    if (k + 1 < all.size() && all[k + 1]->text == all[k]->text) {
      if (outlineCopies) ++*outlineCopies;
      continue;
    }
    out.push_back(all[k]);
  }
  return out;
}

// The tooltips drawn at the cursor (x, y): their texts, centred in the 20 pixels above it.
std::vector<std::string> TooltipsAt(const RecordingDevice& device, int x, int y) {
  std::vector<std::string> out;
  for (const RecordedCall* c : device.Find(Kind::DrawText))
    if (c->value == (kTextCenter | kTextVCenter | kTextNoClip) && c->rect.left == x &&
        c->rect.top == y - 20 && c->rect.bottom == y)
      out.push_back(c->text);
  return out;
}

// Which of the looks file_1.png ... file_N.png was drawn, when exactly one quad of them was; 0
// otherwise.
int LookDrawn(const RecordingDevice& device, const std::string& file, int looks) {
  int drawn = 0;
  size_t quads = 0;
  for (int n = 1; n <= looks; ++n) {
    const size_t k = QuadsOf(device, (file + "_" + std::to_string(n) + ".png").c_str()).size();
    if (k > 0) drawn = n;
    quads += k;
  }
  return quads == 1 ? drawn : 0;
}

bool Drew(const RecordingDevice& device, const std::string& text) {
  std::vector<std::string> texts = device.Texts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Every entry of partSlotIndices names a slot of the player inventory holding a weapon part, and
// every such slot is named exactly once.
void ExpectPartSlotsConsistent() {
  std::vector<int32_t> partSlots;
  for (int32_t i = 0; i < static_cast<int32_t>(PlayerItems.PlayerInventory.slots.size()); ++i) {
    const Item& slot = PlayerItems.PlayerInventory.slots[static_cast<size_t>(i)];
    if (!slot.isFree && slot.kind == KindPart) partSlots.push_back(i);
  }
  std::vector<int32_t> named = PlayerItems.partSlotIndices;
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, partSlots);
}

Inventory MakeInventory(size_t slots) {
  Inventory inventory;
  Item free = EmptyItem;
  free.isFree = true;
  inventory.slots.assign(slots, free);
  inventory.dragIdle = true;
  inventory.layoutDirty = true;
  return inventory;
}

Item Plain(const std::string& name, uint8_t rarity = 0) {
  return MakeItem({.name = name, .rarity = rarity});
}

// The game started with its content and the inventory menu open on the inventory page; the
// overlay's frames are then run one at a time with the input chosen by the test.
class InventoryScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.Pass());  // firing set-up
    GameState.menuOpen = true;
    GameState.menuPage = PageInventory;
    FrameStep = 0.0016f;
  }
  // One overlay frame with the cursor at (x, y), the left button and Shift as given.
  void Frame(int x, int y, ButtonState left = ButtonUp, bool shift = false, int wheel = 0) {
    FrameInput.cursorX = x;
    FrameInput.cursorY = y;
    FrameInput.leftButton = left;
    FrameInput.shiftDown = shift;
    FrameInput.mouseWheel = wheel;
    rec().ClearCalls();
    DrawInventoryOverlay();
  }
  void Away() { Frame(1000, 700); }
  void Click(int x, int y, bool shift = false) { Frame(x, y, ButtonPressed, shift); }
  void DrawList(Inventory& inventory) {
    FrameInput = FrameInputData{};
    FrameInput.cursorX = 1000;
    FrameInput.cursorY = 760;
    rec().ClearCalls();
    DrawItemList(inventory, 152, 700, 340, 500, 20, ListSide::Player, nullptr);
  }
  RecordingDevice& rec() { return *game.device(); }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const RecordedCall* c : NamesOf(rec(), fontLarge))
      if (c->rect.left == 155) out.push_back(c->text);
    return out;
  }
  float SliderY() {
    std::vector<Quad> a = QuadsOf(rec(), "slider_1.png"), b = QuadsOf(rec(), "slider_2.png");
    a.insert(a.end(), b.begin(), b.end());
    EXPECT_EQ(a.size(), 1u);
    return a.empty() ? -1 : a[0].bottom;
  }

  ScriptedGame game{kTestSettings, true};
};

TEST_F(InventoryScreen, FourteenItemsInFiftySlotsScrollAndTheSliderFollowsTheRow) {
  Away();
  EXPECT_EQ(PlayerItems.PlayerInventory.visibleRows, 25);
  EXPECT_EQ(PlayerItems.PlayerInventory.maxScrollRow, 25);
  std::vector<std::string> names = Names();
  ASSERT_EQ(names.size(), 14u);  // 25 rows: the 14 items and 11 empty rows
  EXPECT_EQ(names[0], "Wrenchy(TM) 5001");
  EXPECT_EQ(names[13], "Flamethrower barrel");
  EXPECT_TRUE(GameButton("playerUpArrow").enabled);
  EXPECT_TRUE(GameButton("playerDownArrow").enabled);
  ASSERT_EQ(QuadsOf(rec(), "arrowup_1.png").size(), 1u);
  EXPECT_EQ(QuadsOf(rec(), "arrowup_1.png")[0].bottom, 222);

  // The slider's bottom edge: 431 / 25 pixels per row from 247.
  struct Case {
    int32_t row, shownRow;
    float sliderY;
    size_t names;
  } cases[] = {
      {0, 0, 247, 14},  {1, 1, 264.24f, 13}, {13, 13, 471.12f, 1},
      {25, 25, 678, 0}, {40, 25, 678, 0},    {-3, 0, 247, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    PlayerItems.PlayerInventory.scrollRow = c.row;
    Away();
    EXPECT_EQ(PlayerItems.PlayerInventory.scrollRow, c.shownRow);
    EXPECT_NEAR(SliderY(), c.sliderY, 0.01);
    EXPECT_EQ(Names().size(), c.names);
  }

  // The arrows move one row a click, within the range.
  PlayerItems.PlayerInventory.scrollRow = 0;
  Click(480, 690);
  EXPECT_EQ(PlayerItems.PlayerInventory.scrollRow, 1);
  EXPECT_EQ(Names()[0], "Pickaxe");
  Click(480, 210);
  Click(480, 210);
  EXPECT_EQ(PlayerItems.PlayerInventory.scrollRow, 0);
  // The arrow under a held button shows its pressed look.
  Frame(480, 210, ButtonHeld);
  EXPECT_EQ(QuadsOf(rec(), "arrowup_4.png").size(), 1u);
}

TEST_F(InventoryScreen, TheSliderStopsAtBothEndsOfItsTrackAndIsRegrabbedWithoutAJump) {
  Away();
  ASSERT_NEAR(SliderY(), 247, 0.01);
  Frame(480, 240, ButtonPressed);  // 7 pixels above the slider's bottom edge
  EXPECT_FALSE(PlayerItems.PlayerInventory.dragIdle);
  EXPECT_FLOAT_EQ(PlayerItems.PlayerInventory.dragOffset, 7);
  EXPECT_NEAR(SliderY(), 247, 0.01);

  struct Step {
    int x, y;
    float sliderY;
    int32_t row;
  } steps[] = {
      {480, 100, 247, 0},    // above the track
      {480, 900, 678, 25},   // below it
      {700, 400, 407, 9},    // off the slider sideways: still dragging; 25 / 431 x 160 = 9.28
      {480, 1000, 678, 25},  // below again
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    Frame(s.x, s.y, ButtonHeld);
    EXPECT_NEAR(SliderY(), s.sliderY, 0.01);
    EXPECT_EQ(PlayerItems.PlayerInventory.scrollRow, s.row);
  }

  // Let go in the middle: the slider settles on its row, and a new press anywhere on it keeps it
  // there.
  Frame(480, 400, ButtonHeld);
  Frame(480, 400, ButtonUp);
  EXPECT_TRUE(PlayerItems.PlayerInventory.dragIdle);
  const float settled = 431.0f / 25.0f * 9.0f + 247.0f;
  EXPECT_NEAR(SliderY(), settled, 0.01);
  Frame(480, 390, ButtonPressed);
  EXPECT_NEAR(SliderY(), settled, 0.01);
  Frame(480, 395, ButtonHeld);  // the slider follows the cursor from where it was grabbed
  EXPECT_NEAR(SliderY(), settled + 5, 0.01);
}

TEST_F(InventoryScreen, ListsThatFitShowEverySlotWithBothArrowsDisabledAndNoSlider) {
  struct Case {
    size_t slots;
    bool scrolls;
  } cases[] = {{10, false}, {25, false}, {26, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    Inventory list = MakeInventory(c.slots);
    for (size_t i = 0; i < c.slots; ++i) AddItem(list, Plain("Item " + std::to_string(i)), 1);
    list.scrollRow = 4;
    DrawList(list);
    EXPECT_EQ(GameButton("playerUpArrow").enabled, c.scrolls);
    EXPECT_EQ(GameButton("playerDownArrow").enabled, c.scrolls);
    const size_t sliders =
        QuadsOf(rec(), "slider_1.png").size() + QuadsOf(rec(), "slider_2.png").size();
    if (c.scrolls) {
      // One row to scroll: row 4 is taken back to 1, and 25 of the 26 items show.
      EXPECT_EQ(sliders, 1u);
      EXPECT_EQ(list.scrollRow, 1);
      EXPECT_EQ(Names().size(), 25u);
      continue;
    }
    EXPECT_EQ(list.scrollRow, 0);
    EXPECT_EQ(sliders, 0u);
    EXPECT_EQ(Names().size(), c.slots);
    EXPECT_EQ(Names().back(), "Item " + std::to_string(c.slots - 1));
    EXPECT_EQ(QuadsOf(rec(), "arrowup_2.png").size(), 1u);
    EXPECT_EQ(QuadsOf(rec(), "arrowdown_2.png").size(), 1u);
  }
}

TEST_F(InventoryScreen, RowsShowTheRarityColourAndTheCountText) {
  struct Case {
    const char* name;
    int32_t count;
    uint8_t rarity;
    uint32_t colour;
    const char* countText;  // null: none
  } cases[] = {
      {"One", 1, 0, 0xFF868686u, nullptr},      {"Twelve", 12, 7, 0xFF000FE6u, "12x"},
      {"Zero", 0, 2, 0xFF00DD11u, "unlimited"}, {"Endless", -1, 5, 0xFFFF0044u, "unlimited"},
      {"Two", 2, 3, 0xFFFFFF00u, "2x"},
  };
  Inventory list = MakeInventory(10);
  for (const Case& c : cases) AddItem(list, Plain(c.name, c.rarity), c.count);
  DrawList(list);
  int outlineCopies = 0;
  std::vector<const RecordedCall*> names = NamesOf(rec(), fontLarge, &outlineCopies);
  std::vector<const RecordedCall*> counts = TextsOf(rec(), fontMedium);
  ASSERT_EQ(names.size(), std::size(cases));
  // Only the blue of class 7, 1.3 : 1 on its bands over the sky, gets its outline.
  EXPECT_EQ(outlineCopies, 8);
  ASSERT_EQ(counts.size(), 4u);
  size_t nextCount = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    const int bottom = RowBottom(static_cast<int>(k));
    EXPECT_EQ(names[k]->text, c.name);
    EXPECT_EQ(names[k]->count, c.colour);
    EXPECT_EQ(names[k]->rect.left, 155);
    EXPECT_EQ(names[k]->rect.top, bottom - 20);
    EXPECT_EQ(names[k]->rect.bottom, bottom + 1);
    EXPECT_EQ(names[k]->value, kTextLeft | kTextVCenter | kTextNoClip);
    if (!c.countText) continue;
    const RecordedCall* count = counts[nextCount++];
    EXPECT_EQ(count->text, c.countText);
    EXPECT_EQ(count->count, 0xFFDDDDDDu);
    EXPECT_EQ(count->rect.left, 352);
    EXPECT_EQ(count->rect.top, bottom - 20);
  }
  // Each row has its band: x 154..470, centred on the row, 18 wide, black at 68/255.
  std::vector<Segment> lines = Segments(rec());
  ASSERT_EQ(lines.size(), 1u + std::size(cases));
  EXPECT_EQ(lines[0], (Segment{152, 450, 482, 450, 500, 0x70000000u}));  // the list's shade
  EXPECT_EQ(lines[1], (Segment{154, 210, 470, 210, 18, 0x44000000u}));
}

TEST_F(InventoryScreen, LongNamesAreCutForDisplayOnly) {
  // Cut by the shared 64-byte buffer first, then to the name column's 195 pixels (18 characters
  // of the recording font with "…").
  for (const std::string& name : {std::string(300, 'x'), std::string(20, 'x')}) {
    Inventory list = MakeInventory(2);
    AddItem(list, Plain(name), 1);
    DrawList(list);
    ASSERT_EQ(Names().size(), 1u);
    EXPECT_EQ(Names()[0], std::string(18, 'x') + "\x85");
    EXPECT_EQ(list.slots[0].name, name);
  }
  // The chest's title is cut before its counts, all within the footer's 330 pixels (8 a
  // character: 34 of the title, "…" and ": 3/30").
  testChest.contents.title = std::string(500, 'T');
  OpenChest(testChest);
  Away();
  EXPECT_TRUE(Drew(rec(), std::string(34, 'T') + "\x85: 3/30"));
}

// A line feed, a tab or any other control byte in a name is drawn as the placeholder sign: the
// item keeps one row, and no drawn text of the frame holds a control byte.
TEST_F(InventoryScreen, ControlBytesInANameAreDrawnAsPlaceholders) {
  Inventory list = MakeInventory(2);
  AddItem(list, Plain(std::string("line1\nline2\t\r\x7f", 14)), 1);
  DrawList(list);
  ASSERT_EQ(Names().size(), 1u);
  EXPECT_EQ(Names()[0], "line1\xA4line2\xA4\xA4\xA4");
  for (const std::string& text : rec().Texts())
    for (char c : text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << text;
}

TEST_F(InventoryScreen, AClickSelectsTheRowInBothListsAndItsAbandonButtonAbandons) {
  AddItem(PlayerItems.PlayerInventory, PickaxeItem, 2);  // three pickaxes in slot 1
  OpenChest(testChest);
  testChest.contents.slots[1].selected = true;
  Click(kPlayerRowX, RowBottom(2) - 10);
  for (size_t i = 0; i < PlayerItems.PlayerInventory.slots.size(); ++i)
    EXPECT_EQ(PlayerItems.PlayerInventory.slots[i].selected, i == 2) << i;
  for (const Item& slot : testChest.contents.slots) EXPECT_FALSE(slot.selected);
  // The selection outline: 319 wide, from one pixel above the row's bottom edge.
  Away();
  std::vector<Segment> lines = Segments(rec());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{152, 259, 471, 259, 1, 0xFFBBBBBBu}),
            lines.end());

  // A row's bottom edge belongs to the row below it.
  Click(kPlayerRowX, RowBottom(0));
  EXPECT_TRUE(PlayerItems.PlayerInventory.slots[1].selected);
  EXPECT_FALSE(PlayerItems.PlayerInventory.slots[0].selected);

  // A click on a chest row moves the selection there.
  Click(kChestRowX, RowBottom(0) - 5);
  EXPECT_TRUE(testChest.contents.slots[0].selected);
  EXPECT_FALSE(PlayerItems.PlayerInventory.slots[2].selected);

  // The abandon button of the pickaxe row: the same click selects the row and abandons one.
  Click(450, RowBottom(1) - 5);
  EXPECT_EQ(PlayerItems.PlayerInventory.slots[1].name, "Pickaxe");
  EXPECT_EQ(PlayerItems.PlayerInventory.slots[1].count, 2);
  EXPECT_TRUE(PlayerItems.PlayerInventory.slots[1].selected);
  EXPECT_FALSE(testChest.contents.slots[0].selected);
  // With Shift the whole stack goes; an unlimited weapon part goes whole with a single click.
  Click(450, RowBottom(1) - 5, true);
  EXPECT_EQ(PlayerItems.PlayerInventory.slots[1].name, "Test Weapon");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 13);
  Click(450, RowBottom(3) - 5);
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 12);
  EXPECT_EQ(PlayerItems.PlayerInventory.slots[3].name, "Rifle kick");
  ExpectPartSlotsConsistent();
  EXPECT_EQ(PlayerItems.partSlotIndices.size(), 10u);
}

TEST_F(InventoryScreen, ShiftTurnsStoreIntoStoreAllAndMovesTheWholeStack) {
  struct Case {
    bool shift;
    const char* storeTip;
    const char* abandonTip;
    int32_t inChest, leftWithPlayer;
  } cases[] = {{false, "Store", "Abandon", 1, 2}, {true, "Store All", "Abandon All", 3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storeTip);
    SetUpTestChest();
    AddItem(PlayerItems.PlayerInventory, PickaxeItem,
            3 - PlayerItems.PlayerInventory.slots[1].count);
    OpenChest(testChest);
    Frame(430, RowBottom(1) - 5, ButtonUp, c.shift);  // over the pickaxe's store button
    EXPECT_TRUE(Drew(rec(), c.storeTip));
    Frame(450, RowBottom(1) - 5, ButtonUp, c.shift);  // over its abandon button
    EXPECT_TRUE(Drew(rec(), c.abandonTip));
    Click(430, RowBottom(1) - 5, c.shift);
    EXPECT_EQ(testChest.contents.slots[3].name, "Pickaxe");
    EXPECT_EQ(testChest.contents.slots[3].count, c.inChest);
    EXPECT_EQ(PlayerItems.PlayerInventory.slots[1].name,
              c.leftWithPlayer ? "Pickaxe" : "Test Weapon");
    if (c.leftWithPlayer) {
      EXPECT_EQ(PlayerItems.PlayerInventory.slots[1].count, c.leftWithPlayer);
    }
  }
}

TEST_F(InventoryScreen, ArrowsAndTheSliderShowTheirHoveredAndPressedLooks) {
  // The player's arrows cover x 473..492, y 200..222 and 678..700; the slider at row 0 covers
  // y 222..247. Arrows: 3 hovered, 4 hovered with the button down, 1 otherwise; the slider: 2
  // hovered, else 1.
  struct Case {
    const char* what;
    int x, y;
    ButtonState left;
    int up, down, slider;
  } cases[] = {
      {"nothing hovered", 1000, 700, ButtonUp, 1, 1, 1},
      {"the up arrow hovered", 480, 210, ButtonUp, 3, 1, 1},
      {"the down arrow hovered", 480, 690, ButtonUp, 1, 3, 1},
      {"the up arrow held down", 480, 210, ButtonHeld, 4, 1, 1},
      {"the slider hovered", 480, 240, ButtonUp, 1, 1, 2},
      {"the slider grabbed", 480, 240, ButtonPressed, 1, 1, 2},
      {"the slider dragged with the cursor beside it", 700, 400, ButtonHeld, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frame(c.x, c.y, c.left);
    EXPECT_EQ(LookDrawn(rec(), "arrowup", 4), c.up);
    EXPECT_EQ(LookDrawn(rec(), "arrowdown", 4), c.down);
    EXPECT_EQ(LookDrawn(rec(), "slider", 2), c.slider);
  }
  Away();
}

TEST_F(InventoryScreen, TheChestViewDrawsItsTracksFooterAndTitleInPlace) {
  // Player list: x 152, arrows at x 473 with the up arrow at y 222 and the down arrow at 700.
  // Chest list: x 532, bottom 640, height 440, arrows at x 853 (up 222, down 640 = d). Track
  // pieces 19 wide: the bottom cap from the down arrow's y 35 up; the middle from down y - 30 up
  // by (down y - up y - 40); the top cap from up y + 13 up by 35. Footer 340 wide at d + 60
  // (5 high), d + 56 (50 high) and d + 7 (7 high); Loot All and Store All 30 x 30 at d + 52.
  OpenChest(testChest);
  Away();
  struct Case {
    const char* file;
    std::vector<Quad> quads;
  } cases[] = {
      {"scroll_down.png", {{473, 665, 492, 700}}},
      {"scroll_down2.png", {{853, 605, 872, 640}}},
      {"scroll_middle.png", {{473, 232, 492, 670}, {853, 232, 872, 610}}},
      {"scroll_up.png", {{473, 200, 492, 235}, {853, 200, 872, 235}}},
      {"invmenu_down.png", {{532, 695, 872, 700}}},
      {"invmenu_middle.png", {{532, 646, 872, 696}}},
      {"invmenu_up.png", {{532, 640, 872, 647}}},
      {"loot_1.png", {{540, 662, 570, 692}}},   // Loot All (no row is hovered)
      {"store_1.png", {{575, 662, 605, 692}}},  // Store All
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(QuadsOf(rec(), c.file), c.quads);
  }
  // The chest's shade reaches 10 below its bottom: one line 450 wide centred on y 425.
  std::vector<Segment> lines = Segments(rec());
  EXPECT_NE(std::find(lines.begin(), lines.end(), Segment{532, 425, 862, 425, 450, 0x70000000u}),
            lines.end());

  // The title, top-left at (x + 5, d + 5) in the medium font.
  const RecordedCall* title = nullptr;
  for (const RecordedCall* c : rec().Find(Kind::DrawText))
    if (c->text == "Chest: 3/30") title = c;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->object, fontMedium);
  EXPECT_EQ(title->rect.left, 537);
  EXPECT_EQ(title->rect.top, 645);
  EXPECT_EQ(title->value, kTextLeft | kTextTop | kTextNoClip);
  EXPECT_EQ(title->count, 0xFFFFFFFFu);
}

TEST_F(InventoryScreen, ShiftTurnsLootIntoLootAllOnTheRowsButNotTheFooterTooltips) {
  // The chest's first row (Scrap metal) spans y 200..220 with its Loot button at x 822..842;
  // Loot All and Store All cover x 540..570 and 575..605, y 662..692. Store All learns it is
  // hovered from its click test, which comes after the footer is drawn, so each case runs two
  // frames.
  struct Case {
    int x, y;
    bool shift;
    const char* tip;
  } cases[] = {
      {830, 215, false, "Loot"},    {830, 215, true, "Loot All"},   {555, 680, false, "Loot All"},
      {555, 680, true, "Loot All"}, {590, 680, false, "Store All"}, {590, 680, true, "Store All"},
  };
  OpenChest(testChest);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tip) + (c.shift ? " with Shift" : ""));
    Frame(c.x, c.y, ButtonUp, c.shift);
    Frame(c.x, c.y, ButtonUp, c.shift);
    EXPECT_EQ(TooltipsAt(rec(), c.x, c.y), std::vector<std::string>{c.tip});
  }
}

TEST_F(InventoryScreen, TheChestPageWithoutAChestDrawsOnlyTheMenuBarAndTheMoney) {
  PlayerItems.money = 1234;
  GameState.menuPage = PageChest;
  ASSERT_EQ(InventoryScreenState.openChest, nullptr);
  Away();
  std::vector<const void*> textures;
  for (const RecordedCall* c : rec().Find(Kind::DrawPrimitives)) textures.push_back(c->object);
  EXPECT_EQ(textures,
            (std::vector<const void*>{ContentTexture("bg_flip.png"), ContentTexture("hammer.png"),
                                      ContentTexture("backpack.png"), ContentTexture("coin.png")}));
  EXPECT_EQ(Segments(rec()), (std::vector<Segment>{{889, 41, 1034, 41, 18, 0x44000000u}}));
  std::vector<const RecordedCall*> texts = rec().Find(Kind::DrawText);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->text, "1234");
  EXPECT_EQ(texts[0]->object, fontLarge);
  EXPECT_EQ(texts[0]->count, 0xFFFFFFFFu);
  EXPECT_EQ(texts[0]->rect.left, 904);
  EXPECT_EQ(texts[0]->rect.top, 32);
  EXPECT_EQ(texts[0]->value & kTextNoClip, kTextNoClip);
  EXPECT_EQ(QuadsOf(rec(), "coin.png")[0].left, 874);
  EXPECT_EQ(QuadsOf(rec(), "coin.png")[0].bottom, 51);
}

TEST_F(InventoryScreen, TheTabsSwitchToTheListAndToTheWorkshop) {
  GameState.menuPage = PageHeldItems;
  Click(560, 70);  // the backpack
  EXPECT_EQ(GameState.menuPage, PageInventory);
  EXPECT_FALSE(GameButton("inventoryTabButton").enabled);
  EXPECT_TRUE(GameButton("workshopTabButton").enabled);
  EXPECT_TRUE(GameState.menuOpen);
  EXPECT_FALSE(QuadsOf(rec(), "slider_1.png").empty());  // the list is drawn in the same frame
  EXPECT_EQ(QuadsOf(rec(), "backpack2.png").size(), 1u);

  GameState.phaseChanged = false;
  Click(450, 70);  // the hammer
  EXPECT_FALSE(GameState.menuOpen);
  EXPECT_EQ(GameState.gamePhase, PhaseWorkshop);
  EXPECT_TRUE(GameState.phaseChanged);
  EXPECT_FALSE(GameButton("workshopTabButton").enabled);
  EXPECT_TRUE(GameButton("inventoryTabButton").enabled);
}

// --- the held-item carousel ---

// Which entry each carousel draw showed: "wrench", "pickaxe" or "weapon" (its parts).
std::vector<std::string> CarouselOrder(const RecordingDevice& device) {
  std::vector<std::string> out;
  for (const RecordedCall* c : device.Find(Kind::DrawSubset)) {
    if (c->object == toolMesh) {
      out.push_back(c->index == 0 ? "wrench" : c->index == 1 ? "pickaxe" : "?");
    } else if (c->object == weaponPartsMesh && (out.empty() || out.back() != "weapon")) {
      out.push_back("weapon");
    }
  }
  return out;
}

// One carousel model as drawn: its kind, the sun as it was lit by, the texture stage 0 and the
// world transform when its first subset was drawn. A model runs from its depth clear to the
// sun's restoring.
struct CarouselModel {
  std::string what;  // "wrench", "pickaxe" or "weapon"
  Light light;
  const void* texture = nullptr;
  Matrix world;
};

std::vector<CarouselModel> CarouselModels(const RecordingDevice& device) {
  std::vector<CarouselModel> out;
  Light light;
  const void* texture = nullptr;
  bool open = false;
  for (const RecordedCall& c : device.calls) {
    if (c.kind == Kind::SetTexture) texture = c.object;
    if (c.kind == Kind::SetLight) {
      if (c.index == 0) light = c.light;
      open = false;
    }
    if (c.kind == Kind::ClearDepth) {
      out.push_back({"", light, nullptr, MatrixIdentity()});
      open = true;
    }
    if (c.kind == Kind::DrawSubset && open && out.back().what.empty()) {
      if (c.object == toolMesh)
        out.back().what = c.index == 0 ? "wrench" : c.index == 1 ? "pickaxe" : "?";
      else
        out.back().what = c.object == weaponPartsMesh ? "weapon" : "?";
      out.back().texture = texture;
      out.back().world = c.matrix;
    }
  }
  return out;
}

// The slot point at wheel offset q (position + spin - 2) seen by a camera at the origin looking
// down +z: (-50, 0, 3) turned by q x (-72 degrees) about X, then by 1 radian about Y.
// A slot's point as the camera sees it: the game's point, placed with the carousel as a whole
// for the screen's shape (PlaceCarouselPoint).
Vec3 SlotPoint(double q) {
  const double a = q * -2.0 * 3.14159265358979 / 5.0;
  const double y = -3.0 * std::sin(a), z = 3.0 * std::cos(a);
  return PlaceCarouselPoint(Vec3{static_cast<float>(-50.0 * std::cos(1.0) + z * std::sin(1.0)),
                                 static_cast<float>(y),
                                 static_cast<float>(50.0 * std::sin(1.0) + z * std::cos(1.0))});
}

float Distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

float RowLength(const Matrix& m, int row) {
  return std::sqrt(m(row, 0) * m(row, 0) + m(row, 1) * m(row, 1) + m(row, 2) * m(row, 2));
}

TEST_F(InventoryScreen, TheCarouselShowsWrenchPickaxeWeaponWrenchAtRest) {
  GameState.menuPage = PageHeldItems;
  const Light sun = sunLight;
  Away();
  EXPECT_EQ(CarouselOrder(rec()),
            (std::vector<std::string>{"wrench", "pickaxe", "weapon", "wrench"}));
  EXPECT_EQ(rec().Find(Kind::ClearDepth).size(), 4u);
  EXPECT_EQ(QuadsOf(rec(), "bg_circle.png").size(), 1u);

  // Sizes: b / 4 with b = (q^2 + 0.02) / (q^2 + 0.01): 2 in front, 4.02 / 4.01 two slots away.
  std::vector<const RecordedCall*> tools;
  for (const RecordedCall* c : rec().Find(Kind::DrawSubset))
    if (c->object == toolMesh) tools.push_back(c);
  ASSERT_EQ(tools.size(), 3u);
  EXPECT_NEAR(RowLength(tools[0]->matrix, 0), 4.02 / 4.01 / 4, 1e-4);
  EXPECT_NEAR(RowLength(tools[2]->matrix, 1), 1.02 / 1.01 / 4, 1e-4);
  EXPECT_NEAR(RowLength(playerWeapon.world, 2), 0.5, 1e-4);

  // The sun lights each model from its slot with b as its diffuse colour, and is put back.
  std::vector<const RecordedCall*> lights = rec().Find(Kind::SetLight);
  ASSERT_EQ(lights.size(), 8u);
  EXPECT_FLOAT_EQ(lights[4]->light.diffuse.r, 2.0f);
  EXPECT_FLOAT_EQ(lights[5]->light.direction.x, sun.direction.x);
  EXPECT_FLOAT_EQ(sunLight.diffuse.r, sun.diffuse.r);
  EXPECT_FLOAT_EQ(sunLight.direction.y, sun.direction.y);
}

TEST_F(InventoryScreen, EachCarouselModelIsTurnedScaledAndLitFromItsSlot) {
  GameState.menuPage = PageHeldItems;
  Camera.viewMatrix = MatrixIdentity();
  const Light sun = sunLight;
  Away();
  std::vector<CarouselModel> models = CarouselModels(rec());
  ASSERT_EQ(models.size(), 4u);

  // The models' turn: Rx(-pi/8) then Rz(-0.224399) (row vectors), by hand:
  //   row 0 = (cos g, -sin g, 0), row 1 = (cos a sin g, cos a cos g, -sin a),
  //   row 2 = (sin a sin g, sin a cos g, cos a), with a = pi/8 and g = 0.224399.
  const double a = 3.14159265358979 / 8, g = 0.224399;
  const double turn[3][3] = {
      {std::cos(g), -std::sin(g), 0},
      {std::cos(a) * std::sin(g), std::cos(a) * std::cos(g), -std::sin(a)},
      {std::sin(a) * std::sin(g), std::sin(a) * std::cos(g), std::cos(a)},
  };
  struct Case {
    const char* what;
    double q;  // position + spin - 2
  } cases[] = {{"wrench", -2}, {"pickaxe", -1}, {"weapon", 0}, {"wrench", 1}};
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(k);
    const CarouselModel& m = models[k];
    EXPECT_EQ(m.what, c.what);
    const double b = (c.q * c.q + 0.02) / (c.q * c.q + 0.01);
    const Vec3 p = SlotPoint(c.q);
    // The sun shines along the slot point with b as its colour, on an empty texture stage.
    EXPECT_NEAR(m.light.direction.x, p.x, 1e-3);
    EXPECT_NEAR(m.light.direction.y, p.y, 1e-3);
    EXPECT_NEAR(m.light.direction.z, p.z, 1e-3);
    EXPECT_NEAR(m.light.diffuse.r, b, 1e-5);
    EXPECT_NEAR(m.light.diffuse.g, b, 1e-5);
    EXPECT_NEAR(m.light.diffuse.b, b, 1e-5);
    EXPECT_FLOAT_EQ(m.light.diffuse.a, 1.0f);
    EXPECT_EQ(m.light.specular.r, sun.specular.r);  // the rest of the sun is its own
    EXPECT_EQ(m.texture, nullptr);
    // The world: scaled by b / 4, turned, standing at the slot point.
    const Matrix& world = c.q == 0 ? playerWeapon.world : m.world;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col)
        EXPECT_NEAR(world(row, col), b / 4 * turn[row][col], 1e-5) << row << "," << col;
    EXPECT_NEAR(world(3, 0), p.x, 1e-3);
    EXPECT_NEAR(world(3, 1), p.y, 1e-3);
    EXPECT_NEAR(world(3, 2), p.z, 1e-3);
  }
}

TEST_F(InventoryScreen, AsTheCarouselTurnsNoModelJumpsAndModelsComeAndGoOnlyAtTheEmptyBackSlot) {
  // At rest the models stand at q = -2..1 and the wheel's fifth slot, q = 2 (the same point as
  // q = -3), is empty. Frame to frame every model must stay within a short step of one of its
  // kind, unless it comes or goes at that back slot; a model leaving q = 2 while another turns
  // up at q = -2, 3.5 units away, is a jump.
  GameState.menuPage = PageHeldItems;
  Camera.viewMatrix = MatrixIdentity();
  const Vec3 back = SlotPoint(2);
  constexpr float kStep = 1.5f;  // one frame's turn is at most a fifth of the 3.5 between slots
  auto follows = [&](const std::vector<CarouselModel>& from, const std::vector<CarouselModel>& to,
                     const char* how) {
    for (const CarouselModel& m : from) {
      if (Distance(m.light.direction, back) < kStep) continue;
      bool found = false;
      for (const CarouselModel& n : to)
        found =
            found || (n.what == m.what && Distance(n.light.direction, m.light.direction) < kStep);
      EXPECT_TRUE(found) << m.what << " " << how << " at (" << m.light.direction.x << ", "
                         << m.light.direction.y << ", " << m.light.direction.z << ")";
    }
  };
  // One notch, a second one while it turns (the turn passes a whole position moving), then one
  // back; each eased into rest.
  struct Step {
    int wheel, frames;
    bool turningAfter;
  } steps[] = {{120, 8, true}, {120, 80, false}, {-120, 80, false}};
  Away();
  std::vector<CarouselModel> last = CarouselModels(rec());
  int frame = 0;
  for (const Step& s : steps) {
    for (int i = 0; i < s.frames; ++i) {
      SCOPED_TRACE(frame++);
      Frame(1000, 700, ButtonUp, false, i == 0 ? s.wheel : 0);
      std::vector<CarouselModel> now = CarouselModels(rec());
      follows(last, now, "vanished");
      follows(now, last, "appeared");
      last = now;
    }
    EXPECT_EQ(InventoryScreenState.carousel.rotation !=
                  static_cast<float>(InventoryScreenState.carousel.target),
              s.turningAfter);
  }
  // At rest one position on, with its four models.
  EXPECT_EQ(InventoryScreenState.carousel.rotation, 1.0f);
  std::vector<std::string> order;
  for (const CarouselModel& m : last) order.push_back(m.what);
  EXPECT_EQ(order, (std::vector<std::string>{"weapon", "wrench", "pickaxe", "weapon"}));
}

TEST_F(InventoryScreen, TheCarouselKeepsItsPlaceOnTheScreenWhereverTheCameraStands) {
  GameState.menuPage = PageHeldItems;
  // The front slot's point (-50, 0, 3) turned by 1 radian about the vertical: x = -50 cos 1 +
  // 3 sin 1, z = 50 sin 1 + 3 cos 1, seen from the camera, as the carousel's placement puts it.
  const Vec3 front = PlaceCarouselPoint(Vec3{-24.4915f, 0.0f, 43.6945f});
  struct Case {
    Vec3 eye, target;
  } cases[] = {
      {{0, 2, -15}, {0, 2, 0}},
      {{120, 2, 300}, {135, 2, 300}},
      {{-40, 30, 7}, {-40, 2, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.eye.x);
    Camera.viewMatrix = MatrixLookAtLH(c.eye, c.target, Vec3{0, 1, 0});
    Away();
    const Matrix seen = playerWeapon.world * Camera.viewMatrix;
    EXPECT_NEAR(seen(3, 0), front.x, 1e-3);
    EXPECT_NEAR(seen(3, 1), front.y, 1e-3);
    EXPECT_NEAR(seen(3, 2), front.z, 1e-3);
  }
}

TEST_F(InventoryScreen, TheWheelTurnsTheCarouselByWholePositionsEasingIntoPlace) {
  GameState.menuPage = PageHeldItems;
  Frame(1000, 700, ButtonUp, false, 120);  // one notch
  float last = InventoryScreenState.carousel.rotation;
  EXPECT_GT(last, 0.0f);
  EXPECT_LT(last, 1.0f);
  int frames = 1;
  while (InventoryScreenState.carousel.rotation != 1.0f && frames < 200) {
    Away();
    EXPECT_GT(InventoryScreenState.carousel.rotation, last);
    last = InventoryScreenState.carousel.rotation;
    ++frames;
  }
  EXPECT_EQ(InventoryScreenState.carousel.rotation, 1.0f);
  EXPECT_LT(frames, 60);  // under a second at 16 ms a frame
  Away();
  // One turn on: the pickaxe in front, the weapon at both ends.
  EXPECT_EQ(CarouselOrder(rec()),
            (std::vector<std::string>{"weapon", "wrench", "pickaxe", "weapon"}));

  // Two notches back pass through the start to the entry before it; a part of a notch waits.
  Frame(1000, 700, ButtonUp, false, -240);
  Frame(1000, 700, ButtonUp, false, -60);
  for (int i = 0; i < 200 && InventoryScreenState.carousel.rotation !=
                                 static_cast<float>(InventoryScreenState.carousel.target);
       ++i)
    Away();
  Away();
  EXPECT_EQ(InventoryScreenState.carousel.target,
            2);  // -1 turns: the third entry's place, kept modulo the three
  EXPECT_EQ(InventoryScreenState.carousel.wheel, -60);
  EXPECT_EQ(CarouselOrder(rec()),
            (std::vector<std::string>{"pickaxe", "weapon", "wrench", "pickaxe"}));

  // Other pages leave the wheel to nothing.
  GameState.menuPage = PageInventory;
  Frame(1000, 700, ButtonUp, false, 600);
  EXPECT_EQ(InventoryScreenState.carousel.target, 2);
}

}  // namespace

// --- what the held-item page shows of its items ---

// The share of a front tool's vertices, drawn with the world matrix of its draw, that land on a
// W x H screen, and the share inside the half circle (centre (-10, H/2), radius 140, x from 0).
struct Showing {
  double onScreen = 0, inCircle = 0;
};
Showing FrontToolShowing(const RecordingDevice& device, int w, int h) {
  const RecordedCall* front = nullptr;
  for (const RecordedCall* c : device.Find(Kind::DrawSubset))
    if (c->object == toolMesh && std::fabs(RowLength(c->matrix, 0) - 0.5f) < 1e-3f) front = c;
  if (!front) return {};
  const MeshData& mesh = toolMesh->Data();
  const Viewport viewport{0, 0, w, h, 0, 1};
  int total = 0, onScreen = 0, inCircle = 0;
  for (size_t t = 0; t < mesh.attributes.size(); ++t) {
    if (mesh.attributes[t] != static_cast<uint32_t>(front->index)) continue;
    for (size_t k = 0; k < 3; ++k) {
      const Vec3 p = Vec3Project(mesh.vertices[mesh.indices[3 * t + k]].position, viewport,
                                 Camera.projectionMatrix, Camera.viewMatrix, front->matrix);
      ++total;
      if (p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) ++onScreen;
      const float dx = p.x + 10, dy = p.y - h / 2;
      if (p.x >= 0 && dx * dx + dy * dy <= 140.0f * 140.0f) ++inCircle;
    }
  }
  return {static_cast<double>(onScreen) / total, static_cast<double>(inCircle) / total};
}

TEST_F(InventoryScreen, TheFrontItemsNameStandsUnderTheHalfCircleAndFollowsTheTurn) {
  GameState.menuPage = PageHeldItems;
  auto frontName = [&]() -> std::string {
    for (const RecordedCall* c : TextsOf(rec(), fontMedium))
      if (c->rect.left == 8) {
        EXPECT_EQ(c->rect.top, 768 / 2 + 148);  // 8 pixels under the half circle
        return c->text;
      }
    return "";
  };
  Away();
  EXPECT_EQ(frontName(), "Test Weapon");
  Frame(1000, 700, ButtonUp, false, 120);
  for (int i = 0; i < 200 && InventoryScreenState.carousel.rotation != 1.0f; ++i) Away();
  EXPECT_EQ(frontName(), "Pickaxe");
  Frame(1000, 700, ButtonUp, false, 120);
  for (int i = 0; i < 200 && InventoryScreenState.carousel.rotation != 0.0f; ++i)
    Away();  // wrapped modulo three
  EXPECT_EQ(frontName(), "Wrenchy(TM) 5001");
  // Halfway through a turn the name is already the coming item's.
  Frame(1000, 700, ButtonUp, false, 120);
  for (int i = 0; i < 200 && InventoryScreenState.carousel.rotation -
                                     std::floor(InventoryScreenState.carousel.rotation) <
                                 0.6f;
       ++i)
    Away();
  EXPECT_EQ(frontName(), "Test Weapon");
}

TEST_F(InventoryScreen, AFrontToolShowsMostlyInsideTheHalfCircleAtFourByThree) {
  GameState.menuPage = PageHeldItems;
  for (const char* tool : {"pickaxe", "wrench"}) {
    SCOPED_TRACE(tool);
    Frame(1000, 700, ButtonUp, false, 120);
    for (int i = 0; i < 200 && InventoryScreenState.carousel.rotation !=
                                   static_cast<float>(InventoryScreenState.carousel.target);
         ++i)
      Away();
    Away();
    const Showing s = FrontToolShowing(rec(), 1024, 768);
    EXPECT_GE(s.onScreen, 0.75);
    EXPECT_GE(s.inCircle, 0.75);
  }
}

// At 16:9 (a 1280 x 720 window draws 1366 x 768) the front slot lies right of the half circle:
// the front tool is wholly on the screen beside it.
TEST(HeldItemsAtSixteenByNine, AFrontToolIsWhollyOnTheScreen) {
  ScriptedGame game(
      "[settings]\nresolution_detect=0\nresolution_width=1280\nresolution_height=720\n"
      "fullscreen=0\ndebug=0\nlog=0\n",
      true);
  game.platform.SetDesktopSize(1920, 1080);  // the window fits the desktop
  ASSERT_TRUE(game.Start());
  ASSERT_TRUE(game.Pass());
  ASSERT_EQ(screenWidth, 1366);
  GameState.menuOpen = true;
  GameState.menuPage = PageHeldItems;
  game.platform.MoveMouse(0, 0, 120);  // one notch: the pickaxe comes to the front
  game.Passes(100);
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  const Showing s = FrontToolShowing(*game.device(), 1366, 768);
  EXPECT_EQ(s.onScreen, 1.0);
  game.Stop();
}

// Names and counts stay inside their columns: a name runs from x + 3 to the count at x + 200, a
// count to the end of the row's band (x + 318); longer ones are cut with "…" (recording fonts:
// 10 pixels a character for the names, 8 for the counts).
TEST_F(InventoryScreen, LongNamesAndCountsAreCutWithAnEllipsisToTheirColumns) {
  ClearInventory();
  Item long_ = MakeItem({.name = std::string(40, 'M'), .rarity = 1});
  ASSERT_TRUE(AddItem(PlayerItems.PlayerInventory, long_, 2147483647));
  Item shortName = long_;
  shortName.name = "Old map";
  ASSERT_TRUE(AddItem(PlayerItems.PlayerInventory, shortName, 3));
  Away();
  EXPECT_EQ(Names(), (std::vector<std::string>{std::string(18, 'M') + "\x85", "Old map"}));
  std::vector<std::string> counts;
  for (const RecordedCall* c : TextsOf(rec(), fontMedium))
    if (c->rect.left == 352) counts.push_back(c->text);
  EXPECT_EQ(counts, (std::vector<std::string>{"2147483647x", "3x"}));  // 88 of 118 pixels
}
