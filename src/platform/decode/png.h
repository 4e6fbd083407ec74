// Decoding PNG bytes through libpng into RGBA bytes, colours and alpha exactly as stored, rows top
// first; needs no display. (Writing is in png_writer.h; a game path is read and decoded by
// ReadPng of platform/assets.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx.h"

// The largest width and height accepted: a texture the game draws is far smaller.
inline constexpr int kMaxPngSide = 4096;

// Decodes the bytes of a PNG file into *out. On failure (not a PNG, broken or cut short, a side of
// 0 or above kMaxPngSide, no memory for the pixels) returns false with *out empty and *error
// saying why; nothing is thrown.
bool DecodePng(const uint8_t* bytes, size_t size, Image* out, std::string* error);

// The width and height a PNG file's header gives (the signature, then IHDR's, big-endian); false
// for bytes that start no PNG.
bool PngHeaderSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height);
