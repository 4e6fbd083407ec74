#include "model/chest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/setup.h"
#include "model/inventory.h"
#include "model/item.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "screens/inventory_screen.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "state/sound.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "testkit/recording_audio.h"
#include "ui/button.h"

namespace {

// On the 1024 x 768 screen the rows' bottom edges are at 220 + 20 k in both lists; the player's
// row buttons are "Store" at x 419..439 and "Abandon" at 440..460, the chest's "Loot" at 822..842;
// "Loot All" and "Store All" stand in the chest's footer at x 540..570 and 575..605, y 662..692.
int RowY(int k) {
  return 220 + 20 * k - 5;
}
constexpr int kStoreX = 430, kLootX = 830;
constexpr int kLootAllX = 555, kStoreAllX = 590, kFooterY = 680;

// The voices in loading order: chest_open.wav, chest_close.wav, use_nothing.wav.
enum Voice { OpenVoice = 0, CloseVoice = 1, RefusedVoice = 2 };

Item Plain(const std::string& name) {
  return MakeItem({.name = name});
}

void Fill(Inventory& inventory, const char* prefix) {
  for (int i = 0; inventory.usedSlots < static_cast<int32_t>(inventory.slots.size()); ++i)
    ASSERT_TRUE(AddItem(inventory, Plain(prefix + std::to_string(i)), 1));
}

const Item* Find(const Inventory& inventory, const std::string& name) {
  for (const Item& slot : inventory.slots)
    if (!slot.isFree && slot.name == name) return &slot;
  return nullptr;
}

int32_t CountOf(const Inventory& inventory, const std::string& name) {
  const Item* slot = Find(inventory, name);
  return slot ? slot->count : 0;  // 0: not there (no test item holds a count of 0)
}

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

// The game with its content and a recording audio engine, in the firing phase.
class ChestTest : public ::testing::Test {
 public:
  void SetUp() override {
    game.platform.SetAudioFactory([this] {
      auto made = std::make_unique<RecordingAudioEngine>();
      engine = made.get();
      return made;
    });
    ASSERT_TRUE(game.Start());
    ASSERT_TRUE(game.Pass());  // firing set-up
    ASSERT_NE(chestOpenSound.voice, nullptr);
  }
  void Console(const std::string& line) {
    game.platform.PressKey(key::kBackslash, '\\');
    game.platform.ReleaseKey(key::kBackslash);
    game.platform.TypeText(line + "\r");
    ASSERT_TRUE(game.Pass());
  }
  void Escape() {
    game.platform.PressKey(key::kEscape, 27);
    game.platform.ReleaseKey(key::kEscape);
    ASSERT_TRUE(game.Pass());
  }
  // A click of the real game: one pass with the left button going down at (x, y), one letting go.
  void GameClick(int x, int y) {
    game.platform.SetCursor(x, y);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    ASSERT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    ASSERT_TRUE(game.Pass());
  }
  // One overlay frame on its own with a click at (x, y).
  void Click(int x, int y, bool shift = false) {
    FrameInput.cursorX = x;
    FrameInput.cursorY = y;
    FrameInput.leftButton = ButtonPressed;
    FrameInput.shiftDown = shift;
    FrameInput.mouseWheel = 0;
    DrawInventoryOverlay();
    FrameInput.leftButton = ButtonUp;
    FrameInput.shiftDown = false;
    DrawInventoryOverlay();
  }
  int Starts(Voice voice) const {
    const std::string start = "Start " + std::to_string(voice);
    const std::vector<std::string>& calls = engine->calls();
    return static_cast<int>(std::count(calls.begin(), calls.end(), start));
  }
  // The voice was restarted from its beginning by its last start.
  bool RestartedLast(Voice voice) const {
    const std::vector<std::string>& calls = engine->calls();
    const std::string n = std::to_string(voice);
    auto last = std::find(calls.rbegin(), calls.rend(), "Start " + n);
    if (last == calls.rend() || last + 2 >= calls.rend()) return false;
    return (last + 1)->rfind("SubmitBuffer " + n + " ", 0) == 0 && *(last + 2) == "Stop " + n;
  }

