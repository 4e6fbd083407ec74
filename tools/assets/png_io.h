// PNG files for the game folder: 8-bit RGBA whose colours are already multiplied by alpha.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // premultiplied, rows top to bottom
};

// Writes the image; returns false (with a message on standard error naming the file) on failure.
bool WritePng(const std::string& path, const Image& img);
// Reads an 8-bit RGBA (or RGB/grey, expanded) PNG as stored; false with a message on failure.
bool ReadPng(const std::string& path, Image* img);

// The drawing of one texture of the game folder by its name ("pips/pip00.png"); empty if unknown.
Image TextureImage(const std::string& name);

}  // namespace assets
