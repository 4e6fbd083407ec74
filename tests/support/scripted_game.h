// Runs the real game on the scripted platform in a temporary game folder: a settings.ini of the
// test's choosing, and the generated content folders linked in when asked for.
#pragma once
#include <filesystem>
#include <string>

#include "testkit/recording_device.h"
#include "testkit/scripted_platform.h"

// tests/support/settings.ini: a windowed 1024 x 768 game with the debug overlay and no log.
extern const std::string kTestSettings;

class ScriptedGame {
 public:
  explicit ScriptedGame(const std::string& settings = kTestSettings, bool withContent = false,
                        ScriptedPlatform::DeviceFactory deviceFactory = nullptr);
  ~ScriptedGame();
  ScriptedGame(const ScriptedGame&) = delete;
  ScriptedGame& operator=(const ScriptedGame&) = delete;

  // Start-up in its order; false when it stopped.
  bool Start();
  // One loop pass after the clock moved by ms; false when the loop ended.
  bool Pass(int ms = 16);
  // Passes until the loop ends or n passes ran; returns the passes run.
  int Passes(int n, int ms = 16);
  // Shutdown; returns the exit code.
  int Stop();

  ScriptedPlatform platform;
  RecordingDevice* device() const { return platform.recording(); }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
  bool started_ = false;
};

// A file's bytes; empty when it cannot be read.
std::string ReadFileText(const std::filesystem::path& path);

// The generated game folder of this build.
std::filesystem::path GeneratedGameFolder();