  ScriptedGame game{kTestSettings, true};
  RecordingAudioEngine* engine = nullptr;
};

TEST_F(ChestTest, TheTestChestHoldsScrapBatteriesAndAMap) {
  const Inventory& box = testChest.contents;
  EXPECT_EQ(box.slots.size(), 30u);
  EXPECT_TRUE(box.isChest);
  EXPECT_EQ(box.title, "Chest");
  EXPECT_TRUE(box.offersStoreAll);
  EXPECT_TRUE(box.offersLootAll);
  EXPECT_EQ(box.usedSlots, 3);
  EXPECT_EQ(box.slots[0].name, "Scrap metal");
  EXPECT_EQ(box.slots[0].count, 250);
  EXPECT_EQ(box.slots[1].name, "Battery");
  EXPECT_EQ(box.slots[1].count, 3);
  EXPECT_EQ(box.slots[2].name, "Old map");
  EXPECT_EQ(box.slots[2].count, 1);
  EXPECT_TRUE(box.slots[3].isFree);
  EXPECT_EQ(InventoryScreenState.openChest, nullptr);

  // A second set-up starts over: the chest as it was, none open.
  Fill(testChest.contents, "Junk ");
  OpenChest(testChest);
  SetUpContent();
  EXPECT_EQ(testChest.contents.usedSlots, 3);
  EXPECT_EQ(testChest.contents.slots[3].name, "");
  EXPECT_EQ(InventoryScreenState.openChest, nullptr);
}

TEST_F(ChestTest, TheChestCommandOpensTheChestPageWithItsSound) {
  Console("chest");
  EXPECT_FALSE(GameState.consoleOpen);
  EXPECT_TRUE(GameState.menuOpen);
  EXPECT_EQ(GameState.menuPage, PageChest);
  EXPECT_EQ(InventoryScreenState.openChest, &testChest);
  EXPECT_FALSE(game.platform.mouseCaptured());
  EXPECT_EQ(Starts(OpenVoice), 1);
  EXPECT_TRUE(RestartedLast(OpenVoice));
  EXPECT_EQ(Starts(CloseVoice), 0);

  // The chest view is drawn beside the player's list.
  game.device()->ClearCalls();
  ASSERT_TRUE(game.Pass());
  std::vector<std::string> texts = game.device()->Texts();
  for (const char* text : {"Chest: 3/30", "Scrap metal", "250x", "Wrenchy(TM) 5001"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;

  // Opening it again starts the sound again from its beginning.
  Console("chest");
  EXPECT_EQ(Starts(OpenVoice), 2);
  EXPECT_TRUE(RestartedLast(OpenVoice));

  // From the workshop the chest opens in the firing phase, as the menu always does.
  Escape();
  Console("phase 0");
  ASSERT_TRUE(game.Pass());
  Console("chest");
  EXPECT_EQ(GameState.gamePhase, PhaseFiring);
  EXPECT_EQ(GameState.menuPage, PageChest);
}

// The chest opened over the pause menu closes it: clicks on the chest's rows where "Quit Game"
// and "Resume" lie hidden neither end the game nor capture the cursor.
TEST_F(ChestTest, TheChestOpenedOverThePauseMenuClosesIt) {
  Escape();
  ASSERT_TRUE(GameState.pauseOpen);
  Console("chest");
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_TRUE(GameState.menuOpen);
  EXPECT_EQ(GameState.menuPage, PageChest);
  // "Quit Game" and "Resume" are 145 x 40 with their bottom edge at H/2 + 120 = 504, from
  // x = W/2 + 5 and W/2 - 150: under rows 13 and 14 of the lists.
  GameClick(512 + 5 + 72, 484);
  ASSERT_TRUE(game.Pass()) << "the hidden Quit Game ended the game";
  GameClick(512 - 150 + 72, 484);
  EXPECT_FALSE(game.platform.mouseCaptured());
  EXPECT_TRUE(GameState.menuOpen);
  EXPECT_EQ(InventoryScreenState.openChest, &testChest);
  // Escape now walks back through the menu; the pause menu does not come back under it.
  Escape();
  EXPECT_FALSE(GameState.pauseOpen);
  EXPECT_EQ(GameState.menuPage, PageHeldItems);
}

TEST_F(ChestTest, LeavingTheChestPageInAnyWayClosesItWithItsSound) {
  struct Case {
    const char* way;
    std::function<void(ChestTest&)> leave;
    int32_t page;
    bool menuOpen;
  } cases[] = {
      {"Escape", [](ChestTest& t) { t.Escape(); }, PageHeldItems, true},
      {"the backpack tab", [](ChestTest& t) { t.GameClick(560, 70); }, PageInventory, true},
      {"the hammer tab", [](ChestTest& t) { t.GameClick(450, 70); }, PageChest, false},
  };
  int closes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    if (GameState.gamePhase != PhaseFiring) Console("phase 1");
    Console("chest");
    ASSERT_TRUE(game.Pass());
    ASSERT_EQ(Starts(CloseVoice), closes);
    c.leave(*this);
    EXPECT_EQ(Starts(CloseVoice), ++closes);
    EXPECT_TRUE(RestartedLast(CloseVoice));
    EXPECT_EQ(InventoryScreenState.openChest, nullptr);
    EXPECT_EQ(GameState.menuOpen, c.menuOpen);
    EXPECT_EQ(GameState.menuPage, c.page);
    game.Passes(3);
    EXPECT_EQ(Starts(CloseVoice), closes);  // once
  }
  EXPECT_EQ(GameState.gamePhase, PhaseWorkshop);
}

// Every way of moving items between the player and the chest, from the state at start. Nothing
// is refused, so the refusal sound never plays.
TEST_F(ChestTest, ItemsMoveOneByOneByWholeStacksAndAllAtOnce) {
  struct Case {
    const char* name;
    std::function<void(ChestTest&)> act;
    std::function<void()> check;
  } cases[] = {
      {"loot one", [](ChestTest& t) { t.Click(kLootX, RowY(0)); },
       [] {
         EXPECT_EQ(CountOf(testChest.contents, "Scrap metal"), 249);
         EXPECT_EQ(PlayerItems.PlayerInventory.slots[14].name, "Scrap metal");
         EXPECT_EQ(PlayerItems.PlayerInventory.slots[14].count, 1);
       }},
      {"loot a stack", [](ChestTest& t) { t.Click(kLootX, RowY(0), true); },
       [] {
         EXPECT_EQ(testChest.contents.slots[0].name, "Battery");
         EXPECT_EQ(testChest.contents.usedSlots, 2);
         EXPECT_EQ(CountOf(PlayerItems.PlayerInventory, "Scrap metal"), 250);
       }},
      {"store one", [](ChestTest& t) { t.Click(kStoreX, RowY(0)); },
       [] {
         EXPECT_EQ(testChest.contents.slots[3].name, "Wrenchy(TM) 5001");
         EXPECT_EQ(PlayerItems.PlayerInventory.slots[0].name, "Pickaxe");
         EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 13);
       }},
      {"store one of an unlimited part", [](ChestTest& t) { t.Click(kStoreX, RowY(3)); },
       [] {
         EXPECT_EQ(CountOf(testChest.contents, "Weapon body 01"), 1);
         EXPECT_EQ(Find(PlayerItems.PlayerInventory, "Weapon body 01"), nullptr);
         EXPECT_EQ(PlayerItems.partSlotIndices.size(), 10u);
       }},
      {"store an unlimited stack", [](ChestTest& t) { t.Click(kStoreX, RowY(13), true); },
       [] {
         EXPECT_EQ(CountOf(testChest.contents, "Flamethrower barrel"), -1);
         EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 13);
       }},
      {"loot all",
       [](ChestTest& t) {
         GameButton("lootAllButton").pulse =
             0.5f;  // away from its resting 0.02: the click must set it
         t.Click(kLootAllX, kFooterY);
       },
       [] {
         EXPECT_EQ(testChest.contents.usedSlots, 0);
         EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 17);
         EXPECT_EQ(PlayerItems.PlayerInventory.slots[16].name, "Old map");
         EXPECT_FLOAT_EQ(GameButton("lootAllButton").pulse, 0.02f);
       }},
      {"store all, then loot all back",
       [](ChestTest& t) {
         t.Click(kStoreAllX, kFooterY);
         EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 0);
         EXPECT_EQ(testChest.contents.usedSlots, 17);
         EXPECT_TRUE(PlayerItems.partSlotIndices.empty());
         t.Click(kLootAllX, kFooterY);
       },
       [] {
         EXPECT_EQ(testChest.contents.usedSlots, 0);
         EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 17);
         EXPECT_EQ(PlayerItems.PlayerInventory.slots[0].name,
                   "Scrap metal");  // the chest's own came first
         EXPECT_EQ(PlayerItems.PlayerInventory.slots[3].name, "Wrenchy(TM) 5001");
         EXPECT_EQ(PlayerItems.partSlotIndices.size(), 11u);
       }},
      {"a chest that offers neither Loot All nor Store All",
       [](ChestTest& t) {
         testChest.contents.offersLootAll = testChest.contents.offersStoreAll = false;
         t.Click(kLootAllX, kFooterY);
         t.Click(kStoreAllX, kFooterY);
       },
       [] {
         EXPECT_EQ(testChest.contents.usedSlots, 3);
         EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 14);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpContent();
    OpenChest(testChest);
    c.act(*this);
    c.check();
    ExpectPartSlotsConsistent();
    EXPECT_EQ(Starts(RefusedVoice), 0);
  }
}

