// Reading PNG files through libpng into RGBA bytes, colours and alpha exactly as stored, rows top
// first; needs no display. (Writing is in png_writer.h.)
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx.h"

// The largest width and height accepted: a texture the game draws is far smaller.
inline constexpr int kMaxPngSide = 4096;

// Decodes the bytes of a PNG file into *out. On failure (not a PNG, broken or cut short, a side of
// 0 or above kMaxPngSide, no memory for the pixels) returns false with *out empty and *error
// saying why; nothing is thrown.
bool DecodePng(const uint8_t* bytes, size_t size, Image* out, std::string* error);

// Reads a game path (backslashes allowed) and decodes it. On failure (not a PNG, a broken or
// truncated file, a side of 0 or above kMaxPngSide, no memory for the pixels) returns false with
// *rgba empty, the sizes 0 and *error saying why (without the file name); nothing is thrown.
bool ReadPng(const char* gamePath, std::vector<uint8_t>* rgba, int* width, int* height,
             std::string* error);
