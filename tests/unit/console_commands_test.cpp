// The console's commands: the split, the word matching, the number rules, every command of the
// table with its edge cases, the reply of an unknown word, and lines of any bytes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

#include "console/commands.h"
#include "console/console.h"
#include "firing/firing.h"
#include "model/inventory.h"
#include "model/item.h"
#include "state/camera.h"
#include "state/game_state.h"
#include "state/settings.h"

namespace {

// The player inventory as the game starts it: wrench (selected), pickaxe, test weapon.
class ConsoleCommands : public ::testing::Test {
 protected:
  // Runs before each test through gtest, and the removal table also calls it directly to start
  // every row afresh. Whatever global state a test reads has to be put back here, because the
  // commands write to globals that outlive a test.
  void SetUp() override {
    GameState = GameStateData{};
    GameState.phaseChanged = false;
    InitPlayerInventory();
    ClearInventory();
    // The order of these three calls fixes the slot numbers the tests rely on: wrench in 0,
    // pickaxe in 1, test weapon in 2. An item added before them would shift every Slot(i) check,
    // and a fourth one would break the checks that usedSlots is 3.
    AddItem(PlayerItems.PlayerInventory, WrenchItem, 1);
    AddItem(PlayerItems.PlayerInventory, PickaxeItem, 1);
    AddItem(PlayerItems.PlayerInventory, TestWeaponItem, 1);
    PlayerItems.partSlotIndices.clear();
    PlayerItems.money = 0;
    debugFlag = true;
    FiringState.playerModel = 1;
    Camera.playerPosition = Vec3{};
    ResetConsoleCommands();
  }

  // Hands out the live slot, so a test can also set a count through it. The reference stands for a
  // position, not an item: once a removal closes a gap, the same index can hold a different item.
  static Item& Slot(int i) { return InventorySlot(PlayerItems.PlayerInventory, i); }

  // The invariants every line must keep, whatever its bytes.
  static void ExpectInventoryIntact() {
    // A failed ASSERT only returns from this helper, not from the test that called it. A caller
    // that must stop has to ask HasFatalFailure() itself.
    ASSERT_EQ(PlayerItems.PlayerInventory.slots.size(), 50u);
    int used = 0, selected = 0;
    bool freeSeen = false;
    // The slots are recounted by hand so that the stored usedSlots is checked against the real
    // contents. Once one free slot has been seen, no used one may follow, which means items stay
    // packed at the front.
    for (const Item& slot : PlayerItems.PlayerInventory.slots) {
      if (!slot.isFree) {
        ++used;
        EXPECT_FALSE(freeSeen) << "an item after a free slot";
      } else {
        freeSeen = true;
      }
      if (slot.selected) ++selected;
    }
    EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, used);
    // At most one rather than exactly one, since an emptied inventory has nothing to select.
    EXPECT_LE(selected, 1);
  }
};

struct SplitCase {
  std::string line, command, arg1, arg2;
};

// The first space ends the command, the second ends the first argument, and the rest is the second
// argument with its own spaces kept. In "\give  Pickaxe" the two spaces touch, so the first
// argument is empty and "Pickaxe" becomes the second. A tab is an ordinary character and splits
// nothing.
TEST(ConsoleSplit, OnlyTheFirstTwoSpacesSplitAndNothingIsTrimmed) {
  const SplitCase cases[] = {
      {"\\clearinv", "\\clearinv", "", ""},
      {"", "", "", ""},
      {"\\give money 5", "\\give", "money", "5"},
      {"\\give Pickaxe 3 extra words", "\\give", "Pickaxe", "3 extra words"},
      {"\\give  Pickaxe", "\\give", "", "Pickaxe"},
      {" \\give money", "", "\\give", "money"},
      {"\\move ", "\\move", "", ""},
      {"\\x 1 ", "\\x", "1", ""},
      {"\\x  ", "\\x", "", ""},
      {"\\x   ", "\\x", "", " "},
      {"\\give\tPickaxe\t2", "\\give\tPickaxe\t2", "", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("line [" + c.line + "]");
    // The results land in shared state that is not reset between rows, so a short line must also
    // overwrite the arguments left by the row before: "\move " follows a row that left "\give" and
    // "money" there.
    SplitConsoleLine(c.line);
    EXPECT_EQ(ConsoleCommandState.consoleCommand, c.command);
    EXPECT_EQ(ConsoleCommandState.consoleArg1, c.arg1);
    EXPECT_EQ(ConsoleCommandState.consoleArg2, c.arg2);
  }
}

struct IntegerCase {
  std::string text;
  int32_t value;
};

TEST(ConsoleNumbers, IntegersReadTheLongestDecimalAtTheStartAndSaturate) {
  // In the last row the literal is written in two pieces because "\034" would be read as one octal
  // escape. The length 5 keeps the NUL and the "34" after it in the string, and reading still
  // stops at 12.
  const IntegerCase cases[] = {
      {"42", 42},
      {"  -17xyz", -17},
      {"+5", 5},
      {"\t\n\v\f\r 8", 8},
      {"3 extra words", 3},
      {"1e3", 1},
      {"0x10", 0},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"--5", 0},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", INT32_MAX},
      {"-2147483649", INT32_MIN},
      {"99999999999999999999999999999", INT32_MAX},
      {"-99999999999999999999999999999", INT32_MIN},
      {std::string("12\0"
                   "34",
                   5),
       12},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    EXPECT_EQ(ConsoleInteger(c.text), c.value);
  }
}