TEST_F(ChestTest, AFullDestinationRefusesMovesNothingAndSaysSo) {
  struct Case {
    const char* name;
    bool fillChest, fillPlayer;
    int x, y;
    bool shift;
    bool refused;
  } cases[] = {
      {"store one into a full chest", true, false, kStoreX, RowY(0), false, true},
      {"store a stack into a full chest", true, false, kStoreX, RowY(1), true, true},
      {"store all into a full chest", true, false, kStoreAllX, kFooterY, false, true},
      {"loot one into a full inventory", false, true, kLootX, RowY(1), false, true},
      {"loot all into a full inventory", false, true, kLootAllX, kFooterY, false, true},
      // A full chest still takes more of what it holds.
      {"store scrap onto the chest's scrap", true, false, kStoreX, RowY(14), false, false},
      {"loot all from an empty chest", false, false, kLootAllX, kFooterY, false, false},
  };
  int refusals = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUpContent();
    AddItem(PlayerItems.PlayerInventory, Plain("Scrap metal"), 5);
    if (c.fillChest) Fill(testChest.contents, "Junk ");
    if (c.fillPlayer) Fill(PlayerItems.PlayerInventory, "Stuff ");
    if (!c.fillChest && !c.fillPlayer) LootAll(testChest.contents, PlayerItems.PlayerInventory);
    const std::vector<Item> player = PlayerItems.PlayerInventory.slots,
                            chest = testChest.contents.slots;
    OpenChest(testChest);
    Click(c.x, c.y, c.shift);
    if (c.refused) {
      for (size_t i = 0; i < player.size(); ++i) {
        EXPECT_EQ(PlayerItems.PlayerInventory.slots[i].name, player[i].name) << i;
        EXPECT_EQ(PlayerItems.PlayerInventory.slots[i].count, player[i].count) << i;
      }
      for (size_t i = 0; i < chest.size(); ++i) {
        EXPECT_EQ(testChest.contents.slots[i].name, chest[i].name) << i;
        EXPECT_EQ(testChest.contents.slots[i].count, chest[i].count) << i;
      }
      ++refusals;
    } else if (c.fillChest) {
      EXPECT_EQ(CountOf(testChest.contents, "Scrap metal"), 251);
    }
    EXPECT_EQ(Starts(RefusedVoice), refusals);
    if (c.refused) {
      EXPECT_TRUE(RestartedLast(RefusedVoice));
    }
  }
}

