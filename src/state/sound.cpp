#include "state/sound.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/content_budget.h"
#include "platform/content_manifest.h"
#include "platform/platform.h"
#include "state/settings.h"

SoundSlot chestOpenSound;
SoundSlot chestCloseSound;
SoundSlot useNothingSound;
SoundSlot rifleShotSound;
SoundSlot laserHumSound;
SoundSlot teslaZapSound;
SoundSlot flameShotSound;
SoundSlot targetHitSound;
AudioEngine* audioEngine = nullptr;

namespace {

std::unique_ptr<AudioEngine> ownedEngine;

struct SoundEntry {
  SoundSlot* slot;
  std::string_view file;  // in the content manifest
  float volume;
};

// In the manifest's order.
constexpr SoundEntry kSounds[] = {
    {&chestOpenSound, content::kChestOpenSound, 0.4f},
    {&chestCloseSound, content::kChestCloseSound, 0.3f},
    {&useNothingSound, content::kUseNothingSound, 0.3f},
    {&rifleShotSound, content::kRifleShotSound, 0.3f},
    {&laserHumSound, content::kLaserHumSound, 0.25f},
    {&teslaZapSound, content::kTeslaZapSound, 0.3f},
    {&flameShotSound, content::kFlameShotSound, 0.3f},
    {&targetHitSound, content::kTargetHitSound, 0.4f},
};

// Every sound of the manifest has its slot, and no slot names a file the manifest does not hold.
constexpr bool EverySoundOfTheManifest() {
  if (std::size(kSounds) != content::kSounds.size()) return false;
  for (size_t i = 0; i < content::kSounds.size(); ++i)
    if (kSounds[i].file != content::kSounds[i]) return false;
  return true;
}
static_assert(EverySoundOfTheManifest());

// The shot voices: each keeps the format it was made for (a sound of another format gets a new
// voice in its place) and when it was last started.
struct ShotVoice {
  std::unique_ptr<SourceVoice> voice;
  uint8_t format[kSoundFormatBytes] = {};
  const uint8_t* samples = nullptr;  // the slot's samples it was given last
  uint64_t startedAt = 0;
};
ShotVoice shotVoices[kMaxShotVoices];
uint64_t shotVoiceStarts = 0;

void ReleaseShotVoices() {
  for (ShotVoice& v : shotVoices) v = ShotVoice{};
  shotVoiceStarts = 0;
}

// What the chunk reader reads from. Errors are system error numbers (0 = none).
class ByteReader {
 public:
  virtual ~ByteReader() = default;
  virtual int SetPosition(uint64_t position) = 0;
  virtual int Skip(uint64_t count) = 0;
  // *got < count without an error at the end of the data.
  virtual int Read(void* out, size_t count, size_t* got) = 0;
  // Total size; 0 when it cannot be told.
  virtual uint64_t Size() = 0;
};

int ErrorNumber() {
  return errno != 0 ? errno : EIO;
}

class FileReader : public ByteReader {
 public:
  explicit FileReader(FILE* file) : file_(file) {}
  int SetPosition(uint64_t position) override {
    if (std::fseek(file_, 0, SEEK_SET) != 0) return ErrorNumber();
    return Skip(position);
  }
  int Skip(uint64_t count) override {
    // In steps that fit the seek's signed offset on every platform.
    constexpr uint64_t kStep = 0x40000000;
    do {
      uint64_t step = std::min(count, kStep);
      errno = 0;
      if (std::fseek(file_, static_cast<long>(step), SEEK_CUR) != 0) return ErrorNumber();
      count -= step;
    } while (count > 0);
    return 0;
  }
  int Read(void* out, size_t count, size_t* got) override {
    errno = 0;
    *got = std::fread(out, 1, count, file_);
    if (*got < count && std::ferror(file_)) {
      int error = ErrorNumber();
      std::clearerr(file_);
      return error;
    }
    return 0;
  }
  uint64_t Size() override {
    long here = std::ftell(file_);
    if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) return 0;
    long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end > 0 ? static_cast<uint64_t>(end) : 0;
  }

 private:
  FILE* file_;
};

class MemoryReader : public ByteReader {
 public:
  MemoryReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}
  int SetPosition(uint64_t position) override {
    position_ = position;
    return 0;
  }
  int Skip(uint64_t count) override {
    position_ += count;
    return 0;
  }
  int Read(void* out, size_t count, size_t* got) override {
    uint64_t left = position_ < size_ ? size_ - position_ : 0;
    *got = static_cast<size_t>(std::min<uint64_t>(count, left));
    if (*got > 0) std::memcpy(out, bytes_ + position_, *got);
    position_ += *got;
    return 0;
  }
  uint64_t Size() override { return size_; }

 private:
  const uint8_t* bytes_;
  uint64_t size_;
  uint64_t position_ = 0;
};