struct RealCase {
  std::string text;
  float value;
};

// Unlike the integers, reals accept hexadecimal: "0x1p4" is 1 x 2^4 = 16, where ConsoleInteger
// reads "0x10" as 0. A dangling exponent is dropped, so "1e" is 1. Values too large and infinities
// become FLT_MAX with their sign, and a NaN becomes 0.
TEST(ConsoleNumbers, RealsReadTheLongestNumberAtTheStartAndStayFinite) {
  const RealCase cases[] = {
      {"2.5", 2.5f},
      {" -0.125m", -0.125f},
      {"+1e3", 1000.0f},
      {".5", 0.5f},
      {"7.", 7.0f},
      {"0x1p4", 16.0f},
      {"1e", 1.0f},
      {"abc", 0.0f},
      {"", 0.0f},
      {"1e-60", 0.0f},
      {"340282346638528859811704183484516925440", FLT_MAX},
      {"1e39", FLT_MAX},
      {"-1e400", -FLT_MAX},
      {"1" + std::string(400, '0'), FLT_MAX},
      {"inf", FLT_MAX},
      {"-Infinity", -FLT_MAX},
      {"nan", 0.0f},
      {"-nan(123)", 0.0f},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    // Exact comparison works here because the expected values, such as 2.5 and -0.125, have an
    // exact float form or are the limits themselves.
    EXPECT_EQ(ConsoleReal(c.text), c.value);
  }
}

TEST_F(ConsoleCommands, UnknownWordsComposeTheReplyAndChangeNothing) {
  // Each line misses a command by one detail: letter case, a letter too few or too many, no
  // backslash, or a leading space that makes the command word empty. Several carry "money 5", so a
  // loose match would show up as money.
  const char* lines[] = {"\\Give money 5", "\\fly",        "\\givemoney 5",
                         "\\giv money 5",  "give money 5", " \\give money 5",
                         "\\GIVE money 5", "\\phase1",     "\\X 5"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    RunConsoleCommand(line);
    // Without a space, find gives npos and substr takes the whole line, as for "\fly". With a
    // leading space the word is empty and the expected reply starts with ''.
    std::string word = std::string(line).substr(0, std::string(line).find(' '));
    // The reply is composed in the same fields the split filled: the quoted word replaces the
    // command, and the fixed text replaces the first argument. The words as typed are gone from
    // there afterwards.
    EXPECT_EQ(ConsoleCommandState.consoleCommand, "'" + word + "'");
    EXPECT_EQ(ConsoleCommandState.consoleArg1, " is not a valid command");
    EXPECT_TRUE(ConsoleCommandState.consoleReplyPending);
    EXPECT_EQ(PlayerItems.money, 0);
    EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 3);
    EXPECT_EQ(Camera.playerPosition.x, 0.0f);
    EXPECT_EQ(GameState.gamePhase, PhaseFiring);
    EXPECT_FALSE(GameState.phaseChanged);
  }
  // The full reply of "\fly" reads as one sentence.
  RunConsoleCommand("\\fly");
  EXPECT_EQ(ConsoleCommandState.consoleCommand + ConsoleCommandState.consoleArg1,
            "'\\fly' is not a valid command");
  // The next line that matches clears it.
  RunConsoleCommand("\\x 1");
  EXPECT_FALSE(ConsoleCommandState.consoleReplyPending);
  EXPECT_EQ(ConsoleCommandState.consoleCommand, "\\x");
  EXPECT_EQ(ConsoleCommandState.consoleArg1, "1");
}

