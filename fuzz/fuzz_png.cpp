// The PNG loader on any bytes, through a file as the game reads its textures: it either fails
// with a reason, or gives exactly width x height RGBA pixels of a supported size.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/png_io.h"

namespace {

// One file per fuzzing process, in memory-backed /dev/shm where there is one.
const std::string& ScratchPath() {
  static const std::string path = [] {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/cinder-fuzz-png-" + std::to_string(getpid()) + ".png";
  }();
  return path;
}

struct RemoveScratch {
  ~RemoveScratch() { std::remove(ScratchPath().c_str()); }
} removeScratch;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& path = ScratchPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  std::vector<uint8_t> rgba;
  int width = -1, height = -1;
  std::string error;
  bool ok = ReadPng(path.c_str(), &rgba, &width, &height, &error);
  if (!ok) {
    if (!rgba.empty() || width != 0 || height != 0 || error.empty()) std::abort();
    return 0;
  }
  if (width <= 0 || height <= 0 || rgba.size() != 4u * static_cast<size_t>(width) * height)
    std::abort();
  return 0;
}
