// The audio engine, its mastering voice and the prepared sounds, read from WAV files with a RIFF
// chunk reader of our own; the pool of shot voices that plays the sounds of shots and hits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/sound_engine.h"
#include "platform/sound_mixer.h"

// One prepared sound: the bytes of its "fmt " chunk (at most the 40-byte record, zero before
// loading), the buffer over its samples (end of stream, whole "data" chunk), the samples, and the
// voice that plays them. A sound that could not be loaded stays empty: no voice.
struct SoundSlot {
  uint8_t format[kSoundFormatBytes] = {};
  AudioBuffer buffer;
  std::vector<uint8_t> samples;
  std::unique_ptr<SourceVoice> voice;
};

extern SoundSlot chestOpenSound;   // "chest_open.wav", volume 0.4
extern SoundSlot chestCloseSound;  // "chest_close.wav", volume 0.3
extern SoundSlot useNothingSound;  // "use_nothing.wav", volume 0.3
// The sounds of the shot types and of a struck plate of the test range, played through the shot
// voices (the laser's hum on its own voice, looping).
extern SoundSlot rifleShotSound;  // "rifle_shot.wav", volume 0.3: shot type 0
extern SoundSlot laserHumSound;   // "laser_hum.wav", volume 0.25: shot type 1, held
extern SoundSlot teslaZapSound;   // "tesla_zap.wav", volume 0.3: shot type 2
extern SoundSlot flameShotSound;  // "flame_shot.wav", volume 0.3: shot type 3
extern SoundSlot targetHitSound;  // "target_hit.wav", volume 0.4

// At most this many shot sounds play at once; a new one cuts off the oldest.
inline constexpr int kMaxShotVoices = 16;

// The engine; null when it could not start or had no output (the game then runs without sound).
extern AudioEngine* audioEngine;

// Engine start-up, called inside InitGraphics: the engine (kept only when it starts), then the
// mastering voice.
void StartAudioEngine();
void CreateMasteringVoice();
// Reads the WAV files from the sounds folder into prepared voices: volume set, whole file
// submitted as one buffer, not started. A file that cannot be used is skipped with a message on
// standard error naming it.
void LoadSounds();
// Releases the voices and the engine.
void ReleaseAudio();

// Plays a prepared sound from its beginning (restarting it when it is playing); nothing when the
// sound has no voice.
void PlaySound(SoundSlot& slot);
// Plays a prepared sound from its beginning on one of the kMaxShotVoices shot voices: a silent
// one, or else the one started longest ago, which is cut off. Nothing when the sound has no voice.
void PlayShotSound(const SoundSlot& slot);
// Shot voices playing now (at most kMaxShotVoices).
int ShotVoicesPlaying();
// A looping sound on its own voice: started from its beginning when held and not playing, stopped
// when not held.
void HoldLoopingSound(SoundSlot& slot, bool held);

// Chunk codes, as the four characters read as a little-endian 32-bit value.
inline constexpr uint32_t kChunkRiff = 0x46464952;  // "RIFF"
inline constexpr uint32_t kChunkFmt = 0x20746D66;   // "fmt "
inline constexpr uint32_t kChunkData = 0x61746164;  // "data"

// Walks the chunks of a RIFF file from its start for the one with the given code. Returns 0 when
// found (its data size in *dataSize and the file position of its data in *dataPosition), 1 when
// not found (end of file, or a RIFF size of 0 after the first chunk), or a negative code for a
// failed seek or read (0x80070000 with the low 16 bits of the system error number). The "RIFF"
// chunk counts as 4 bytes (its form type), so the walk goes on with the chunks inside it; sizes
// are added as they stand, with no pad byte after a chunk of odd size.
int32_t FindRiffChunk(FILE* file, uint32_t code, uint32_t* dataSize, uint32_t* dataPosition);

// Loads one sound into *slot from WAV bytes in memory or from a game file: the slot is emptied,
// filled, and given a voice on audioEngine (when there is one) with the volume set and the buffer
// submitted. False, with a message naming the sound on standard error and the slot empty, for a
// file that is missing or unreadable, lacks a "fmt " or "data" chunk, has one that runs past the
// end of the file, or holds a format that cannot be played.
bool LoadSoundFromMemory(const uint8_t* bytes, size_t size, const char* name, float volume,
                         SoundSlot* slot);
bool LoadSoundFile(const char* gamePath, float volume, SoundSlot* slot);
