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
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/decode/png_writer.h"
#include "platform/keys.h"
#include "state/content.h"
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

// The textures of the generated folder, as the content set-up names them ("pips/pip00.png").
std::vector<std::string> TextureFiles() {
  std::vector<std::string> files;
  for (const std::string& f : ContentFiles())
    if (f.rfind("Materials/Textures/", 0) == 0) files.push_back(f.substr(19));
  return files;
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

// What a session in a changed copy of the generated folder showed: the player fires all three
// channels, opens the held-item carousel, goes to the workshop and closes the window.
struct Session {
  bool started = false, quitInTime = false;
  int exitCode = -1, presents = 0;
  std::string errors;
  std::vector<std::string> drawnMeshes;
  int texturesLoaded = 0, texturesEmpty = 0;
};

Session Play(const std::function<void(const fs::path& folder)>& change) {
  Session s;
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
  change(game.folder());

  testing::internal::CaptureStderr();
  s.started = game.Start();
  for (const std::string& file : TextureFiles()) {
    const Texture* t = ContentTexture(file.c_str());
    ++(t && !t->Empty() ? s.texturesLoaded : s.texturesEmpty);
  }
  auto pass = [&] {
    const bool going = game.Pass();
    for (const RecordedCall& call : device->calls) {
      if (call.kind == RecordedCall::Present) ++s.presents;
      if (call.kind == RecordedCall::DrawSubset &&
          std::find(s.drawnMeshes.begin(), s.drawnMeshes.end(), call.text) == s.drawnMeshes.end())
        s.drawnMeshes.push_back(call.text);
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
  if (s.started) {
    pass();              // the firing set-up
    console("range 1");  // the range's target stands are drawn too, and shots meet them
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
    for (int i = 0; i < 3 && !s.quitInTime; ++i) s.quitInTime = !pass();
    s.exitCode = game.Stop();
  }
  s.errors = testing::internal::GetCapturedStderr();
  return s;
}

void ExpectPlayedAndQuit(const Session& s) {
  ASSERT_TRUE(s.started) << s.errors;
  EXPECT_TRUE(s.quitInTime) << "the window's close did not end the loop";
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_GE(s.presents, 35) << s.errors;
}

class BadContent : public testing::TestWithParam<Case> {};

TEST_P(BadContent, StartsNamesTheFileDrawsTheRestAndQuits) {
  const Case& c = GetParam();
  const Session s = Play([&](const fs::path& folder) {
    if (c.damage != Damage::None) Damaged(folder / c.file, c.damage);
  });
  ExpectPlayedAndQuit(s);
  for (const std::string& f : ContentFiles()) {
    const bool named = s.errors.find(BaseName(f)) != std::string::npos;
    if (f == c.file) {
      EXPECT_TRUE(named) << "standard error does not name " << f << ":\n" << s.errors;
    } else {
      EXPECT_FALSE(named) << "standard error names " << f << ":\n" << s.errors;
    }
    if (fs::path(f).extension() == ".x" && f != c.file) {
      const bool drawn = std::any_of(
          s.drawnMeshes.begin(), s.drawnMeshes.end(),
          [&](const std::string& m) { return m.find(BaseName(f)) != std::string::npos; });
      EXPECT_TRUE(drawn) << BaseName(f) << " was never drawn";
    }
  }
}

// A folder whose content would take more memory than the game allows it: what would pass the
// budget is refused with a message naming the file, and the game plays on.
TEST(ContentBudget, TexturesPastTheBudgetAreRefusedAndTheGamePlaysOn) {
  // One 4096 x 4096 image (64 MiB decoded, a few kilobytes on disk) in place of every texture.
  const fs::path big = fs::path(CINDER_TEST_OUTPUT) / "budget_4096.png";
  fs::create_directories(big.parent_path());
  ASSERT_TRUE(WritePng(big.string(), std::vector<uint8_t>(4u * 4096 * 4096, 0x80), 4096, 4096));
  const std::vector<std::string> textures = TextureFiles();
  const Session s = Play([&](const fs::path& folder) {
    for (const std::string& file : textures)
      fs::copy_file(big, folder / "Materials" / "Textures" / file,
                    fs::copy_options::overwrite_existing);
  });
  ExpectPlayedAndQuit(s);
  // Three fill the 192 MiB; each of the others is named with the reason.
  EXPECT_EQ(s.texturesLoaded, 3);
  EXPECT_EQ(s.texturesEmpty, static_cast<int>(textures.size()) - 3);
  size_t refusals = 0;
  for (size_t at = 0;
       (at = s.errors.find(
            ": a 4096x4096 texture takes 64 MiB, more than the 0 MiB left for textures; not loaded",
            at)) != std::string::npos;
       ++at)
    ++refusals;
  EXPECT_EQ(refusals, textures.size() - 3) << s.errors;
}

TEST(ContentBudget, MeshesPastTheBudgetAreRefusedAndTheGamePlaysOn) {
  // Two honest vertex lists of 13 MB, each within what one file may make (70 MB of mesh data),
  // and both together more than all meshes may take.
  std::string list = "xof 0303txt 0032\nMesh { 2200000;";
  list.reserve(14u << 20);
  for (int i = 0; i < 2'200'000; ++i) list += "0,0,0,";
  list += "; 1; 3;0,1,2;; }";
  const Session s = Play([&](const fs::path& folder) {
    for (const char* mesh : {"chara_PH2.x", "weap_parts.x"})
      std::ofstream(folder / "Models" / mesh, std::ios::binary) << list;
  });
  ExpectPlayedAndQuit(s);
  EXPECT_EQ(s.errors.find("chara_PH2.x"), std::string::npos) << s.errors;
  const size_t refused = s.errors.find("weap_parts.x: the mesh takes 68 MiB, more than the ");
  EXPECT_NE(refused, std::string::npos) << s.errors;
  EXPECT_NE(s.errors.find("MiB left for meshes; not loaded", refused), std::string::npos)
      << s.errors;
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