struct RealCommandCase {
  const char* line;
  float* target;
  float value;
};

TEST_F(ConsoleCommands, RealCommandsSetTheirNumber) {
  const RealCommandCase cases[] = {
      {"\\x 2.5", &Camera.playerPosition.x, 2.5f},
      {"\\y -3", &Camera.playerPosition.y, -3.0f},
      {"\\z 1e2 and more", &Camera.playerPosition.z, 100.0f},
      {"\\x abc", &Camera.playerPosition.x, 0.0f},
      {"\\y", &Camera.playerPosition.y, 0.0f},
      {"\\z 1e99", &Camera.playerPosition.z, FLT_MAX},
      {"\\move 0.5", &ConsoleCommandState.consoleMoveValue, 0.5f},
      {"\\move", &ConsoleCommandState.consoleMoveValue, 0.0f},
  };
  // The target is first set to 12345, which no row expects. A result of 0 from "\y" or "\x abc"
  // therefore proves that the command wrote it, and was not just left over.
  for (const RealCommandCase& c : cases) {
    SCOPED_TRACE(c.line);
    *c.target = 12345.0f;
    RunConsoleCommand(c.line);
    EXPECT_EQ(*c.target, c.value);
    EXPECT_FALSE(ConsoleCommandState.consoleReplyPending);
  }
}

struct BoolCase {
  const char* line;
  bool value;
};

// True is the word "true" in any letter case, or text whose leading integer is not 0. So "2abc"
// reads as 2 and is true, "0x1" reads as 0 and is false, and "truer" is neither. In "\debug  1"
// the 1 falls into the second argument, which leaves the first empty and the flag false.
TEST_F(ConsoleCommands, DebugTakesEveryBooleanForm) {
  const BoolCase cases[] = {
      {"\\debug TRUE", true},   {"\\debug 1", true},
      {"\\debug 7", true},      {"\\debug", false},
      {"\\debug no", false},    {"\\debug 0", false},
      {"\\debug tRuE", true},   {"\\debug true", true},
      {"\\debug -3", true},     {"\\debug yes", false},
      {"\\debug truer", false}, {"\\debug 0x1", false},
      {"\\debug  1", false},    {"\\debug 2abc", true},
      {"\\debug false", false}, {"\\debug 99999999999", true},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(c.line);
    // Starting from the opposite value makes a command that does nothing fail.
    debugFlag = !c.value;
    RunConsoleCommand(c.line);
    EXPECT_EQ(debugFlag, c.value);
  }
}

TEST_F(ConsoleCommands, ThirdPersonTakesTheSameSwitch) {
  const BoolCase cases[] = {{"\\thirdperson 0", false},
                            {"\\thirdperson TRUE", true},
                            {"\\thirdperson", false},
                            {"\\thirdperson 1", true}};
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(c.line);
    ConsoleCommandState.thirdPersonFlag = !c.value;
    RunConsoleCommand(c.line);
    EXPECT_EQ(ConsoleCommandState.thirdPersonFlag, c.value);
    EXPECT_TRUE(debugFlag);  // only its own flag
  }
}

struct PhaseCase {
  const char* line;
  int32_t phase;
};

// Both spellings store whatever number is read, with no range check, so -2 and 7 go in as they
// are. The request flag goes up for these as well, and only the first argument counts: "\phase 1
// 0" asks for 1.
TEST_F(ConsoleCommands, PhaseRequestsTheNumberGiven) {
  const PhaseCase cases[] = {{"\\phase 1", 1},     {"\\phase abc", 0}, {"\\gamephase 0", 0},
                             {"\\gamephase 7", 7}, {"\\phase", 0},     {"\\phase -2", -2},
                             {"\\phase 1 0", 1}};
  for (const PhaseCase& c : cases) {
    SCOPED_TRACE(c.line);
    GameState.gamePhase = 99;
    GameState.phaseChanged = false;
    RunConsoleCommand(c.line);
    EXPECT_EQ(GameState.gamePhase, c.phase);
    EXPECT_TRUE(GameState.phaseChanged);
  }
}

