// The SDL audio engine on SDL's dummy driver (SDL_AUDIODRIVER=dummy): the device opens, voices
// play through our mixer on SDL's audio thread to the end of their buffer, and a driver that
// cannot start leaves no engine.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/desktop/desktop.h"
#include "state/sound.h"
#include "support/scripted_game.h"
#include "support/wav_bytes.h"

namespace fs = std::filesystem;

namespace {

// The render tests are meant to run on the dummy driver; make sure of it where the test runner
// did not say (a driver chosen in the environment is kept).
const bool kDummyDriver = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

// Waits (up to 10 s of wall time) until the voice has played its whole buffer.
bool PlaysToTheEnd(SourceVoice& voice) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (voice.BufferQueued()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(SdlAudio, VoicesPlayOnTheAudioThread) {
  ASSERT_TRUE(kDummyDriver);
  std::unique_ptr<AudioEngine> engine = CreateSdlAudioEngine();
  ASSERT_NE(engine, nullptr);
  std::string mono = wav::Format(1, 1, 22050, 16);
  auto format = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
  EXPECT_EQ(engine->CreateSourceVoice(format(mono), mono.size()), nullptr)
      << "a voice before the mastering voice";
  ASSERT_TRUE(engine->CreateMasteringVoice());
  std::string adpcm = wav::Format(2, 1, 22050, 4);
  EXPECT_EQ(engine->CreateSourceVoice(format(adpcm), adpcm.size()), nullptr);

  // 0.05 s of 16-bit mono at 22050 Hz and 0.05 s of float stereo at 48000 Hz.
  std::string tone(1102 * 2, '\x20');
  std::string stereo = wav::Extensible(3, 2, 48000, 32);
  std::string floats(2400 * 8, '\0');
  auto one = engine->CreateSourceVoice(format(mono), mono.size());
  auto two = engine->CreateSourceVoice(format(stereo), stereo.size());
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  one->SetVolume(0.4f);
  one->SubmitBuffer({kBufferEndOfStream, static_cast<uint32_t>(tone.size()), format(tone)});
  two->SubmitBuffer({kBufferEndOfStream, static_cast<uint32_t>(floats.size()), format(floats)});
  one->Start();
  two->Start();
  EXPECT_TRUE(PlaysToTheEnd(*one));
  EXPECT_TRUE(PlaysToTheEnd(*two));
  EXPECT_EQ(one->FramesPlayed(), 1102u);
  EXPECT_EQ(two->FramesPlayed(), 2400u);
  EXPECT_TRUE(one->Started());

  // Stopped voices hold their place while the device keeps running.
  std::string second(22050 * 2, '\x20');
  one->SubmitBuffer({kBufferEndOfStream, static_cast<uint32_t>(second.size()), format(second)});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  one->Stop();
  EXPECT_TRUE(one->BufferQueued());
  uint64_t at = one->FramesPlayed();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(one->FramesPlayed(), at);
  // The engine goes first: the voices must stay safe to use and destroy.
  engine.reset();
  one->Start();
  EXPECT_EQ(one->FramesPlayed(), at);
}

TEST(SdlAudio, DriverThatCannotStartLeavesNoEngine) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  std::unique_ptr<AudioEngine> engine = CreateSdlAudioEngine();
  std::string err = testing::internal::GetCapturedStderr();
  if (previous)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(engine, nullptr);
  EXPECT_NE(err.find("SDL audio cannot start"), std::string::npos) << err;
}

// The real start-up on the SDL engine prepares the generated sounds; one of them then plays
// through to its end.
TEST(SdlAudio, GameSoundsPlayThroughTheDevice) {
  fs::path root = fs::path(CINDER_TEST_DATA).parent_path().parent_path();
  if (!fs::exists(root / "tools/assets/CMakeLists.txt") &&
      !fs::exists(GeneratedGameFolder() / "Sounds/chest_open.wav"))
    GTEST_SKIP() << "the content generator has not landed";
  ScriptedGame game(kTestSettings, true);
  game.platform.SetAudioFactory([] { return CreateSdlAudioEngine(); });
  ASSERT_TRUE(game.Start());
  ASSERT_NE(audioEngine, nullptr);
  for (SoundSlot* slot : {&chestOpenSound, &chestCloseSound, &useNothingSound}) {
    ASSERT_NE(slot->voice, nullptr);
    EXPECT_FALSE(slot->voice->Started());
    EXPECT_TRUE(slot->voice->BufferQueued());
  }
  PlaySound(useNothingSound);
  EXPECT_TRUE(PlaysToTheEnd(*useNothingSound.voice));
  EXPECT_GT(useNothingSound.voice->FramesPlayed(), 0u);
  EXPECT_EQ(chestOpenSound.voice->FramesPlayed(), 0u);
  game.Stop();
  EXPECT_EQ(audioEngine, nullptr);
}

}  // namespace
