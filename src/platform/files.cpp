#include "platform/files.h"

std::string PlatformPath(const char* gamePath) {
  std::string path(gamePath ? gamePath : "");
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

FILE* OpenGameFile(const char* gamePath, const char* mode) {
  return std::fopen(PlatformPath(gamePath).c_str(), mode);
}