TEST_F(ConsoleCommands, ModelChoosesNullOrCharaAndIgnoresOtherWords) {
  RunConsoleCommand("\\model null");
  EXPECT_EQ(FiringState.playerModel, 0);
  // These run while the model is 0, so a line wrongly taken as "chara" would turn it to 1. The
  // "NULL" line below runs with the model at 1 for the same reason. The last line here has two
  // spaces, so its first argument is empty.
  for (const char* line : {"\\model", "\\model Chara", "\\model chara2", "\\model  chara"}) {
    SCOPED_TRACE(line);
    RunConsoleCommand(line);
    EXPECT_EQ(FiringState.playerModel, 0);
  }
  RunConsoleCommand("\\model chara");
  EXPECT_EQ(FiringState.playerModel, 1);
  RunConsoleCommand("\\model NULL");
  EXPECT_EQ(FiringState.playerModel, 1);
}

struct MoneyCase {
  const char* line;
  int32_t money;
};

TEST_F(ConsoleCommands, GiveMoneyAddsTheCountAndStoresNothing) {
  // A missing count means 1, but a count that is present and unreadable means 0. Negative counts
  // are taken too and can bring the money below zero.
  const MoneyCase cases[] = {{"\\give money", 1},
                             {"\\give money -20", -20},
                             {"\\give money 500", 500},
                             {"\\give money abc", 0},
                             {"\\give money 99999999999999", INT32_MAX}};
  for (const MoneyCase& c : cases) {
    SCOPED_TRACE(c.line);
    PlayerItems.money = 0;
    RunConsoleCommand(c.line);
    EXPECT_EQ(PlayerItems.money, c.money);
    EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 3);
  }
  // "Money" is an item name like any other.
  RunConsoleCommand("\\give Money 5");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 4);
  EXPECT_EQ(Slot(3).name, "Money");
  EXPECT_EQ(Slot(3).kind, KindNone);
}

TEST_F(ConsoleCommands, GiveStacksByNameAndReadsTheCountAfterTheSecondSpace) {
  RunConsoleCommand("\\give Pickaxe 3 extra words");
  EXPECT_EQ(Slot(1).name, "Pickaxe");
  // One from the set-up plus the 3 at the start of "3 extra words".
  EXPECT_EQ(Slot(1).count, 4);
  EXPECT_EQ(Slot(1).kind, KindPickaxe);  // the stacked slot keeps its own record
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 3);
  // Letter case makes another item.
  RunConsoleCommand("\\give pickaxe");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 4);
  EXPECT_EQ(Slot(3).name, "pickaxe");
  EXPECT_EQ(Slot(1).count, 4);
}

TEST_F(ConsoleCommands, GiveAnUnknownNameMakesAPlainItem) {
  RunConsoleCommand("\\give Sword 2");
  const Item& sword = Slot(3);
  EXPECT_FALSE(sword.isFree);
  EXPECT_EQ(sword.name, "Sword");
  EXPECT_EQ(sword.description, "...Uh?");
  EXPECT_EQ(sword.kind, KindNone);
  EXPECT_EQ(sword.count, 2);
  EXPECT_EQ(sword.rarity, 0);
  EXPECT_EQ(sword.value, 0);
  EXPECT_EQ(sword.weapon, nullptr);
  EXPECT_EQ(sword.modelSubset, 0u);
  EXPECT_FALSE(sword.selected);
  EXPECT_TRUE(sword.part.slots.empty());
  EXPECT_TRUE(PlayerItems.partSlotIndices.empty());
  // Two spaces: an empty name, counted by the word after them, read as 0.
  RunConsoleCommand("\\give  Pickaxe");
  EXPECT_EQ(Slot(4).name, "");
  // A count of 0 still makes an item that takes up a slot, which is why usedSlots is 5 below.
  EXPECT_EQ(Slot(4).count, 0);
  EXPECT_EQ(Slot(1).count, 1);
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 5);
}

