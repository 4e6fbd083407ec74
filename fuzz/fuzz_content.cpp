// One content file replaced by any bytes, in a whole running game on the scripted platform with
// the recording device and audio engine: start-up loads it with the rest of the generated
// content, then the player fires every channel, goes to the workshop, clicks the weapon's parts
// and the workshop's buttons (adding and removing parts), plays at random for a while and quits.
// A bad file is refused with a message and the game plays on: start-up goes through, the weapon
// and the inventory stay consistent, and the window's close ends it with exit code 0.
//
// Input: the file's path in the game folder on the first line ("Models/weap_parts.x"; a line
// that names no content file picks one by its bytes), then the file's bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/weapon.h"
#include "platform/keys.h"
#include "state/game_state.h"
#include "support/game_buttons.h"
#include "support/game_invariants.h"
#include "support/random_play.h"
#include "support/scripted_game.h"
#include "testkit/recording_audio.h"
#include "ui/button.h"

namespace fs = std::filesystem;

namespace {

// A copy of the generated game folder made of links to its files, one of which is replaced by
// each input in turn.
fs::path mirror;
std::vector<std::string> files;  // relative paths, sorted
fs::path generated;

void Fail(const std::string& file, const char* what) {
  std::fprintf(stderr, "with a fuzzed %s: %s\n", file.c_str(), what);
  std::abort();
}

void Check(const std::string& file) {
  std::string problem = GameProblem();
  if (!problem.empty()) Fail(file, problem.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  generated = GeneratedGameFolder();
  const char* shm = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  mirror = fs::path(shm) / ("cinder-fuzz-content-" + std::to_string(getpid()));
  fs::remove_all(mirror);
  for (const char* sub : {"Models", "Materials", "Sounds"}) {
    for (const auto& entry : fs::recursive_directory_iterator(generated / sub)) {
      const fs::path relative = fs::relative(entry.path(), generated);
      if (entry.is_directory()) {
        fs::create_directories(mirror / relative);
      } else {
        fs::create_directories((mirror / relative).parent_path());
        fs::create_symlink(entry.path(), mirror / relative);
        files.push_back(relative.generic_string());
      }
    }
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) std::abort();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(mirror, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t newline = input.find('\n');
  const std::string_view name = input.substr(0, std::min(newline, input.size()));
  const std::string_view bytes =
      newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
  std::string file;
  for (const std::string& f : files)
    if (f == name) file = f;
  if (file.empty()) {
    size_t hash = 0;
    for (char c : name) hash = hash * 31 + static_cast<unsigned char>(c);
    file = files[hash % files.size()];
  }
  const fs::path path = mirror / file;
  fs::remove(path);
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

  {
    ScriptedGame game(kTestSettings, false);
    for (const char* sub : {"Models", "Materials", "Sounds"})
      fs::create_directory_symlink(mirror / sub, game.folder() / sub);
    game.platform.SetAudioFactory([] { return std::make_unique<RecordingAudioEngine>(); });
    if (!game.Start()) Fail(file, "start-up stopped");
    RandomPlay play(game, 20261222);
    play.Passes(3);
    // Every channel fired while walking and turning.
    for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
      game.platform.SetKeyHeld(vk, true);
    game.platform.SetKeyHeld('W', true);
    for (int i = 0; i < 40; ++i) {
      game.platform.MoveMouse(7, i % 5 - 2);
      play.Pass();
    }
    for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse, static_cast<int>('W')})
      game.platform.SetKeyHeld(vk, false);
    Check(file);
    // The workshop: each part clicked, parts added and removed, turned, switched.
    play.Console("\\phase 0");
    play.Passes(2);
    for (uint32_t i = 0; i < playerWeapon.parts.size() && i < 8; ++i) {
      int x = 0, y = 0;
      if (play.PartPoint(i, &x, &y)) play.ClickAt(x, y);
      play.ClickButtonCentre(GameButton("addPartButton"));
    }
    for (const Button* b : {&GameButton("nextPartButton"), &GameButton("rotateLeftButton"),
                            &GameButton("addPartButton"), &GameButton("enableButton"),
                            &GameButton("removePartButton"), &GameButton("previousPartButton"),
                            &GameButton("addPartButton")})
      play.ClickButtonCentre(*b);
    Check(file);
    for (int i = 0; i < 10 && !play.ended(); ++i) play.Act();
    if (play.ended()) Fail(file, "the game ended while playing");
    Check(file);
    // The window's close: the loop ends and the shutdown reports success.
    game.platform.PostQuitMessage(0);
    if (game.Passes(3) > 1) Fail(file, "the quit message did not end the loop");
    if (game.Stop() != 0) Fail(file, "the shutdown's exit code is not 0");
  }

  fs::remove(path);
  fs::create_symlink(generated / file, path);
  return 0;
}
