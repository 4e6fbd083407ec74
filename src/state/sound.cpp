/*
 * Loads sounds into slots and plays them, either on the slot's own voice or on a pool of shot
 * voices, so that shots can overlap. StartAudioEngine must run before the loads, because a slot
 * gets its voice while it is being filled. The voices are given pointers into the slot's samples,
 * so they have to go before the samples do. Without an engine a slot still receives its data, and
 * the play functions return early.
 */
#include "state/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/assets.h"
#include "platform/files.h"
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

// The shot voices: each keeps the format it was made for (a sound of another format gets a new
// voice in its place) and when it was last started.
struct ShotVoice {
  std::unique_ptr<SourceVoice> voice;
  uint8_t format[kSoundFormatBytes] = {};
  const uint8_t* samples = nullptr;  // the slot's samples it was given last
  // A number from shotVoiceStarts, not a time: the smallest belongs to the voice started longest
  // ago.
  uint64_t startedAt = 0;
};
ShotVoice shotVoices[kMaxShotVoices];
uint64_t shotVoiceStarts = 0;

void ReleaseShotVoices() {
  for (ShotVoice& v : shotVoices) v = ShotVoice{};
  shotVoiceStarts = 0;
}

void EmptySlot(SoundSlot* slot) {
  slot->voice.reset();  // before the samples it plays
  // Shot voices that were given this slot's samples go as well, before the memory is freed. They
  // are found by comparing the samples' address.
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

// Fills the emptied slot with the decoded sound and gives it its voice.
bool FillSlot(WavSound&& sound, const char* name, float volume, SoundSlot* slot) {
  // The slot was emptied before, so the bytes past formatBytes are zero. PlayShotSound compares
  // whole records and relies on that.
  std::memcpy(slot->format, sound.format, sound.formatBytes);
  // Moved first, so that the pointer and size put in the buffer below are those of the slot's own
  // vector.
  slot->samples = std::move(sound.samples);
  slot->buffer.flags = kBufferEndOfStream;
  slot->buffer.audioBytes = static_cast<uint32_t>(slot->samples.size());
  slot->buffer.audioData = slot->samples.data();

  // Without an engine the load still succeeds, with data but no voice.
  if (audioEngine) {
    slot->voice = audioEngine->CreateSourceVoice(slot->format, sound.formatBytes);
    if (!slot->voice) return Skipped(slot, name, "the audio engine cannot play its format");
    slot->voice->SetVolume(volume);
    slot->voice->SubmitBuffer(slot->buffer);
  }
  return true;
}

void ReleaseVoices() {
  ReleaseShotVoices();
  for (SoundSlot* slot : kSoundSlots) slot->voice.reset();
}

}  // namespace

bool LoadSoundFromMemory(const uint8_t* bytes, size_t size, const char* name, float volume,
                         SoundSlot* slot) {
  EmptySlot(slot);
  WavSound sound;
  std::string why;
  if (!DecodeSound(bytes, size, &sound, &why)) return Skipped(slot, name, why);
  return FillSlot(std::move(sound), name, volume, slot);
}

bool LoadSoundFile(const char* gamePath, float volume, SoundSlot* slot) {
  EmptySlot(slot);
  const std::string path = PlatformPath(gamePath);
  WavSound sound;
  std::string why;
  if (!ReadSoundFile(gamePath, &sound, &why)) return Skipped(slot, path.c_str(), why);
  return FillSlot(std::move(sound), path.c_str(), volume, slot);
}

void StartAudioEngine() {
  ReleaseAudio();
  ownedEngine = CurrentPlatform().CreateAudioEngine();
  audioEngine = ownedEngine.get();
}

// When no output opens, the whole engine is dropped: audioEngine turns null, so later loads make
// no voices and the play functions do nothing.
void CreateMasteringVoice() {
  if (!audioEngine) return;
  if (!audioEngine->CreateMasteringVoice()) {
    std::fprintf(stderr, "Cinder Hollow: no audio output could be opened; playing without sound\n");
    ReleaseAudio();
    return;
  }
  ApplyMasterVolume();
}

void ApplyMasterVolume() {
  // The setting is in per cent: 75 gives a gain of 0.75.
  if (audioEngine) audioEngine->SetMasterVolume(static_cast<float>(masterVolume) / 100.0f);
}

// Voices go before the engine that made them. The slots keep their samples but stay silent until
// they are loaded again with an engine present.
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
  // The slot's own voice is not played here; it shows that the engine took the format, and it
  // supplies the volume.
  if (!audioEngine || !slot.voice) return;
  // A silent voice of the same format, else any silent one, else the oldest.
  ShotVoice* chosen = nullptr;
  // Ranks are 0 for a silent voice of the same format, 1 for another silent one and 2 for a
  // playing one. Starting at 3 makes the first voice win at once, so chosen is set before its
  // startedAt is read. Among playing voices started as 7, 5 and 9, the one with 5 is taken.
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
  // Callers may repeat the call while the sound is held: a running loop is left alone instead of
  // starting over.
  if (slot.voice->Started() && slot.voice->BufferQueued()) return;
  // The loop flag is set on a copy, so slot.buffer stays as it was loaded.
  AudioBuffer looping = slot.buffer;
  looping.loop = true;
  slot.voice->Stop();
  slot.voice->SubmitBuffer(looping);
  slot.voice->Start();
}
