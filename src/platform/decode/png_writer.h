// Writing PNG files (screenshots of the replay tool and the tests), over libpng.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes width x height RGBA pixels, rows top first, as an 8-bit RGBA PNG. False (after a message
// on standard error naming the file) when the file cannot be written or the size does not match.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
