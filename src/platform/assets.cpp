#include "platform/assets.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/platform.h"
#include "platform/xfile.h"

bool ReadGameFile(const char* gamePath, std::vector<uint8_t>* bytes, std::string* error) {
  bytes->clear();
  FILE* f = gamePath ? OpenGameFile(gamePath, "rb") : nullptr;
  if (!f) {
    if (error) *error = "cannot open the file";
    return false;
  }
  uint8_t chunk[65536];
  size_t n = 0;
  bool tooLarge = false;
  while (!tooLarge && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    tooLarge = bytes->size() + n > kMaxGameFileBytes;
    if (!tooLarge) bytes->insert(bytes->end(), chunk, chunk + n);
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed || tooLarge) {
    std::vector<uint8_t>().swap(*bytes);
    if (error) *error = tooLarge ? "the file is larger than 256 MiB" : "cannot read the file";
    return false;
  }
  return true;
}

std::unique_ptr<Texture> LoadTextureFile(GraphicsDevice& device, const char* gamePath) {
  const char* name = gamePath ? gamePath : "(null)";
  std::vector<uint8_t> bytes;
  std::string error;
  Image image;
  if (!ReadGameFile(gamePath, &bytes, &error) ||
      !CurrentPlatform().DecodePng(bytes.data(), bytes.size(), &image, &error)) {
    std::fprintf(stderr, "%s: cannot load texture: %s\n", name, error.c_str());
    image = Image{};
  }
  return device.CreateTexture(image, name);
}

std::unique_ptr<Mesh> LoadMeshFile(GraphicsDevice& device, const char* gamePath) {
  MeshData data;
  ReadXFile(gamePath, &data);  // a bad file says so and leaves the mesh empty
  return device.CreateMesh(std::move(data), gamePath ? gamePath : "");
}
