/*
 * Builds a throwaway game folder, makes it the working directory and puts the scripted platform in
 * place, so the real game's start-up, loop passes and shutdown run inside a test. The destructor
 * undoes this in turn. Working directory and current platform belong to the whole process, so the
 * lifetimes of two games must not overlap.
 */
#include "scripted_game.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "app/game_main.h"
#include "app/reset_game.h"

namespace {
std::string ReadTestSettings() {
  std::ifstream in(CINDER_TEST_SETTINGS, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.empty()) {
    std::fprintf(stderr, "%s: the tests' settings file is missing or empty\n",
                 CINDER_TEST_SETTINGS);
    std::abort();
  }
  return text;
}
}  // namespace

// Read during static initialisation, so a missing settings file aborts the test program before
// main.
const std::string kTestSettings = ReadTestSettings();

std::filesystem::path GeneratedGameFolder() {
  if (const char* env = std::getenv("CINDER_GAME_DIR")) return env;
  return CINDER_GAME_DIR;
}

ScriptedGame::ScriptedGame(const std::string& settings, bool withContent,
                           ScriptedPlatform::DeviceFactory deviceFactory)
    : platform(std::move(deviceFactory)) {
  static std::atomic<int> counter{0};
  // Process id and counter keep parallel test programs, and successive games in one program, in
  // separate folders.
  folder_ = std::filesystem::temp_directory_path() /
            ("cinder-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  if (!settings.empty()) std::ofstream(folder_ / "settings.ini") << settings;
  if (withContent) {
    std::filesystem::path content = GeneratedGameFolder();
    for (const char* sub : {"Models", "Materials", "Sounds"}) {
      std::error_code ec;
      std::filesystem::create_directory_symlink(content / sub, folder_ / sub, ec);
    }
  }
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  ResetGame();
  SetCurrentPlatform(&platform);
}

ScriptedGame::~ScriptedGame() {
  // Shutdown comes first, while the platform and the working folder are still in place.
  if (started_) Stop();
  SetCurrentPlatform(nullptr);
  std::filesystem::current_path(previous_);
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

bool ScriptedGame::Start() {
  started_ = GameStartup();
  return started_;
}

bool ScriptedGame::Pass(int ms) {
  platform.AdvanceClock(ms);
  return RunLoopPass();
}

// The pass that ends the loop counts too: if the third of 10 returns false, the result is 3.
int ScriptedGame::Passes(int n, int ms) {
  int run = 0;
  while (run < n) {
    ++run;
    if (!Pass(ms)) break;
  }
  return run;
}

int ScriptedGame::Stop() {
  if (!started_) return -1;
  // Cleared before the shutdown, so a second Stop, or the destructor after it, does not shut down
  // twice.
  started_ = false;
  return GameShutdown();
}

std::string ReadFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