// A failed seek or read as a result code. An error number of 0 would read as "found", so it
// never reaches here (ErrorNumber gives EIO instead).
int32_t FailureCode(int error) {
  if (error <= 0) return error;
  return static_cast<int32_t>(0x80070000u | (static_cast<uint32_t>(error) & 0xFFFFu));
}

int ReadU32(ByteReader& reader, uint32_t* value, bool* complete) {
  uint8_t b[4];
  size_t got = 0;
  int error = reader.Read(b, 4, &got);
  *complete = got == 4;
  *value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return error;
}

int32_t FindChunk(ByteReader& reader, uint32_t code, uint32_t* dataSize, uint32_t* dataPosition) {
  if (int error = reader.SetPosition(0)) return FailureCode(error);
  uint32_t riffSize = 0;
  uint32_t offset = 0;
  for (;;) {
    uint32_t chunkCode = 0, chunkSize = 0;
    bool complete = false;
    if (int error = ReadU32(reader, &chunkCode, &complete)) return FailureCode(error);
    if (!complete) return 1;
    if (int error = ReadU32(reader, &chunkSize, &complete)) return FailureCode(error);
    if (!complete) return 1;
    if (chunkCode == kChunkRiff) {
      riffSize = chunkSize;
      chunkSize = 4;
      uint32_t formType;
      if (int error = ReadU32(reader, &formType, &complete)) return FailureCode(error);
    } else if (int error = reader.Skip(chunkSize)) {
      return FailureCode(error);
    }
    offset += 8;
    if (chunkCode == code) {
      *dataSize = chunkSize;
      *dataPosition = offset;
      return 0;
    }
    offset += chunkSize;
    if (riffSize == 0) return 1;
  }
}

void EmptySlot(SoundSlot* slot) {
  slot->voice.reset();  // before the samples it plays
  for (ShotVoice& v : shotVoices)
    if (v.voice && v.samples && v.samples == slot->samples.data()) v = ShotVoice{};
  std::memset(slot->format, 0, sizeof slot->format);
  slot->buffer = AudioBuffer{};
  slot->samples = std::vector<uint8_t>();
}

bool Skipped(SoundSlot* slot, const char* name, const std::string& why) {
  EmptySlot(slot);
  std::fprintf(stderr, "Cinder Hollow: sound %s skipped: %s\n", name, why.c_str());
  return false;
}

std::string ReadFailure(int32_t result) {
  char text[64];
  std::snprintf(text, sizeof text, "it cannot be read (error 0x%08X)",
                static_cast<uint32_t>(result));
  return text;
}

// Finds a chunk that must be there and lie wholly inside the data.
bool FindWholeChunk(ByteReader& reader, uint32_t code, const char* label, uint32_t* size,
                    uint32_t* position, std::string* why) {
  int32_t result = FindChunk(reader, code, size, position);
  if (result < 0) {
    *why = ReadFailure(result);
    return false;
  }
  if (result != 0) {
    *why = std::string("it has no \"") + label + "\" chunk";
    return false;
  }
  if (static_cast<uint64_t>(*position) + *size > reader.Size()) {
    *why = std::string("its \"") + label + "\" chunk runs past the end of the file";
    return false;
  }
  return true;
}

bool LoadSound(ByteReader& reader, const char* name, float volume, SoundSlot* slot) {
  EmptySlot(slot);
  uint32_t size = 0, position = 0;
  std::string why;
  // The form type after "RIFF" is read but not checked.
  int32_t result = FindChunk(reader, kChunkRiff, &size, &position);
  if (result < 0) return Skipped(slot, name, ReadFailure(result));

  if (!FindWholeChunk(reader, kChunkFmt, "fmt ", &size, &position, &why))
    return Skipped(slot, name, why);
  size_t formatBytes = std::min<size_t>(size, sizeof slot->format);
  size_t got = 0;
  int error = reader.SetPosition(position);
  if (!error) error = reader.Read(slot->format, formatBytes, &got);
  if (error || got != formatBytes)
    return Skipped(slot, name, ReadFailure(FailureCode(error ? error : EIO)));
  WaveFormat format;
  if (!ParseWaveFormat(slot->format, formatBytes, &format, &why))
    return Skipped(slot, name, "its format cannot be played (" + why + ")");

  if (!FindWholeChunk(reader, kChunkData, "data", &size, &position, &why))
    return Skipped(slot, name, why);
  // The size is bounded by the file's size (checked above) and by what one sound may take.
  if (size > kMaxSoundBytes)
    return Skipped(slot, name,
                   "its samples take more than " + std::to_string(kMaxSoundBytes / kMiB) + " MiB");
  slot->samples.resize(size);
  error = reader.SetPosition(position);
  if (!error) error = reader.Read(slot->samples.data(), size, &got);
  if (error || got != size)
    return Skipped(slot, name, ReadFailure(FailureCode(error ? error : EIO)));

  slot->buffer.flags = kBufferEndOfStream;
  slot->buffer.audioBytes = size;
  slot->buffer.audioData = slot->samples.data();

  if (audioEngine) {
    slot->voice = audioEngine->CreateSourceVoice(slot->format, formatBytes);
    if (!slot->voice) return Skipped(slot, name, "the audio engine cannot play its format");
    slot->voice->SetVolume(volume);
    slot->voice->SubmitBuffer(slot->buffer);
  }
  return true;
}

