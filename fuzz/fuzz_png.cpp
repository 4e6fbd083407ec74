// The PNG decoder on any bytes, as the game decodes the textures it reads: it either fails with a
// reason, or gives exactly width x height RGBA pixels of a supported size.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/decode/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Image image;
  image.width = image.height = -1;
  std::string error;
  bool ok = DecodePng(data, size, &image, &error);
  if (!ok) {
    if (!image.rgba.empty() || image.width != 0 || image.height != 0 || error.empty()) std::abort();
    return 0;
  }
  if (image.width <= 0 || image.height <= 0 || image.width > kMaxPngSide ||
      image.height > kMaxPngSide ||
      image.rgba.size() != 4u * static_cast<size_t>(image.width) * image.height)
    std::abort();
  return 0;
}