TEST_F(ChestTest, StoreAllIntoAChestWithSomeRoomMovesWhatFitsAndSaysTheRestWasRefused) {
  for (int i = 0; i < 22; ++i) AddItem(testChest.contents, Plain("Junk " + std::to_string(i)), 1);
  ASSERT_EQ(testChest.contents.usedSlots, 25);
  OpenChest(testChest);
  Click(kStoreAllX, kFooterY);
  EXPECT_EQ(testChest.contents.usedSlots, 30);
  EXPECT_EQ(testChest.contents.slots[25].name, "Wrenchy(TM) 5001");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 9);
  EXPECT_EQ(PlayerItems.PlayerInventory.slots[0].name, "Rifle kick");
  ExpectPartSlotsConsistent();
  EXPECT_EQ(Starts(RefusedVoice), 1);
}

}  // namespace

// An 800 x 600 window shows the 1024 x 768 back buffer scaled down, and every button of the chest
// view answers a click at its place in window pixels.
TEST(ChestInASmallWindow, EveryButtonIsReachableByAClickInWindowPixels) {
  ScriptedGame game(
      "[settings]\nresolution_detect=0\nresolution_width=800\nresolution_height=600\n"
      "fullscreen=0\ndebug=1\nlog=0\n",
      true);
  ASSERT_TRUE(game.Start());
  EXPECT_EQ(game.platform.window().width, 800);
  EXPECT_EQ(game.platform.window().height, 600);
  ASSERT_EQ(screenWidth, 1024);
  ASSERT_EQ(screenHeight, 768);
  ASSERT_TRUE(game.Pass());  // firing set-up
  OpenChest(testChest);
  ASSERT_TRUE(game.Pass());
  // The window pixel of a back-buffer point, and a click there.
  auto windowX = [](float x) { return static_cast<int>(x * 800 / 1024); };
  auto windowY = [](float y) { return static_cast<int>(y * 600 / 768); };
  auto hover = [&](float x, float y) {
    game.platform.SetCursorInWindow(windowX(x), windowY(y));
    ASSERT_TRUE(game.Pass());
  };
  auto click = [&](const Button& b) {
    hover(b.x + b.width / 2.0f, b.y - b.height / 2.0f);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    ASSERT_TRUE(game.Pass());
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    ASSERT_TRUE(game.Pass());
  };

  click(GameButton("playerDownArrow"));
  EXPECT_EQ(PlayerItems.PlayerInventory.scrollRow, 1);
  click(GameButton("playerUpArrow"));
  EXPECT_EQ(PlayerItems.PlayerInventory.scrollRow, 0);
  click(GameButton("chestDownArrow"));
  EXPECT_EQ(testChest.contents.scrollRow, 1);
  click(GameButton("chestUpArrow"));
  EXPECT_EQ(testChest.contents.scrollRow, 0);
  // The sliders take a hold that starts on them.
  for (Button* slider : {&GameButton("playerSlider"), &GameButton("chestSlider")}) {
    hover(slider->x + 9, slider->y - 12);
    game.platform.SetKeyHeld(key::kLeftMouse, true);
    ASSERT_TRUE(game.Pass());
    EXPECT_TRUE(slider->held);
    game.platform.SetKeyHeld(key::kLeftMouse, false);
    ASSERT_TRUE(game.Pass());
  }
  // The row buttons show on the hovered row (the first, bottom edge 220).
  hover(300, 212);
  click(GameButton("storeButton"));
  EXPECT_EQ(CountOf(testChest.contents, "Wrenchy(TM) 5001"), 1);
  hover(300, 212);
  click(GameButton("abandonButton"));
  EXPECT_EQ(Find(PlayerItems.PlayerInventory, "Pickaxe"), nullptr);
  hover(700, 212);
  click(GameButton("lootButton"));
  EXPECT_EQ(CountOf(testChest.contents, "Scrap metal"), 249);
  click(GameButton("storeAllButton"));
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 0);
  click(GameButton("lootAllButton"));
  EXPECT_EQ(testChest.contents.usedSlots, 0);
  click(GameButton("inventoryTabButton"));
  EXPECT_EQ(GameState.menuPage, PageInventory);
  click(GameButton("workshopTabButton"));
  EXPECT_EQ(GameState.gamePhase, PhaseWorkshop);
  game.Stop();
}