void ReleaseVoices() {
  ReleaseShotVoices();
  for (const SoundEntry& entry : kSounds) entry.slot->voice.reset();
}

}  // namespace

int32_t FindRiffChunk(FILE* file, uint32_t code, uint32_t* dataSize, uint32_t* dataPosition) {
  FileReader reader(file);
  return FindChunk(reader, code, dataSize, dataPosition);
}

bool LoadSoundFromMemory(const uint8_t* bytes, size_t size, const char* name, float volume,
                         SoundSlot* slot) {
  MemoryReader reader(bytes, bytes ? size : 0);
  return LoadSound(reader, name, volume, slot);
}

bool LoadSoundFile(const char* gamePath, float volume, SoundSlot* slot) {
  std::string path = PlatformPath(gamePath);
  FILE* file = OpenGameFile(gamePath, "rb");
  if (!file) return Skipped(slot, path.c_str(), "the file cannot be opened");
  FileReader reader(file);
  bool loaded = LoadSound(reader, path.c_str(), volume, slot);
  std::fclose(file);
  return loaded;
}

void StartAudioEngine() {
  ReleaseAudio();
  ownedEngine = CurrentPlatform().CreateAudioEngine();
  audioEngine = ownedEngine.get();
}

void CreateMasteringVoice() {
  if (!audioEngine) return;
  if (!audioEngine->CreateMasteringVoice()) {
    std::fprintf(stderr, "Cinder Hollow: no audio output could be opened; playing without sound\n");
    ReleaseAudio();
  }
}

void LoadSounds() {
  for (const SoundEntry& entry : kSounds)
    LoadSoundFile(JoinPath(kSoundsFolder, std::string(entry.file).c_str()), entry.volume,
                  entry.slot);
}

void ReleaseAudio() {
  ReleaseVoices();
  audioEngine = nullptr;
  ownedEngine.reset();
}

void PlaySound(SoundSlot& slot) {
  if (!slot.voice) return;
  slot.voice->Stop();
  slot.voice->SubmitBuffer(slot.buffer);
  slot.voice->Start();
}

void PlayShotSound(const SoundSlot& slot) {
  if (!audioEngine || !slot.voice) return;
  // A silent voice of the same format, else any silent one, else the oldest.
  ShotVoice* chosen = nullptr;
  int rank = 3;
  for (ShotVoice& v : shotVoices) {
    const bool silent = !v.voice || !v.voice->BufferQueued() || !v.voice->Started();
    const bool sameFormat = v.voice && std::memcmp(v.format, slot.format, sizeof v.format) == 0;
    const int r = silent ? (sameFormat ? 0 : 1) : 2;
    if (r < rank || (r == rank && r == 2 && v.startedAt < chosen->startedAt)) {
      chosen = &v;
      rank = r;
    }
    if (rank == 0) break;
  }
  if (!chosen->voice || std::memcmp(chosen->format, slot.format, sizeof chosen->format) != 0) {
    chosen->voice.reset();
    chosen->voice = audioEngine->CreateSourceVoice(slot.format, sizeof slot.format);
    std::memcpy(chosen->format, slot.format, sizeof chosen->format);
    if (!chosen->voice) return;
  }
  chosen->voice->Stop();
  chosen->voice->SetVolume(slot.voice->Volume());
  chosen->voice->SubmitBuffer(slot.buffer);
  chosen->voice->Start();
  chosen->samples = slot.buffer.audioData;
  chosen->startedAt = ++shotVoiceStarts;
}

int ShotVoicesPlaying() {
  int playing = 0;
  for (const ShotVoice& v : shotVoices)
    if (v.voice && v.voice->Started() && v.voice->BufferQueued()) ++playing;
  return playing;
}

void HoldLoopingSound(SoundSlot& slot, bool held) {
  if (!slot.voice) return;
  if (!held) {
    if (slot.voice->Started()) slot.voice->Stop();
    return;
  }
  if (slot.voice->Started() && slot.voice->BufferQueued()) return;
  AudioBuffer looping = slot.buffer;
  looping.loop = true;
  slot.voice->Stop();
  slot.voice->SubmitBuffer(looping);
  slot.voice->Start();
}
