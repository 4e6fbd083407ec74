// Reading WAV (RIFF) bytes: the chunk walk of the game's sound loader and the "fmt " and "data"
// chunks it takes from a file. Needs no display and no audio device. (A game path is read and
// decoded by ReadSoundFile of platform/assets.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound_mixer.h"

// Chunk codes, as the four characters read as a little-endian 32-bit value.
inline constexpr uint32_t kChunkRiff = 0x46464952;  // "RIFF"
inline constexpr uint32_t kChunkFmt = 0x20746D66;   // "fmt "
inline constexpr uint32_t kChunkData = 0x61746164;  // "data"

// Walks the chunks of RIFF bytes from their start for the one with the given code. True when
// found, with its data size in *dataSize and the position of its data in *dataPosition; false at
// the end of the bytes, or after the first chunk when the RIFF size is 0. The "RIFF" chunk counts
// as 4 bytes (its form type), so the walk goes on with the chunks inside it; sizes are added as
// they stand, with no pad byte after a chunk of odd size. A chunk found may run past the end.
bool FindRiffChunk(const uint8_t* bytes, size_t size, uint32_t code, uint32_t* dataSize,
                   uint32_t* dataPosition);

// A sound as a WAV file holds it: the bytes of its "fmt " chunk (at most the kSoundFormatBytes
// record, zero after them) and the whole "data" chunk.
struct WavSound {
  uint8_t format[kSoundFormatBytes] = {};
  size_t formatBytes = 0;
  std::vector<uint8_t> samples;
};

// Tells whether a format record can be played; false with the reason in *why when not.
using WavFormatCheck = bool (*)(const uint8_t* record, size_t size, std::string* why);

// Takes the sound out of WAV bytes. The form type after "RIFF" is not checked. False, with *out
// empty and *why saying what is wrong, for bytes that lack a "fmt " or "data" chunk, have one
// that runs past their end, hold a format that playable (when given) refuses (checked between the
// two chunks, so that the first fault of a file is the one named) or samples above
// kMaxSoundBytes.
bool DecodeWav(const uint8_t* bytes, size_t size, WavFormatCheck playable, WavSound* out,
               std::string* why);
