// PNG files through libpng: reading into RGBA bytes (colours and alpha exactly as stored) and
// writing RGBA bytes. Rows are top row first. Neither needs a display.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads a game path (backslashes allowed). On failure returns false with *error saying why
// (without the file name).
bool ReadPng(const char* gamePath, std::vector<uint8_t>* rgba, int* width, int* height,
             std::string* error);

// Writes an RGBA image (top row first) to a plain path. False when the file cannot be written.
bool WritePng(const char* path, const uint8_t* rgba, int width, int height);