TEST_F(ConsoleCommands, GiveIntoAFullInventoryIsSilentlyRefused) {
  // Names must differ, because equal names would stack in one slot. From 3 used slots, item3 to
  // item49 add 47 and reach 50.
  for (int i = PlayerItems.PlayerInventory.usedSlots; i < 50; ++i)
    RunConsoleCommand("\\give item" + std::to_string(i));
  ASSERT_EQ(PlayerItems.PlayerInventory.usedSlots, 50);
  RunConsoleCommand("\\give Sword");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 50);
  // The word "\give" did match, so the refusal leaves no reply, unlike an unknown command.
  EXPECT_FALSE(ConsoleCommandState.consoleReplyPending);
  for (const Item& slot : PlayerItems.PlayerInventory.slots) EXPECT_NE(slot.name, "Sword");
  // Stacking and money still work.
  RunConsoleCommand("\\give Pickaxe");
  EXPECT_EQ(Slot(1).count, 2);
  RunConsoleCommand("\\give money 3");
  EXPECT_EQ(PlayerItems.money, 3);
}

TEST_F(ConsoleCommands, RemoveTakesFromTheSelectionOrByName) {
  struct Case {
    const char* line;
    int32_t wrench, pickaxe;  // counts left; 0 when the slot is gone
  };
  // The count defaults to 1, -1 takes the whole slot, and a count above what is held does the
  // same. With 5 of each, "\remove Pickaxe 2 more" leaves 3. Names and the word "selection" match
  // by exact case, so "Selection" is looked up as an item name and finds nothing.
  const Case cases[] = {
      {"\\remove", 4, 5},
      {"\\remove selection", 4, 5},
      {"\\remove selection 2", 3, 5},
      {"\\remove  3", 2, 5},  // empty name: by selection, counted by the second argument
      {"\\remove Pickaxe", 5, 4},
      {"\\remove Pickaxe 2 more", 5, 3},
      {"\\remove Pickaxe -1", 5, 0},
      {"\\remove Pickaxe 9", 5, 0},
      {"\\remove pickaxe", 5, 5},
      {"\\remove Nothing -1", 5, 5},
      {"\\remove Selection", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SetUp();
    Slot(0).count = 5;
    Slot(1).count = 5;
    RunConsoleCommand(c.line);
    // Looks items up by name because a slot that goes away moves the later ones down, so a fixed
    // index could read the wrong item.
    auto countOf = [](const char* name) {
      for (const Item& slot : PlayerItems.PlayerInventory.slots)
        if (!slot.isFree && slot.name == name) return slot.count;
      return 0;
    };
    EXPECT_EQ(countOf("Wrenchy(TM) 5001"), c.wrench);
    EXPECT_EQ(countOf("Pickaxe"), c.pickaxe);
    EXPECT_EQ(countOf("Test Weapon"), 1);
    ExpectInventoryIntact();
  }
}

TEST_F(ConsoleCommands, RemovingTheWholeSlotClosesTheGap) {
  RunConsoleCommand("\\remove Pickaxe -1");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 2);
  EXPECT_EQ(Slot(1).name, "Test Weapon");
  // The test weapon moved from slot 2 to slot 1, and its old place must be marked free, not left
  // as a second copy.
  EXPECT_TRUE(Slot(2).isFree);
  // The selected wrench goes with one unit; the selection moves on to the slot now at 0.
  RunConsoleCommand("\\remove");
  EXPECT_EQ(Slot(0).name, "Test Weapon");
  EXPECT_TRUE(Slot(0).selected);
  ExpectInventoryIntact();
}

TEST_F(ConsoleCommands, ClearInvFreesEverySlot) {
  PlayerItems.money = 7;
  RunConsoleCommand("\\clearinv");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 0);
  for (const Item& slot : PlayerItems.PlayerInventory.slots) EXPECT_TRUE(slot.isFree);
  EXPECT_EQ(PlayerItems.money, 7);
  // Arguments are ignored; "\clearinv" must be the whole word.
  RunConsoleCommand("\\give Sword");
  RunConsoleCommand("\\clearinv now");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 0);
  RunConsoleCommand("\\give Sword");
  RunConsoleCommand("\\clearinventory");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 1);
}

