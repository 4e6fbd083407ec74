#include "scripted_game.h"

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>

#include "app/game_main.h"
#include "app/reset_game.h"

const char* const kTestSettings =
    "[settings]\nresolution_detect=0\nresolution_width=1024\nresolution_height=768\n"
    "fullscreen=0\ndebug=1\nlog=0\n[global]\nversion=v0.9 P.ALPHA\n";

std::filesystem::path GeneratedGameFolder() {
  if (const char* env = std::getenv("CINDER_GAME_DIR")) return env;
  return CINDER_GAME_DIR;
}

ScriptedGame::ScriptedGame(const std::string& settings, bool withContent,
                           ScriptedPlatform::DeviceFactory deviceFactory)
    : platform(std::move(deviceFactory)) {
  static std::atomic<int> counter{0};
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
  started_ = false;
  return GameShutdown();
}
