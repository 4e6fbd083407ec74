// Reading PNG files through libpng into RGBA bytes, colours and alpha exactly as stored, rows top
// first; needs no display. (Writing is in png_writer.h.)
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads a game path (backslashes allowed). On failure returns false with *error saying why
// (without the file name).
bool ReadPng(const char* gamePath, std::vector<uint8_t>* rgba, int* width, int* height,
             std::string* error);
