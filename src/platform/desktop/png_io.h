// Reading PNG files through libpng into RGBA bytes, colours and alpha exactly as stored, rows top
// first; needs no display. (Writing is in png_writer.h.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The largest width and height accepted: a texture the game draws is far smaller.
inline constexpr int kMaxPngSide = 4096;

// Reads a game path (backslashes allowed). On failure (not a PNG, a broken or truncated file, a
// side of 0 or above kMaxPngSide, no memory for the pixels) returns false with *rgba empty, the
// sizes 0 and *error saying why (without the file name); nothing is thrown.
bool ReadPng(const char* gamePath, std::vector<uint8_t>* rgba, int* width, int* height,
             std::string* error);