TEST_F(ConsoleCommands, LinesOfAnyBytesNeitherCrashNorCorrupt) {
  const std::string longName(100000, 'n');
  // The literals with a NUL need an explicit length, since a plain C string would end there. The
  // 14 counts "\give " as 6, "money" as 5, then the NUL, the space and the 5.
  const std::string lines[] = {
      std::string(200000, 'x'),
      std::string(200000, ' '),
      "\\give " + longName + " 2",
      std::string("\\give \x01\x02\x7F\xFF\xE9 3", 13),
      std::string("\\give money\0 5", 14),
      std::string("\\x\0 5", 5),
      "\\give money 99999999999999999999999999999999999",
      "\\give money -99999999999999999999999999999999999",
      "\\x 1e99999",
      "\\y -" + std::string(5000, '9'),
      "\\z 0x" + std::string(5000, 'f') + "p99999",
      "\\remove  -1",
      "\\phase 99999999999999999999",
      "\\debug " + std::string(100000, '7'),
      std::string("\\move\t1"),
  };
  // Nothing is reset between lines, so the checks after the loop depend on the whole sequence and
  // on its order. A line added or moved here changes them.
  for (const std::string& line : lines) {
    RunConsoleLine(line);
    ExpectInventoryIntact();
  }
  // The selected wrench went; the long name is an item cut to what the name buffer holds, the odd
  // bytes an item kept whole.
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 5);
  EXPECT_EQ(Slot(0).name, "Pickaxe");
  EXPECT_EQ(Slot(2).name, longName.substr(0, kItemNameBytes - 1));
  EXPECT_EQ(Slot(2).count, 2);
  EXPECT_EQ(Slot(3).name, std::string("\x01\x02\x7F\xFF\xE9", 5));
  EXPECT_EQ(Slot(4).name, std::string("money\0", 6));  // not the word "money"
  EXPECT_EQ(Slot(4).count, 5);
  // Money saturated at the top, then the most negative count came off it.
  EXPECT_EQ(PlayerItems.money, INT32_MAX + INT32_MIN);
  EXPECT_EQ(Camera.playerPosition.x, FLT_MAX);
  EXPECT_EQ(Camera.playerPosition.y, -FLT_MAX);
  EXPECT_EQ(Camera.playerPosition.z, FLT_MAX);
  EXPECT_EQ(GameState.gamePhase, INT32_MAX);
  EXPECT_TRUE(debugFlag);
  EXPECT_EQ(ConsoleCommandState.consoleMoveValue, 0.025f);  // "\\move\t1" is no command
  // The name typed here is the full 100000 bytes while the stored one is cut, yet the slot is
  // found and removed.
  RunConsoleLine("\\remove " + longName + " -1");
  EXPECT_EQ(PlayerItems.PlayerInventory.usedSlots, 4);
  ExpectInventoryIntact();
}

// Random lines around the command words: the commands keep their invariants for any bytes.
TEST_F(ConsoleCommands, RandomLinesKeepEveryInvariant) {
  // The trailing spaces turn the random bytes into arguments. The empty entry makes the whole line
  // random, command word included.
  const char* words[] = {"\\give ",  "\\remove ", "\\give money ", "\\x ",    "\\phase ",
                         "\\debug ", "\\model ",  "\\clearinv",    "\\move ", ""};
  // A fixed seed gives the same lines on each run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&seed] {
    // Unsigned arithmetic wraps by definition, so the generator cannot overflow. The next line
    // takes bits 16 to 30, giving 0 to 32767.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int round = 0; round < 3000; ++round) {
    // The 10 must equal the number of entries in words: a larger one reads past the array, a
    // smaller one leaves words untried.
    std::string line = words[next() % 10];
    int length = static_cast<int>(next() % 24);
    for (int i = 0; i < length; ++i) {
      // A quarter of the characters are spaces and a quarter digits, so that arguments and counts
      // turn up often. The other half can be any byte, NUL included.
      uint32_t pick = next() % 4;
      line += pick == 0   ? ' '
              : pick == 1 ? static_cast<char>('0' + next() % 10)
                          : static_cast<char>(next() & 0xFF);
    }
    RunConsoleLine(line);
    ExpectInventoryIntact();
    // Ends the test once the slot count is wrong, instead of reporting the same fault for the
    // remaining rounds. The inventory carries over from round to round, so later rounds would
    // start from the broken state.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
