// With the test range off (no "range" key, no "\range" line), the firing phase flies every shot as
// the game always has: a session of firing all three channels, walking and turning, frames of
// changing length, a trip to the workshop that changes the weapon, and firing again gives, pass by
// pass, exactly the shots (count, order, types, launch frames, distances and positions) recorded
// in tests/data/range_off_shots.txt, which was written by the game before the range existed.
//
// CINDER_UPDATE_REFERENCES=1 rewrites the record from the game as it is (after a deliberate
// change to how shots fly).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "firing/shots.h"
#include "model/inventory.h"
#include "model/weapon.h"
#include "platform/keys.h"
#include "support/scripted_game.h"

namespace {

// A 64-bit FNV-1a over the bytes of every shot field, in list order.
class Digest {
 public:
  void Add(const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001B3ull;
  }
  void Add(float f) { Add(&f, sizeof f); }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::string ShotLine(int pass) {
  Digest d;
  for (const Shot& s : Shots.shots) {
    d.Add(&s.type, sizeof s.type);
    d.Add(s.travelled);
    d.Add(s.position.x);
    d.Add(s.position.y);
    d.Add(s.position.z);
    for (const auto& row : s.launch.m)
      for (float f : row) d.Add(f);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%d %zu %016llx", pass, Shots.shots.size(),
                static_cast<unsigned long long>(d.value()));
  return text;
}

class RangeOff : public ::testing::Test {
 protected:
  void Run(int passes, int ms = 16) {
    for (int i = 0; i < passes; ++i) {
      ASSERT_TRUE(game.Pass(ms));
      lines.push_back(ShotLine(static_cast<int>(lines.size())));
    }
  }
  void Hold(std::initializer_list<int> keys, bool held) {
    for (int k : keys) game.platform.SetKeyHeld(k, held);
  }
  void Console(const std::string& line) {
    game.platform.PressKey(key::kBackslash, '\\');
    game.platform.ReleaseKey(key::kBackslash);
    game.platform.TypeText(line + "\r");
  }

  ScriptedGame game{kTestSettings, /*withContent=*/true};
  std::vector<std::string> lines;
};

TEST_F(RangeOff, ShotsFlyFrameByFrameAsRecorded) {
  ASSERT_TRUE(game.Start());
  Run(2);  // the firing set-up and the first frame
  // All three channels while walking forward and turning, at changing frame lengths.
  Hold({key::kLeftMouse, key::kRightMouse, key::kMiddleMouse, 'W'}, true);
  for (int i = 0; i < 30; ++i) {
    game.platform.MoveMouse(i % 7 - 3, i % 5 - 2);
    Run(1, i % 3 == 0 ? 33 : 16);
  }
  Hold({'W'}, false);
  Hold({'D'}, true);
  Run(12, 7);
  Hold({'D', key::kRightMouse}, false);
  Run(20);
  Hold({key::kLeftMouse, key::kMiddleMouse}, false);
  Run(10);

  // The workshop: a second rifle barrel on body 01's free side slot, the flamethrower switched
  // off; the shots in flight wait meanwhile.
  Console("phase 0");
  Run(3);
  SelectPart(1, 1);
  AddPart(PlayerItems.PlayerInventory.slots[11].part, 2);  // the assault rifle barrel's item
  Run(2);
  playerWeapon.parts[11].enabled = false;
  Run(2);
  Console("phase 1");
  Run(3);

  // Both rifle barrels and the laser, then everything flies out to its range.
  Hold({key::kLeftMouse, key::kMiddleMouse, key::kRightMouse, 'A'}, true);
  Run(25, 21);
  Hold({key::kLeftMouse, key::kMiddleMouse, key::kRightMouse, 'A'}, false);
  Run(80);
  EXPECT_TRUE(Shots.shots.empty());

  const std::string record = std::string(CINDER_TEST_DATA) + "/range_off_shots.txt";
  if (const char* update = std::getenv("CINDER_UPDATE_REFERENCES"); update && *update == '1') {
    std::ofstream out(record);
    for (const std::string& l : lines) out << l << '\n';
    return;
  }
  std::ifstream in(record);
  ASSERT_TRUE(in) << record << " cannot be read";
  std::vector<std::string> expected;
  for (std::string l; std::getline(in, l);) expected.push_back(l);
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], expected[i]) << "pass " << i;
}

}  // namespace
