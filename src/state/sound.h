// The audio engine, its mastering voice and the prepared sounds, read from WAV files by the game's
// WAV reader (platform/decode/wav.h); the pool of shot voices that plays the sounds of shots and
// hits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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

// Every sound slot of the game, in the content manifest's order.
inline constexpr SoundSlot* kSoundSlots[] = {&chestOpenSound, &chestCloseSound, &useNothingSound,
                                             &rifleShotSound, &laserHumSound,   &teslaZapSound,
                                             &flameShotSound, &targetHitSound};
// At most this many shot sounds play at once; a new one cuts off the oldest.
inline constexpr int kMaxShotVoices = 16;

// The engine; null when it could not start or had no output (the game then runs without sound).
extern AudioEngine* audioEngine;

// Engine start-up, called inside InitGraphics: the engine (kept only when it starts), then the
// mastering voice.
void StartAudioEngine();
void CreateMasteringVoice();
// Hands the master_volume setting to the engine's mixer (every voice).
void ApplyMasterVolume();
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

// Loads one sound into *slot from WAV bytes in memory or from a game file (ReadSoundFile, which
// takes what the start-up decoded ahead): the slot is emptied, filled, and given a voice on
// audioEngine (when there is one) with the volume set and the buffer submitted. False, with a
// message naming the sound on standard error and the slot empty, for a file that is missing or
// unreadable, lacks a "fmt " or "data" chunk, has one that runs past the end of the file, or holds
// a format that cannot be played.
bool LoadSoundFromMemory(const uint8_t* bytes, size_t size, const char* name, float volume,
                         SoundSlot* slot);
bool LoadSoundFile(const char* gamePath, float volume, SoundSlot* slot);
