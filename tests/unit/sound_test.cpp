// The RIFF chunk reader, the sound loader with its refusals, the mixer's conversions and the
// prepared sounds of a real start-up.
#include "state/sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/decode/wav.h"
#include "state/settings.h"
#include "support/scripted_game.h"
#include "support/wav_bytes.h"
#include "testkit/recording_audio.h"

namespace fs = std::filesystem;
using namespace wav;

namespace {

// Names for the result column, so that a row of the table reads without counting its fields.
constexpr bool kFound = true, kNotFound = false;

// A 16-byte format record: tag 1, one channel, 44100 Hz, 16 bits. The tables below copy it during
// static set-up, which runs from top to bottom within a file, so it must stay above them.
const std::string kMono16 = Format(1, 1, 44100, 16);
const std::string kEight = Pcm16({1, 2, 3, 4});  // 8 bytes of samples

// One walk over a file image. A row that expects kNotFound leaves out size and position, because
// they are not compared then.
struct ChunkCase {
  const char* name;
  std::string file;
  const char* code;
  bool result;
  // The size is the one written in the chunk's header, even when the file is shorter; the position
  // is the offset of the first byte after that header.
  uint32_t size = 0, position = 0;
};

// Packs four characters with the first in the lowest byte, as a little-endian read of the file
// would: "RIFF" gives 0x46464952. The inner casts keep characters above 0x7F from spreading their
// sign bit. The string must have at least four characters.
uint32_t Code(const char* c) {
  return static_cast<uint32_t>(static_cast<uint8_t>(c[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c[3])) << 24);
}

// Positions worked out from the layout: RIFF header 0..12, then each chunk's 8-byte header.
const ChunkCase kChunkCases[] = {
    {"RiffGivesTheFormType", File(kMono16, kEight), "RIFF", kFound, 4, 8},
    {"FirstChunkAfterFormType", File(kMono16, kEight), "fmt ", kFound, 16, 20},
    {"DataAfterFormat", File(kMono16, kEight), "data", kFound, 8, 44},
    {"ListBetweenFormatAndData",
     Riff(Chunk("fmt ", kMono16) + Chunk("LIST", "INFOabcdef") + Chunk("data", kEight)), "data",
     kFound, 8, 62},
    {"ListItself",
     Riff(Chunk("fmt ", kMono16) + Chunk("LIST", "INFOabcdef") + Chunk("data", kEight)), "LIST",
     kFound, 10, 44},
    {"NoDataChunkEndsAtEndOfFile", Riff(Chunk("fmt ", kMono16)), "data", kNotFound},
    {"EmptyFile", "", "fmt ", kNotFound},
    {"TruncatedHeader", "RIFF" + Bytes({0x24, 0}), "RIFF", kNotFound},
    {"HeaderWithoutFormType", "RIFF" + Le32(4), "RIFF", kFound, 4, 8},
    {"HeaderWithoutFormTypeHasNoChunks", "RIFF" + Le32(4), "fmt ", kNotFound},
    {"ZeroRiffSizeStopsTheWalk",
     ChunkSized("RIFF", 0, "WAVE" + Chunk("fmt ", kMono16) + Chunk("data", kEight)), "fmt ",
     kNotFound},
    {"ZeroRiffSizeStillFindsRiff", ChunkSized("RIFF", 0, "WAVE" + Chunk("fmt ", kMono16)), "RIFF",
     kFound, 4, 8},
    {"RiffSizeIsNoLimit",
     ChunkSized("RIFF", 4, "WAVE") + Chunk("fmt ", kMono16) + Chunk("data", kEight), "data", kFound,
     8, 44},
    {"NoRiffHeaderFirstChunkFound", Chunk("fmt ", kMono16) + Chunk("data", kEight), "fmt ", kFound,
     16, 8},
    {"NoRiffHeaderStopsAfterFirstChunk", Chunk("fmt ", kMono16) + Chunk("data", kEight), "data",
     kNotFound},
    {"OddSizeWithoutPadByte", Riff(Chunk("junk", "abc") + Chunk("data", kEight)), "data", kFound, 8,
     31},
    // The pad byte shifts every later header by one: "\0dat" with size 0x0861, past the end.
    {"OddSizeWithPadByteLosesTheRest",
     Riff(ChunkSized("junk", 3, std::string("abc\0", 4)) + Chunk("data", kEight)), "data",
     kNotFound},
    {"ChunkPastTheEndIsFound", Riff(Chunk("fmt ", kMono16) + ChunkSized("data", 1000, kEight)),
     "data", kFound, 1000, 44},
    {"HugeDataSizeIsFound", Riff(Chunk("fmt ", kMono16) + ChunkSized("data", 0xFFFFFFFF, kEight)),
     "data", kFound, 0xFFFFFFFF, 44},
    {"HugeSizeSkipsPastTheEnd",
     Riff(Chunk("fmt ", kMono16) + ChunkSized("LIST", 0xFFFFFFF0, "") + Chunk("data", kEight)),
     "data", kNotFound},
    {"HugeSizeItselfFound",
     Riff(Chunk("fmt ", kMono16) + ChunkSized("LIST", 0xFFFFFFF0, "") + Chunk("data", kEight)),
     "LIST", kFound, 0xFFFFFFF0, 44},
};

class FindRiffChunkTest : public ::testing::TestWithParam<ChunkCase> {};

// Traced for "ListBetweenFormatAndData": the chunks start at 12, "fmt " has its 16 bytes at 20, so
// the LIST header is at 36 and its 10 bytes at 44. The next header is at 54, which puts the data
// at 62. Odd sizes are not rounded up: 3 bytes of junk at 20 put the next header at 23 and its
// contents at 31.
TEST_P(FindRiffChunkTest, Walk) {
  const ChunkCase& c = GetParam();
  // Recognisable starting values make an output that was never written differ from every expected
  // one.
  uint32_t size = 0xDEADBEEF, position = 0xDEADBEEF;
  const bool found = FindRiffChunk(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(),
                                   Code(c.code), &size, &position);
  EXPECT_EQ(found, c.result);
  // After a failed search the outputs carry no meaning here, so they are left unchecked.
  if (c.result == kFound) {
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(position, c.position);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindRiffChunkTest, ::testing::ValuesIn(kChunkCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened or read is named with the reason; a failed read carries the
// system's error number (EISDIR, 21, for a folder).
TEST(SoundFile, FilesThatCannotBeReadAreSkippedWithTheReason) {
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("cinder-sound-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // The folder itself serves as the unreadable file: it exists, but reading it fails. The last two
  // digits of the code, 0x15, are the 21 of EISDIR.
  const struct {
    std::string path;
    const char* message;
  } cases[] = {
      {folder.string(), "skipped: it cannot be read (error 0x80070015)"},
      {(folder / "missing.wav").string(), "skipped: the file cannot be opened"},
  };
  for (const auto& c : cases) {
    SoundSlot slot;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadSoundFile(c.path.c_str(), 1.0f, &slot));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("sound " + c.path + " " + c.message), std::string::npos) << err;
    EXPECT_TRUE(slot.samples.empty());
  }
  fs::remove_all(folder);
}

// An engine at 44100 Hz stereo made through the platform, as start-up makes it.
class SoundTest : public ::testing::Test {
 protected:
  // The factory runs when the platform is asked for an engine, not here, so the platform has to be
  // made current before StartAudioEngine. It reads rate and channels at that moment, which lets a
  // test change them and start again.
  void SetUp() override {
    platform.SetAudioFactory([this] {
      auto made = std::make_unique<RecordingAudioEngine>(rate, channels);
      // The unique_ptr hands ownership to the game's audio code; this plain pointer only lets the
      // test look on, and it dangles once ReleaseAudio has run.
      engine = made.get();
      return made;
    });
    SetCurrentPlatform(&platform);
    StartAudioEngine();
    CreateMasteringVoice();
    // Shows that the game uses the engine the factory made, so the recorded calls really are the
    // game's.
    ASSERT_EQ(audioEngine, engine);
  }
  // The voice has to go while its engine still exists. Left to the slot's destructor, it would be
  // freed only after ReleaseAudio. The platform is detached last, before the member itself is
  // destroyed.
  void TearDown() override {
    slot.voice.reset();
    ReleaseAudio();
    SetCurrentPlatform(nullptr);
  }
  // Leaves out the first recorded call, the mastering voice made in SetUp. It counts on that call
  // being there; on an empty list the range would be invalid.
  std::vector<std::string> CallsAfterMastering() const {
    return {engine->calls().begin() + 1, engine->calls().end()};
  }
  // Loads bytes as "test.wav" at volume 0.5; returns what went to standard error.
  std::string Load(const std::string& bytes, bool* loaded) {
    testing::internal::CaptureStderr();
    // This copy dies when the function returns, so the slot has to hold its own samples for the
    // later checks to be valid.
    std::vector<uint8_t> v = Vec(bytes);
    *loaded = LoadSoundFromMemory(v.data(), v.size(), "test.wav", 0.5f, &slot);
    return testing::internal::GetCapturedStderr();
  }

  // Read by the factory each time an engine is made; changing them does not affect an engine that
  // already runs.
  int rate = 44100, channels = 2;
  ScriptedPlatform platform;
  RecordingAudioEngine* engine = nullptr;
  SoundSlot slot;
};

// What a slot must look like after a refused load. The capacity check asks for more than a cleared
// vector: the memory has to be given back as well. The voice, the buffer's fields and the format
// bytes must be zero too.
void ExpectEmpty(const SoundSlot& slot) {
  EXPECT_EQ(slot.voice, nullptr);
  EXPECT_TRUE(slot.samples.empty());
  EXPECT_EQ(slot.samples.capacity(), 0u);
  EXPECT_EQ(slot.buffer.audioBytes, 0u);
  EXPECT_EQ(slot.buffer.flags, 0u);
  EXPECT_EQ(slot.buffer.audioData, nullptr);
  for (uint8_t b : slot.format) EXPECT_EQ(b, 0);
}

// One file that must be turned down, with the part of the message that gives the reason.
struct RefusedCase {
  const char* name;
  std::string file;
  const char* why;
};

// Four bytes of samples, enough to make a file playable, so that each row is refused for its own
// fault and not for lack of sound.
const std::string kDataTwo = Pcm16({1, 2});
const RefusedCase kRefused[] = {
    {"NoFormat", Riff(Chunk("data", kDataTwo)), "it has no \"fmt \" chunk"},
    {"NoData", Riff(Chunk("fmt ", kMono16)), "it has no \"data\" chunk"},
    {"Empty", "", "it has no \"fmt \" chunk"},
    {"TruncatedHeader", "RIFF" + Bytes({0x24}), "it has no \"fmt \" chunk"},
    {"ZeroRiffSize",
     ChunkSized("RIFF", 0, "WAVE" + Chunk("fmt ", kMono16) + Chunk("data", kDataTwo)),
     "it has no \"fmt \" chunk"},
    {"PaddedOddChunk",
     Riff(Chunk("fmt ", kMono16) + ChunkSized("LIST", 3, std::string("abc\0", 4)) +
          Chunk("data", kDataTwo)),
     "it has no \"data\" chunk"},
    {"FormatPastTheEnd", Riff(ChunkSized("fmt ", 40, kMono16)),
     "its \"fmt \" chunk runs past the end of the file"},
    {"HugeFormat", Riff(ChunkSized("fmt ", 0xFFFFFFF0, kMono16)),
     "its \"fmt \" chunk runs past the end of the file"},
    {"DataPastTheEnd", Riff(Chunk("fmt ", kMono16) + ChunkSized("data", 1000, kDataTwo)),
     "its \"data\" chunk runs past the end of the file"},
    {"HugeData", Riff(Chunk("fmt ", kMono16) + ChunkSized("data", 0xFFFFFFFF, kDataTwo)),
     "its \"data\" chunk runs past the end of the file"},
    {"DataOneBytePastTheEnd", Riff(Chunk("fmt ", kMono16) + ChunkSized("data", 5, "abcd")),
     "its \"data\" chunk runs past the end of the file"},
    {"SamplesOverTheBudget", File(kMono16, std::string((8u << 20) + 2, '\0')),
     "its samples take more than 8 MiB"},
    {"ShortFormatRecord", File(kMono16.substr(0, 12), kDataTwo), "its format cannot be played"},
    {"Adpcm", File(Format(2, 1, 44100, 4), kDataTwo), "its format cannot be played"},
    {"Pcm24", File(Format(1, 2, 44100, 24), kDataTwo), "its format cannot be played"},
    {"Float64", File(Format(3, 1, 44100, 64), kDataTwo), "its format cannot be played"},
    {"Float16", File(Format(3, 1, 44100, 16), kDataTwo), "its format cannot be played"},
    {"ThreeChannels", File(Format(1, 3, 44100, 16), kDataTwo), "its format cannot be played"},
    {"NoChannels", File(Format(1, 0, 44100, 16), kDataTwo), "its format cannot be played"},
    {"RateZero", File(Format(1, 1, 0, 16), kDataTwo), "its format cannot be played"},
    {"RateTooHigh", File(Format(1, 1, 200001, 16), kDataTwo), "its format cannot be played"},
    {"WrongBlockSize", File(Format(1, 2, 44100, 16, 2), kDataTwo), "its format cannot be played"},
    {"ExtensibleUnknownSubFormat", File(Extensible(2, 1, 44100, 16), kDataTwo),
     "its format cannot be played"},
    {"ExtensibleCutShort", File(Extensible(1, 1, 44100, 16).substr(0, 24), kDataTwo),
     "its format cannot be played"},
};

// SoundTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in Test a second time.
class RefusedSoundTest : public SoundTest, public ::testing::WithParamInterface<RefusedCase> {};

// The size limits are tested right at their edges: a "data" header that says 5 over 4 bytes is
// refused, and so are 8 MiB plus 2 bytes, one 16-bit sample too many.
TEST_P(RefusedSoundTest, SkippedWithMessageNamingTheFile) {
  // Starts as true so that the false checked below has to come from the loader.
  bool loaded = true;
  std::string err = Load(GetParam().file, &loaded);
  EXPECT_FALSE(loaded);
  EXPECT_NE(err.find("sound test.wav skipped: "), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().why), std::string::npos) << err;
  ExpectEmpty(slot);
  // A refusal must come before any voice is created, not create one and drop it again.
  EXPECT_TRUE(CallsAfterMastering().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedSoundTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// One file that must load, with the exact bytes expected in the slot.
struct LoadedCase {
  const char* name;
  std::string file;
  std::string record;   // what the 40-byte format record must hold (zero-filled after)
  std::string samples;  // what the samples must be
};

// Two frames of two 8-bit samples each.
const std::string kStereo8 = Bytes({0x80, 0x90, 0x70, 0x60});
const LoadedCase kLoaded[] = {
    {"Pcm16Mono", File(kMono16, kEight), kMono16, kEight},
    {"Pcm8Stereo", File(Format(1, 2, 8000, 8), kStereo8), Format(1, 2, 8000, 8), kStereo8},
    {"FloatMono", File(Format(3, 1, 48000, 32), Floats({0.5f, -0.5f})), Format(3, 1, 48000, 32),
     Floats({0.5f, -0.5f})},
    {"ExtensiblePcm", File(Extensible(1, 2, 22050, 16), kEight), Extensible(1, 2, 22050, 16),
     kEight},
    {"ExtensibleFloat", File(Extensible(3, 2, 96000, 32), Floats({1, 0})),
     Extensible(3, 2, 96000, 32), Floats({1, 0})},
    // Only the record's 40 bytes are taken from a longer "fmt " chunk.
    {"FormatLongerThanRecord", File(Extensible(1, 1, 44100, 16) + std::string(300, '\x7f'), kEight),
     Extensible(1, 1, 44100, 16), kEight},
    {"FormatWithEmptyExtraSize", File(kMono16 + Le16(0), kEight), kMono16 + Le16(0), kEight},
    {"ListBetween",
     Riff(Chunk("fmt ", kMono16) + Chunk("LIST", "INFOISFT") + Chunk("data", kEight)), kMono16,
     kEight},
    {"DataBeforeFormat", Riff(Chunk("data", kEight) + Chunk("fmt ", kMono16)), kMono16, kEight},
    {"UnpaddedOddChunk",
     Riff(Chunk("junk", "abc") + Chunk("fmt ", kMono16) + Chunk("data", kEight)), kMono16, kEight},
    {"PartFrameAtTheEnd", File(kMono16, "abcde"), kMono16, "abcde"},
    {"EmptyData", File(kMono16, ""), kMono16, ""},
};

class LoadedSoundTest : public SoundTest, public ::testing::WithParamInterface<LoadedCase> {};

// Checks the state between loading and playing: the voice exists, has its volume and its buffer,
// and has not been started.
TEST_P(LoadedSoundTest, VoicePreparedNotStarted) {
  const LoadedCase& c = GetParam();
  bool loaded = false;
  std::string err = Load(c.file, &loaded);
  ASSERT_TRUE(loaded) << err;
  EXPECT_EQ(err, "");
  std::string record(reinterpret_cast<const char*>(slot.format), sizeof slot.format);
  // The slot's record is always 40 bytes: a 16-byte record is followed by 24 zeros. A row's record
  // must not be longer than 40, or the subtraction would wrap to a huge count.
  EXPECT_EQ(record, c.record + std::string(40 - c.record.size(), '\0'));
  // Samples are taken over as they are. Five bytes of 16-bit mono stay five bytes, although the
  // last one is only half a sample, and empty data loads as well.
  EXPECT_EQ(std::string(slot.samples.begin(), slot.samples.end()), c.samples);
  EXPECT_EQ(slot.buffer.flags, 0x40u);
  EXPECT_EQ(slot.buffer.audioBytes, c.samples.size());
  // The buffer points into the slot's own vector, so the samples must not be resized or freed
  // while the voice may still read them.
  EXPECT_EQ(slot.buffer.audioData, slot.samples.data());
  ASSERT_NE(slot.voice, nullptr);
  EXPECT_FALSE(slot.voice->Started());
  EXPECT_FLOAT_EQ(slot.voice->Volume(), 0.5f);
  // The order counts as well as the calls: volume first, then the buffer. The 0 is the voice's
  // number, so eight bytes of samples give "SubmitBuffer 0 8 0x40".
  std::vector<std::string> expected = {
      "CreateSourceVoice 0", "SetVolume 0 0.5",
      "SubmitBuffer 0 " + std::to_string(c.samples.size()) + " 0x40"};
  EXPECT_EQ(CallsAfterMastering(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadedSoundTest, ::testing::ValuesIn(kLoaded),
                         [](const auto& info) { return std::string(info.param.name); });

// The second load is refused, and the first sound must not survive it. A loader that emptied the
// slot only on success would leave the old voice in place.
TEST_F(SoundTest, ReloadingEmptiesTheSlotFirst) {
  bool loaded = false;
  Load(File(kMono16, kEight), &loaded);
  ASSERT_TRUE(loaded);
  Load(File(Format(2, 1, 44100, 4), kEight), &loaded);
  EXPECT_FALSE(loaded);
  ExpectEmpty(slot);
}

// --- mixing ---

struct MixCase {
  // One short sound rendered to the end. The record and samples are what a file would hold; rate
  // and channels belong to the output.
  const char* name;
  std::string record;
  std::string samples;
  int rate, channels;
  float volume;
  // Its length also sets how many frames are rendered. Each row ends with a frame of silence to
  // show that nothing plays on after the last sample.
  std::vector<float> output;  // rendered frames x channels, worked out by hand
};

// Used as an input sample that must come out as 0; an expected NaN could not be checked, since it
// compares equal to nothing.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const MixCase kMixes[] = {
    // 16384 / 32768 = 0.5, -32768 / 32768 = -1, both halved; mono spread to both sides.
    {"Pcm16MonoToStereo",
     kMono16,
     Pcm16({16384, -32768}),
     44100,
     2,
     0.5f,
     {0.25f, 0.25f, -0.5f, -0.5f, 0, 0}},
    // (192 - 128) / 128 = 0.5 with 0 folded: 0.25; (0 - 128) / 128 = -1 with 127 / 128.
    {"Pcm8StereoToMono",
     Format(1, 2, 44100, 8),
     Bytes({192, 128, 0, 255}),
     44100,
     1,
     1.0f,
     {0.25f, (-1.0f + 127.0f / 128.0f) / 2, 0}},
    {"FloatStereoClippedAndNaNSilenced",
     Format(3, 2, 44100, 32),
     Floats({0.25f, -0.75f, 2.0f, kNaN}),
     44100,
     2,
     1.0f,
     {0.25f, -0.75f, 1.0f, 0, 0, 0}},
    {"ExtensibleFloatStereo",
     Extensible(3, 2, 48000, 32),
     Floats({0.125f, -0.5f}),
     48000,
     2,
     2.0f,
     {0.25f, -1.0f, 0, 0}},
    {"MonoIntoSixChannels",
     kMono16,
     Pcm16({16384}),
     44100,
     6,
     1.0f,
     {0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    // Half the output rate: every other output frame lies halfway between two source frames;
    // the last one holds its value.
    {"Upsampled",
     Format(1, 1, 22050, 16),
     Pcm16({0, 16384}),
     44100,
     1,
     1.0f,
     {0, 0.25f, 0.5f, 0.5f, 0}},
    {"Downsampled",
     Format(1, 1, 88200, 16),
     Pcm16({8192, 16384, -8192, 0}),
     44100,
     1,
     1.0f,
     {0.25f, -0.25f, 0}},
    {"PartFrameNotPlayed", kMono16, Pcm16({8192}) + "x", 44100, 1, 1.0f, {0.25f, 0}},
};

class MixTest : public ::testing::TestWithParam<MixCase> {};

TEST_P(MixTest, Output) {
  const MixCase& c = GetParam();
  RecordingAudioEngine engine(c.rate, c.channels);
  // Has to come first: the engine gives no source voice while there is no output.
  ASSERT_TRUE(engine.CreateMasteringVoice());
  auto voice =
      engine.CreateSourceVoice(reinterpret_cast<const uint8_t*>(c.record.data()), c.record.size());
  ASSERT_NE(voice, nullptr);
  voice->SetVolume(c.volume);
  // The buffer only points at the samples. They live in the static table, so they outlast the
  // voice.
  voice->SubmitBuffer({kBufferEndOfStream, static_cast<uint32_t>(c.samples.size()),
                       reinterpret_cast<const uint8_t*>(c.samples.data())});
  voice->Start();
  // Render counts frames, not samples, so a row's output length must be a multiple of its
  // channels; the size check below catches one that is not.
  std::vector<float> out = engine.Render(c.output.size() / c.channels);
  ASSERT_EQ(out.size(), c.output.size());
  for (size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i], c.output[i]) << "sample " << i;
  EXPECT_FALSE(voice->BufferQueued());
  // Running out of samples does not stop a voice. Started tells whether Start was called without a
  // later Stop, and BufferQueued whether there is still something to play.
  EXPECT_TRUE(voice->Started());
}

INSTANTIATE_TEST_SUITE_P(Cases, MixTest, ::testing::ValuesIn(kMixes),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows two voices through one engine a frame at a time, so each expected value depends on how
// far the earlier renders moved them.
TEST(Mixer, VolumeStopStartAndSumming) {
  RecordingAudioEngine engine(44100, 1);
  EXPECT_EQ(engine.CreateSourceVoice(reinterpret_cast<const uint8_t*>(kMono16.data()), 16),
            nullptr);  // no output yet
  ASSERT_TRUE(engine.CreateMasteringVoice());
  // As samples these are 0.5, 0.25, -0.5, 0.75, and the second sound is 0.75 twice. Both strings
  // have to outlive the voices, whose buffers point into them.
  std::string a = Pcm16({16384, 8192, -16384, 24576});
  std::string b = Pcm16({24576, 24576});
  auto one = engine.CreateSourceVoice(reinterpret_cast<const uint8_t*>(kMono16.data()), 16);
  auto two = engine.CreateSourceVoice(reinterpret_cast<const uint8_t*>(kMono16.data()), 16);
  one->SubmitBuffer({kBufferEndOfStream, 8, reinterpret_cast<const uint8_t*>(a.data())});
  two->SubmitBuffer({kBufferEndOfStream, 4, reinterpret_cast<const uint8_t*>(b.data())});

  // A frame rendered before Start uses up no samples: the next one still gives the first, 0.5.
  EXPECT_EQ(engine.Render(1), std::vector<float>{0.0f});  // submitted, not started
  one->Start();
  EXPECT_EQ(engine.Render(1), std::vector<float>{0.5f});
  one->SetVolume(0.5f);  // the very next frame is softer
  // The second sample at half volume: 0.25 x 0.5 = 0.125.
  EXPECT_EQ(engine.Render(1), std::vector<float>{0.125f});
  one->Stop();
  EXPECT_EQ(engine.Render(1), std::vector<float>{0.0f});
  // Four frames have been rendered by now, but the silent ones before Start and after Stop do not
  // count.
  EXPECT_EQ(one->FramesPlayed(), 2u);
  one->Start();  // resumes where it stood
  two->Start();
  // -0.25 + 0.75, then 0.375 + 0.75 clipped to 1.
  EXPECT_EQ(engine.Render(2), (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FALSE(one->BufferQueued());
  EXPECT_FALSE(two->BufferQueued());
  EXPECT_EQ(one->FramesPlayed(), 4u);
  EXPECT_EQ(engine.Render(1), std::vector<float>{0.0f});
}

TEST_F(SoundTest, PlaySoundRestartsFromTheBeginning) {
  channels = 1;  // applies to the next engine made
  // The engine from SetUp is released before another is made. The slot holds no voice yet, so
  // nothing is left pointing to the old engine.
  ReleaseAudio();
  StartAudioEngine();
  CreateMasteringVoice();
  bool loaded = false;
  // Load sets a volume of 0.5, so the samples 0.5, 0.25 and 0.125 come out as 0.25, 0.125 and
  // 0.0625.
  Load(File(kMono16, Pcm16({16384, 8192, 4096})), &loaded);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(engine->Render(1), std::vector<float>{0.0f});  // prepared, silent
  PlaySound(slot);
  EXPECT_EQ(engine->Render(2), (std::vector<float>{0.25f, 0.125f}));
  PlaySound(slot);
  // Going on from the old position would give 0.0625; 0.25 shows that the sound began again.
  EXPECT_EQ(engine->Render(1), std::vector<float>{0.25f});
  // The second PlaySound's calls are the last three recorded, since rendering records none. The
  // six bytes are the whole sound, submitted anew.
  std::vector<std::string> tail(engine->calls().end() - 3, engine->calls().end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Stop 0", "SubmitBuffer 0 6 0x40", "Start 0"}));

  SoundSlot empty;
  size_t calls = engine->calls().size();
  PlaySound(empty);  // no voice: nothing happens
  EXPECT_EQ(engine->calls().size(), calls);
}

// --- start-up ---

fs::path RepositoryRoot() {
  // The test data lies two folders below the root. The path must not end in a slash, or the first
  // parent_path would remove only that.
  return fs::path(CINDER_TEST_DATA).parent_path().parent_path();
}

// The generated sounds are required once the content generator is part of the tree.
bool GeneratedSoundsOrSkip(fs::path* sounds) {
  *sounds = GeneratedGameFolder() / "Sounds";
  // Answers true even if the sounds are missing, so that with the generator in the tree their
  // absence fails a test instead of skipping it. The folder is filled in either way.
  if (fs::exists(RepositoryRoot() / "tools/assets/CMakeLists.txt")) return true;
  // Without the generator, one sound stands for the whole set.
  return fs::exists(*sounds / "chest_open.wav");
}

TEST(SoundStartUp, PreparesEverySoundAndStartsNone) {
  fs::path sounds;
  if (!GeneratedSoundsOrSkip(&sounds)) GTEST_SKIP() << "the content generator has not landed";
  ScriptedGame game(kTestSettings, true);
  // Set from inside the factory during Start and owned by the game, so it must not be used after
  // Stop.
  RecordingAudioEngine* engine = nullptr;
  game.platform.SetAudioFactory([&] {
    auto made = std::make_unique<RecordingAudioEngine>();
    engine = made.get();
    return made;
  });
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.Start());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("Cinder Hollow: sound"), std::string::npos) << err;
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(audioEngine, engine);
  std::vector<std::string> expected = {"CreateMasteringVoice"};
  // The order is the order in which start-up must load the sounds, because each voice is expected
  // to carry its slot's place as its number. The volumes and file names below run in parallel with
  // this list.
  SoundSlot* slots[] = {&chestOpenSound, &chestCloseSound, &useNothingSound, &rifleShotSound,
                        &laserHumSound,  &teslaZapSound,   &flameShotSound,  &targetHitSound};
  // Kept as text because they are compared inside the recorded call strings.
  const char* volumes[] = {"0.4", "0.3", "0.3", "0.3", "0.25", "0.3", "0.3", "0.4"};
  const char* files[] = {"chest_open.wav", "chest_close.wav", "use_nothing.wav", "rifle_shot.wav",
                         "laser_hum.wav",  "tesla_zap.wav",   "flame_shot.wav",  "target_hit.wav"};
  for (int i = 0; i < 8; ++i) {
    ASSERT_NE(slots[i]->voice, nullptr) << files[i];
    EXPECT_FALSE(slots[i]->voice->Started());
    EXPECT_GT(slots[i]->buffer.audioBytes, 0u);
    // Header, "fmt " and "data" headers at the least around the samples.
    EXPECT_LE(slots[i]->buffer.audioBytes + 44, fs::file_size(sounds / files[i]));
    std::string n = std::to_string(i);
    expected.push_back("CreateSourceVoice " + n);
    expected.push_back("SetVolume " + n + " " + volumes[i]);
    expected.push_back("SubmitBuffer " + n + " " + std::to_string(slots[i]->buffer.audioBytes) +
                       " 0x40");
  }
  // Comparing the full list also rules out extra calls, such as a voice that is made and thrown
  // away.
  EXPECT_EQ(engine->calls(), expected);
  EXPECT_EQ(game.Passes(3), 3);
  // rfind with position 0 matches only at the beginning, so this looks for Start calls alone. The
  // three passes before it show that play without input starts nothing either.
  for (const auto& call : engine->calls()) EXPECT_EQ(call.rfind("Start", 0), std::string::npos);
  game.Stop();
  EXPECT_EQ(audioEngine, nullptr);
  // The slots are globals, so Stop has to clear their voices along with the engine they came from.
  EXPECT_EQ(chestOpenSound.voice, nullptr);
}

// Three different faults in one start-up: a file that opens but cannot be read, one that is cut
// short, and one that is not there. Each must be named, and none may keep the game from running.
TEST(SoundStartUp, BadSoundFilesAreSkippedByNameAndTheGameGoesOn) {
  ScriptedGame game;
  game.platform.SetAudioFactory([] { return std::make_unique<RecordingAudioEngine>(); });
  fs::create_directories(game.folder() / "Sounds" / "chest_open.wav");  // a folder, unreadable
  // Only the four letters, with no size after them, so not even the first chunk header is
  // complete.
  std::ofstream(game.folder() / "Sounds" / "chest_close.wav") << "RIFF";
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.Start());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("sound ./Sounds/chest_open.wav skipped: it cannot be read (error 0x80070015)"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("sound ./Sounds/chest_close.wav skipped: it has no \"fmt \" chunk"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("sound ./Sounds/use_nothing.wav skipped: the file cannot be opened"),
            std::string::npos)
      << err;
  ExpectEmpty(chestOpenSound);
  ExpectEmpty(chestCloseSound);
  ExpectEmpty(useNothingSound);
  // Playing a sound that never loaded has to do nothing, since the game plays its sounds without
  // knowing which were skipped.
  PlaySound(chestOpenSound);
  EXPECT_EQ(game.Passes(3), 3);
}

// The first round sets no audio factory and the second makes an engine whose output fails. Both
// must end with no engine and a game that still runs.
TEST(SoundStartUp, WithoutEngineOrOutputTheGameRunsSilently) {
  fs::path sounds;
  bool content = GeneratedSoundsOrSkip(&sounds);
  for (bool masteringFails : {false, true}) {
    ScriptedGame game(kTestSettings, content);
    if (masteringFails) {
      game.platform.SetAudioFactory([] {
        auto made = std::make_unique<RecordingAudioEngine>();
        // Set before the engine is handed over, because start-up asks for the mastering voice
        // after that.
        made->SetMasteringFails(true);
        return made;
      });
    }
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.Start());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(audioEngine, nullptr);
    // Compares two truth values: the message must appear when the output fails and must stay away
    // when there was no engine to begin with.
    EXPECT_EQ(err.find("no audio output") != std::string::npos, masteringFails) << err;
    if (content) {
      // The files are still read; there is just no voice to play them.
      EXPECT_EQ(err.find("skipped"), std::string::npos) << err;
      // The samples are loaded even though no voice can be made, so a slot with samples and a null
      // voice is a normal state that PlaySound has to accept.
      EXPECT_GT(chestCloseSound.buffer.audioBytes, 0u);
    }
    EXPECT_EQ(chestCloseSound.voice, nullptr);
    PlaySound(chestCloseSound);
    EXPECT_EQ(game.Passes(2), 2);
  }
}

// --- the generated sounds ---

class GeneratedSoundTest : public SoundTest, public ::testing::WithParamInterface<const char*> {};

// Plays a real sound file from loading to its last sample, with the frame count worked out from
// the slot's own format record.
TEST_P(GeneratedSoundTest, PlaysToItsEnd) {
  fs::path sounds;
  if (!GeneratedSoundsOrSkip(&sounds)) GTEST_SKIP() << "the content generator has not landed";
  fs::path path = sounds / GetParam();
  ASSERT_TRUE(fs::exists(path)) << path;
  testing::internal::CaptureStderr();
  bool loaded = LoadSoundFile(path.c_str(), 1.0f, &slot);
  std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded) << err;
  ASSERT_NE(slot.voice, nullptr);
  WaveFormat format;
  ASSERT_TRUE(ParseWaveFormat(slot.format, sizeof slot.format, &format));
  // Counts whole frames: eight bytes at two bytes a frame make four, and a part frame at the end
  // is dropped, as the mixer does.
  uint64_t frames = slot.buffer.audioBytes / format.blockAlign;
  PlaySound(slot);
  float peak = 0;
  size_t rendered = 0;
  // The limit is one minute of output at 44100 Hz, 2646000 frames. A voice that never finishes
  // then fails the check below instead of hanging the suite.
  while (slot.voice->BufferQueued() && rendered < 60 * 44100u) {
    for (float s : engine->Render(4096)) peak = std::max(peak, std::fabs(s));
    rendered += 4096;
  }
  EXPECT_FALSE(slot.voice->BufferQueued());
  // Counts frames of the source, not of the output, so it holds for files whose rate differs from
  // the engine's.
  EXPECT_EQ(slot.voice->FramesPlayed(), frames);
  EXPECT_GT(peak, 0.05f) << "the sound is silent";
}

INSTANTIATE_TEST_SUITE_P(Files, GeneratedSoundTest,
                         ::testing::Values("chest_open.wav", "chest_close.wav", "use_nothing.wav"),
                         [](const auto& info) {
                           // The dot is not allowed in a test name, so "chest_open.wav" becomes
                           // "chest_open".
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Makes sure that a generated file really contains an extra chunk before its samples, so that
// loading it exercises the walk past unknown chunks.
TEST(GeneratedSounds, ChestCloseCarriesAListChunkBetweenFormatAndData) {
  fs::path sounds;
  if (!GeneratedSoundsOrSkip(&sounds)) GTEST_SKIP() << "the content generator has not landed";
  std::ifstream in(sounds / "chest_close.wav", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  uint32_t fmtSize, fmtAt, listSize, listAt, dataSize, dataAt;
  EXPECT_TRUE(FindRiffChunk(bytes, file.size(), kChunkFmt, &fmtSize, &fmtAt));
  EXPECT_TRUE(FindRiffChunk(bytes, file.size(), Code("LIST"), &listSize, &listAt));
  EXPECT_TRUE(FindRiffChunk(bytes, file.size(), kChunkData, &dataSize, &dataAt));
  EXPECT_GT(listAt, fmtAt + fmtSize);
  // Positions are those of the contents, so the data lies at least its own 8-byte header beyond
  // the end of LIST: 10 bytes at 44 would put it at 62 or later.
  EXPECT_GE(dataAt, listAt + listSize + 8);
}

}  // namespace
