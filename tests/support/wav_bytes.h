// Builds WAV files byte by byte for the sound tests: chunks with true or false sizes, format
// records, whole files.
#pragma once
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace wav {

inline std::string Le16(uint32_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string Le32(uint32_t v) {
  return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// A chunk header with the given size, followed by the given bytes (which may disagree with it).
inline std::string ChunkSized(const char* code, uint32_t size, const std::string& data) {
  return std::string(code, 4) + Le32(size) + data;
}
inline std::string Chunk(const char* code, const std::string& data) {
  return ChunkSized(code, static_cast<uint32_t>(data.size()), data);
}

// "RIFF" with its size worked out from the body, the form type "WAVE", then the body.
inline std::string Riff(const std::string& body) {
  return ChunkSized("RIFF", static_cast<uint32_t>(4 + body.size()), "WAVE" + body);
}

// The 16-byte format record; the block size is channels x bits / 8 unless given.
inline std::string Format(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits,
                          int blockAlign = -1) {
  uint32_t block = blockAlign >= 0 ? static_cast<uint32_t>(blockAlign) : channels * bits / 8;
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * block) + Le16(block) + Le16(bits);
}

// The 40-byte extensible record with a PCM (1) or float (3) sub-format.
inline std::string Extensible(uint32_t subFormat, uint32_t channels, uint32_t rate, uint32_t bits) {
  static const char tail[12] = {0x00,
                                0x00,
                                0x10,
                                0x00,
                                static_cast<char>(0x80),
                                0x00,
                                0x00,
                                static_cast<char>(0xAA),
                                0x00,
                                0x38,
                                static_cast<char>(0x9B),
                                0x71};
  return Format(0xFFFE, channels, rate, bits) + Le16(22) + Le16(bits) + Le32(3) + Le32(subFormat) +
         std::string(tail, 12);
}

// A plain file: RIFF, "fmt " with the record, "data" with the samples.
inline std::string File(const std::string& format, const std::string& samples) {
  return Riff(Chunk("fmt ", format) + Chunk("data", samples));
}

inline std::string Pcm16(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += Le16(static_cast<uint16_t>(static_cast<int16_t>(v)));
  return s;
}

inline std::string Floats(std::initializer_list<float> values) {
  std::string s;
  for (float v : values) s += Le32(std::bit_cast<uint32_t>(v));
  return s;
}

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

inline std::vector<uint8_t> Vec(const std::string& s) {
  return {s.begin(), s.end()};
}

}  // namespace wav
