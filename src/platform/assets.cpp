#include "platform/assets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/content_budget.h"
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
    if (error)
      *error = tooLarge
                   ? "the file is larger than " + std::to_string(kMaxGameFileBytes >> 20) + " MiB"
                   : "cannot read the file";
    return false;
  }
  return true;
}

namespace {

// Mebibytes for messages: what something takes rounded up, what is left rounded down.
unsigned MiB(uint64_t bytes, bool up) {
  return static_cast<unsigned>(
      std::min<uint64_t>((bytes + (up ? kMiB - 1 : 0)) / kMiB, UINT32_MAX));
}

}  // namespace

bool PngHeaderSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height) {
  if (!bytes || size < 24 || std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
  auto word = [&](size_t at) {
    return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
           (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
  };
  *width = word(16);
  *height = word(20);
  return true;
}

uint64_t MeshDataBytes(const MeshData& d) {
  uint64_t bytes = d.vertices.size() * sizeof(MeshVertex) +
                   (d.indices.size() + d.attributes.size()) * sizeof(uint32_t);
  for (const MeshMaterial& m : d.materials) bytes += sizeof(MeshMaterial) + m.textureFile.size();
  return bytes;
}

std::unique_ptr<Texture> LoadTextureFile(GraphicsDevice& device, const char* gamePath,
                                         uint64_t maxPixelBytes) {
  const char* name = gamePath ? gamePath : "(null)";
  std::vector<uint8_t> bytes;
  std::string error;
  Image image;
  uint32_t w = 0, h = 0;
  if (!ReadGameFile(gamePath, &bytes, &error)) {
    std::fprintf(stderr, "%s: cannot load texture: %s\n", name, error.c_str());
  } else if (PngHeaderSize(bytes.data(), bytes.size(), &w, &h) &&
             4 * uint64_t{w} * h > maxPixelBytes) {
    std::fprintf(stderr,
                 "%s: a %ux%u texture takes %u MiB, more than the %u MiB left for textures; not "
                 "loaded\n",
                 name, w, h, MiB(4 * uint64_t{w} * h, true), MiB(maxPixelBytes, false));
  } else if (!CurrentPlatform().DecodePng(bytes.data(), bytes.size(), &image, &error)) {
    std::fprintf(stderr, "%s: cannot load texture: %s\n", name, error.c_str());
    image = Image{};
  }
  return device.CreateTexture(image, name);
}

std::unique_ptr<Mesh> LoadMeshFile(GraphicsDevice& device, const char* gamePath,
                                   uint64_t maxDataBytes) {
  MeshData data;
  ReadXFile(gamePath, &data);  // a bad file says so and leaves the mesh empty
  if (const uint64_t bytes = MeshDataBytes(data); bytes > maxDataBytes) {
    std::fprintf(stderr,
                 "%s: the mesh takes %u MiB, more than the %u MiB left for meshes; not "
                 "loaded\n",
                 gamePath ? gamePath : "(null)", MiB(bytes, true), MiB(maxDataBytes, false));
    data = MeshData{};
  }
  return device.CreateMesh(std::move(data), gamePath ? gamePath : "");
}
