// The game started with one asset of its folder missing, cut short or replaced by garbage: it
// starts, names that file on standard error (and no other), draws its frames with every other
// mesh, and quits with exit code 0. The meshes go through the X reader, the textures through the
// PNG decoder (the render tests' scripted platforms decode with the desktop's) and the sounds
// through the WAV reader, on the recording device and audio engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "support/scripted_game.h"
#include "testkit/recording_audio.h"
#include "testkit/recording_device.h"

namespace fs = std::filesystem;

namespace {

enum class Damage { None, Missing, Truncated, Garbage };

struct Case {
  std::string file;  // relative to the game folder, '/' separated
  Damage damage;
};

// Every mesh, texture and sound of the generated folder.
std::vector<std::string> ContentFiles() {
  std::vector<std::string> files;
  const fs::path root = GeneratedGameFolder();
  for (const char* sub : {"Models", "Materials", "Sounds"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / sub)) {
      const std::string ext = entry.path().extension().string();
      if (entry.is_regular_file() && (ext == ".x" || ext == ".png" || ext == ".wav"))
        files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<Case> Cases() {
  std::vector<Case> cases{{"", Damage::None}};
  for (const std::string& f : ContentFiles())
    for (Damage d : {Damage::Missing, Damage::Truncated, Damage::Garbage}) cases.push_back({f, d});
  return cases;
}

std::string BaseName(const std::string& path) {
  return fs::path(path).filename().string();
}

void Damaged(const fs::path& file, Damage damage) {
  std::vector<char> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  fs::remove(file);
  if (damage == Damage::Missing) return;
  if (damage == Damage::Truncated) bytes.resize(bytes.size() / 2);
  if (damage == Damage::Garbage) {
    // The same length of bytes from a fixed little generator.
    uint32_t state = 12345;
    for (char& b : bytes) {
      state = state * 1103515245u + 12345u;
      b = static_cast<char>(state >> 16);
    }
  }
  std::ofstream(file, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class BadContent : public testing::TestWithParam<Case> {};

TEST_P(BadContent, StartsNamesTheFileDrawsTheRestAndQuits) {
  const Case& c = GetParam();
  RecordingDevice* device = nullptr;
  ScriptedGame game(kTestSettings, false, [&device](const DeviceParams& params) {
    auto made = std::make_unique<RecordingDevice>(params);
    device = made.get();
    return made;
  });
  game.platform.SetAudioFactory([] { return std::make_unique<RecordingAudioEngine>(); });
  const fs::path root = GeneratedGameFolder();
  for (const char* sub : {"Models", "Materials", "Sounds"})
    fs::copy(root / sub, game.folder() / sub, fs::copy_options::recursive);
  if (c.damage != Damage::None) Damaged(game.folder() / c.file, c.damage);

  testing::internal::CaptureStderr();
  const bool started = game.Start();
  std::vector<std::string> drawnMeshes;
  int presents = 0;
  auto pass = [&] {
    const bool going = game.Pass();
    for (const RecordedCall& call : device->calls) {
      if (call.kind == RecordedCall::Present) ++presents;
      if (call.kind == RecordedCall::DrawSubset &&
          std::find(drawnMeshes.begin(), drawnMeshes.end(), call.text) == drawnMeshes.end())
        drawnMeshes.push_back(call.text);
    }
    device->ClearCalls();
    return going;
  };
  auto console = [&](const std::string& line) {
    game.platform.PressKey(key::kBackslash, '\\');
    game.platform.ReleaseKey(key::kBackslash);
    game.platform.TypeText(line + "\r");
    pass();
  };
  int exitCode = -1;
  bool quitInTime = false;
  if (started) {
    pass();  // the firing set-up
    // All three channels for a while: sparks, beams and flames in flight.
    for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
      game.platform.SetKeyHeld(vk, true);
    for (int i = 0; i < 30; ++i) pass();
    for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
      game.platform.SetKeyHeld(vk, false);
    // The held-item carousel of the inventory menu, then the workshop.
    game.platform.SetKeyHeld('E', true);
    pass();
    game.platform.SetKeyHeld('E', false);
    for (int i = 0; i < 3; ++i) pass();
    game.platform.PressKey(key::kEscape, 27);
    game.platform.ReleaseKey(key::kEscape);
    pass();
    console("phase 0");
    for (int i = 0; i < 3; ++i) pass();
    game.platform.QueueMessage(kMsgDestroy);
    for (int i = 0; i < 3 && !quitInTime; ++i) quitInTime = !pass();
    exitCode = game.Stop();
  }
  const std::string errors = testing::internal::GetCapturedStderr();

  ASSERT_TRUE(started) << errors;
  EXPECT_TRUE(quitInTime) << "the window's close did not end the loop";
  EXPECT_EQ(exitCode, 0);
  EXPECT_GE(presents, 35) << errors;
  for (const std::string& f : ContentFiles()) {
    const bool named = errors.find(BaseName(f)) != std::string::npos;
    if (f == c.file) {
      EXPECT_TRUE(named) << "standard error does not name " << f << ":\n" << errors;
    } else {
      EXPECT_FALSE(named) << "standard error names " << f << ":\n" << errors;
    }
    if (fs::path(f).extension() == ".x" && f != c.file) {
      const bool drawn = std::any_of(
          drawnMeshes.begin(), drawnMeshes.end(),
          [&](const std::string& m) { return m.find(BaseName(f)) != std::string::npos; });
      EXPECT_TRUE(drawn) << BaseName(f) << " was never drawn";
    }
  }
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
  static const char* const kDamage[] = {"intact", "missing", "truncated", "garbage"};
  std::string name = info.param.file.empty() ? "nothing" : BaseName(info.param.file);
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name + "_" + kDamage[static_cast<int>(info.param.damage)];
}

INSTANTIATE_TEST_SUITE_P(EachAsset, BadContent, testing::ValuesIn(Cases()), CaseName);

}  // namespace
