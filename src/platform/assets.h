// The game's assets from its folder: files read whole through the file layer, textures decoded by
// the platform, meshes by the X reader, both handed to the graphics device as data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx.h"

// The largest asset file read whole: far above any texture of the largest accepted size.
inline constexpr size_t kMaxGameFileBytes = size_t{256} << 20;

// Reads a game path (backslashes allowed) whole. False, with *bytes empty and *error saying why,
// when it cannot be opened or read or holds more than kMaxGameFileBytes.
bool ReadGameFile(const char* gamePath, std::vector<uint8_t>* bytes, std::string* error);

// A texture from a PNG file, decoded by the current platform. A missing or broken file gives one
// message on standard error naming it and an empty texture.
std::unique_ptr<Texture> LoadTextureFile(GraphicsDevice& device, const char* gamePath);
// A mesh from an X file. A missing or malformed file gives one message on standard error naming
// it (and the line) and an empty mesh.
std::unique_ptr<Mesh> LoadMeshFile(GraphicsDevice& device, const char* gamePath);
