// The game's assets from its folder: files read whole through the file layer, textures decoded by
// the platform, meshes by the X reader, both handed to the graphics device as data.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx.h"

// The largest asset file read whole: above any texture of the largest accepted size, even one of
// 16-bit channels stored without compression (134 MB).
inline constexpr size_t kMaxGameFileBytes = size_t{144} << 20;

// Reads a game path (backslashes allowed) whole. False, with *bytes empty and *error saying why,
// when it cannot be opened or read or holds more than kMaxGameFileBytes.
bool ReadGameFile(const char* gamePath, std::vector<uint8_t>* bytes, std::string* error);

// A texture from a PNG file, decoded by the current platform. A missing or broken file, or one
// whose pixels would take more than maxPixelBytes (told from its header, before it is decoded),
// gives one message on standard error naming it and an empty texture.
std::unique_ptr<Texture> LoadTextureFile(GraphicsDevice& device, const char* gamePath,
                                         uint64_t maxPixelBytes = UINT64_MAX);
// A mesh from an X file. A missing or malformed file, or one whose mesh data would take more than
// maxDataBytes, gives one message on standard error naming it (and the line) and an empty mesh.
std::unique_ptr<Mesh> LoadMeshFile(GraphicsDevice& device, const char* gamePath,
                                   uint64_t maxDataBytes = UINT64_MAX);

// Reads and decodes game files ahead, on a few worker threads, while the caller goes on: the next
// LoadTextureFile or LoadMeshFile of one of these paths (exactly as given) takes what was made of
// it, waiting for it if need be, and goes on as if it had read the file itself, with the same
// messages at the same point. Pixels decoded ahead stay within maxPixelBytes in all; a PNG past
// it, or an X file above 4 MiB, is left to its loader. Calls DecodeAhead's workers may be running
// during must not change the files or the platform's decoder.
void DecodeAhead(const std::vector<std::string>& gamePaths, uint64_t maxPixelBytes);
// Waits for the workers and drops what was not taken.
void FinishDecodingAhead();

// The width and height a PNG file's header gives (the signature, then IHDR's, big-endian); false
// for bytes that start no PNG.
bool PngHeaderSize(const uint8_t* bytes, size_t size, uint32_t* width, uint32_t* height);
// What mesh data takes in memory: its vertices, indices, attributes and materials.
uint64_t MeshDataBytes(const MeshData& data);
