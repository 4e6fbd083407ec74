#include "platform/decode/wav.h"

#include <algorithm>
#include <cstring>

#include "platform/content_budget.h"

namespace {

// Reads a little-endian word at *at and moves past it; false (at the end) when fewer than four
// bytes are left.
bool ReadWord(const uint8_t* bytes, size_t size, uint64_t* at, uint32_t* value) {
  if (*at >= size || size - *at < 4) {
    *at = std::max<uint64_t>(*at, size);
    return false;
  }
  const uint8_t* b = bytes + *at;
  *value = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  *at += 4;
  return true;
}

// Finds a chunk that must be there and lie wholly inside the bytes.
bool FindWholeChunk(const uint8_t* bytes, size_t size, uint32_t code, const char* label,
                    uint32_t* chunkSize, uint32_t* position, std::string* why) {
  if (!FindRiffChunk(bytes, size, code, chunkSize, position)) {
    *why = std::string("it has no \"") + label + "\" chunk";
    return false;
  }
  if (static_cast<uint64_t>(*position) + *chunkSize > size) {
    *why = std::string("its \"") + label + "\" chunk runs past the end of the file";
    return false;
  }
  return true;
}

bool Refused(WavSound* out, std::string* why, std::string reason) {
  *out = WavSound{};
  if (why) *why = std::move(reason);
  return false;
}

}  // namespace

bool FindRiffChunk(const uint8_t* bytes, size_t size, uint32_t code, uint32_t* dataSize,
                   uint32_t* dataPosition) {
  if (!bytes) size = 0;
  uint64_t at = 0;  // where the walk reads
  uint32_t riffSize = 0;
  uint32_t offset = 0;  // the chunk's position as the sizes add up, wrapping as they do
  for (;;) {
    uint32_t chunkCode = 0, chunkSize = 0;
    if (!ReadWord(bytes, size, &at, &chunkCode) || !ReadWord(bytes, size, &at, &chunkSize))
      return false;
    if (chunkCode == kChunkRiff) {
      riffSize = chunkSize;
      chunkSize = 4;
      uint32_t formType;
      ReadWord(bytes, size, &at, &formType);  // not checked; may be cut short
    } else {
      at += chunkSize;
    }
    offset += 8;
    if (chunkCode == code) {
      *dataSize = chunkSize;
      *dataPosition = offset;
      return true;
    }
    offset += chunkSize;
    if (riffSize == 0) return false;
  }
}

bool DecodeWav(const uint8_t* bytes, size_t size, WavFormatCheck playable, WavSound* out,
               std::string* why) {
  *out = WavSound{};
  if (!bytes) size = 0;
  uint32_t chunkSize = 0, position = 0;
  std::string reason;
  if (!FindWholeChunk(bytes, size, kChunkFmt, "fmt ", &chunkSize, &position, &reason))
    return Refused(out, why, reason);
  out->formatBytes = std::min<size_t>(chunkSize, sizeof out->format);
  std::memcpy(out->format, bytes + position, out->formatBytes);
  if (playable && !playable(out->format, out->formatBytes, &reason))
    return Refused(out, why, "its format cannot be played (" + reason + ")");

  if (!FindWholeChunk(bytes, size, kChunkData, "data", &chunkSize, &position, &reason))
    return Refused(out, why, reason);
  // The size is bounded by the file's size (checked above) and by what one sound may take.
  if (chunkSize > kMaxSoundBytes)
    return Refused(out, why,
                   "its samples take more than " + std::to_string(kMaxSoundBytes / kMiB) + " MiB");
  out->samples.assign(bytes + position, bytes + position + chunkSize);
  return true;
}
