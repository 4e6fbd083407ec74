// Content folders built to hang or exhaust the start-up: a FIFO (and a device) where a texture,
// a mesh or a sound should be, and textures padded to the largest file read. The heavy case
// (HostileContentFiles) measures the peak resident memory of a child process.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/content_budget.h"
#include "platform/decode/png_writer.h"
#include "platform/files.h"
#include "state/sound.h"
#include "support/peak_memory.h"
#include "support/scripted_game.h"
#include "testkit/recording_device.h"

namespace {

namespace fs = std::filesystem;

// A FIFO with no writer, and links to a FIFO and to a device, as a texture, a mesh and a sound:
// each is refused at once with a message naming it, with and without the decode-ahead, where
// opening a FIFO waited for ever for a writer.
TEST(HostileContent, FifosAndDevicesAreRefusedAtOnceAndNamed) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  fs::create_directories("Hostile");
  ASSERT_EQ(mkfifo("Hostile/fifo", 0644), 0);
  const std::vector<std::string> paths = {".\\Hostile\\fifo.png", ".\\Hostile\\fifo.x",
                                          ".\\Hostile\\fifo.wav", ".\\Hostile\\zero.png"};
  for (const char* name : {"fifo.png", "fifo.x", "fifo.wav"})
    fs::create_symlink("fifo", fs::path("Hostile") / name);
  fs::create_symlink("/dev/zero", "Hostile/zero.png");
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "decoded ahead" : "read by the loaders");
    testing::internal::CaptureStderr();
    const ChildPeak run = RunInChild(
        [&] {
          if (ahead) DecodeAhead(paths, kTextureBudgetBytes);
          LoadTextureFile(*game.device(), paths[0].c_str(), kTextureBudgetBytes);
          LoadMeshFile(*game.device(), paths[1].c_str(), kMeshBudgetBytes);
          WavSound sound;
          std::string why;
          const bool refused = !ReadSoundFile(paths[2].c_str(), &sound, &why) &&
                               why == "not a regular file, not read";
          LoadTextureFile(*game.device(), paths[3].c_str(), kTextureBudgetBytes);
          FinishDecodingAhead();
          return refused;
        },
        10);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(run.ok) << "the start-up hung on a FIFO or a device";
    EXPECT_NE(said.find(".\\Hostile\\fifo.png: cannot load texture: not a regular file"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(".\\Hostile\\fifo.x: mesh file is not a regular file"), std::string::npos)
        << said;
    EXPECT_NE(said.find(".\\Hostile\\zero.png: cannot load texture: not a regular file"),
              std::string::npos)
        << said;
  }
}

// Twelve 4096 x 4096 textures, each padded (sparse, so it takes no disk) to the largest file
// read: the decode-ahead and the loaders hold the files within the budget's file bytes, each in
// a buffer of its size. Read in buffers that doubled as they grew, three workers at a time, they
// peaked at over 800 MiB.
TEST(HostileContentFiles, PaddedTexturesAreHeldWithinTheFileBudget) {
  ScriptedGame game;
  ASSERT_TRUE(game.Start());
  fs::create_directories("Hostile");
  ASSERT_TRUE(WritePng("Hostile/t0.png", std::vector<uint8_t>(4u * 4096 * 4096, 0x80), 4096, 4096));
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "t" + std::to_string(i) + ".png";
    if (i > 0) fs::copy_file("Hostile/t0.png", "Hostile/" + name);
    ASSERT_EQ(truncate(("Hostile/" + name).c_str(), static_cast<off_t>(kMaxGameFileBytes)), 0);
    paths.push_back(".\\Hostile\\" + name);
  }
  testing::internal::CaptureStderr();
  const ChildPeak load = RunInChild([&] {
    DecodeAhead(paths, kTextureBudgetBytes);
    for (const std::string& path : paths)
      LoadTextureFile(*game.device(), path.c_str(), kTextureBudgetBytes);
    FinishDecodingAhead();
    return true;
  });
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(load.ok);
  std::printf("12 padded textures of %zu MiB: peak %lld MiB, %.2f s\n", kMaxGameFileBytes >> 20,
              static_cast<long long>(load.peakGrowth >> 20), load.seconds);
  EXPECT_LT(load.peakGrowth, static_cast<int64_t>(kMaxAheadFileBytes + kMaxGameFileBytes +
                                                  kTextureBudgetBytes + 64 * kMiB));
}

}  // namespace
