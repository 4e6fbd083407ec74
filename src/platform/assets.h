// The game's assets from its folder: files read whole through the file layer, textures decoded by
// the platform, meshes by the X reader, both handed to the graphics device as data; sounds by the
// WAV reader, for the sound slots. The decoders themselves are in platform/decode/.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/decode/png.h"
#include "platform/decode/wav.h"
#include "platform/gfx.h"

// The largest asset file read whole: above any texture of the largest accepted size, even one of
// 16-bit channels stored without compression (134 MB).
inline constexpr size_t kMaxGameFileBytes = size_t{144} << 20;

// Reads a game path (backslashes allowed) whole. False, with *bytes empty and *error saying why,
// when it cannot be opened or read or holds more than kMaxGameFileBytes.
bool ReadGameFile(const char* gamePath, std::vector<uint8_t>* bytes, std::string* error);

// Reads a game path and decodes it as a PNG (DecodePng). On failure (as ReadGameFile or DecodePng
// fail) returns false with *rgba empty, the sizes 0 and *error saying why (without the file
// name); nothing is thrown.
bool ReadPng(const char* gamePath, std::vector<uint8_t>* rgba, int* width, int* height,
             std::string* error);
// Reads a game path and parses it as an X file (ParseXText), files up to kMaxMeshFileBytes. A
// missing, unreadable, too large or malformed file gives one message on standard error naming the
// file (and the line) and an empty mesh.
bool ReadXFile(const char* gamePath, MeshData* out);
// The same, the message given back in *message instead (empty on success).
bool ReadXFile(const char* gamePath, MeshData* out, std::string* message);
// Decodes WAV bytes with the mixer's check of the format (DecodeWav with ParseWaveFormat).
bool DecodeSound(const uint8_t* bytes, size_t size, WavSound* out, std::string* why);
// Reads a game path and decodes it as a WAV file (DecodeSound), or takes what DecodeAhead made of
// it. False, with *out empty and *why saying what is wrong (without the file name), for a file
// that cannot be opened, read or decoded or holds more than kMaxGameFileBytes.
bool ReadSoundFile(const char* gamePath, WavSound* out, std::string* why);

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
// LoadTextureFile, LoadMeshFile or ReadSoundFile of one of these paths (exactly as given; ".x" a
// mesh, ".wav" a sound, anything else a texture) takes what was made of it, waiting for it if
// need be, and goes on as if it had read the file itself, with the same messages at the same
// point. Pixels decoded ahead stay within maxPixelBytes in all; a PNG past
// it, or an X file above 4 MiB, is left to its loader. Calls DecodeAhead's workers may be running
// during must not change the files or the platform's decoder.
void DecodeAhead(const std::vector<std::string>& gamePaths, uint64_t maxPixelBytes);
// Waits for the workers and drops what was not taken.
void FinishDecodingAhead();

// What mesh data takes in memory: its vertices, indices, attributes and materials.
uint64_t MeshDataBytes(const MeshData& data);
