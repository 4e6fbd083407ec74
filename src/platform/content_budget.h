// What the content of a game folder may cost in memory. Whatever the folder holds, the game stays
// under 1 GiB resident: the code, the graphics driver, the window and the fonts take about
// 200 MiB, and the meshes, textures and sounds share the rest through the limits below. A file
// that would pass one is refused with a message naming it, like any other bad file.
#pragma once
#include <cstdint>

inline constexpr uint64_t kMiB = uint64_t{1} << 20;

// The largest X file read: a little over twenty times the largest mesh the game ships.
inline constexpr uint64_t kMaxMeshFileBytes = 16 * kMiB;
// What the X reader may hold while it reads one file (its records and the mesh data it builds).
inline constexpr uint64_t kMaxMeshReadBytes = 96 * kMiB;
// The mesh data of all meshes together (the graphics device keeps a copy of about the same size).
inline constexpr uint64_t kMeshBudgetBytes = 96 * kMiB;
// The decoded pixels of all textures together (the device adds a third for the mip levels).
inline constexpr uint64_t kTextureBudgetBytes = 192 * kMiB;
// The samples of one sound.
inline constexpr uint64_t kMaxSoundBytes = 8 * kMiB;
// The settings file.
inline constexpr uint64_t kMaxSettingsBytes = 1 * kMiB;
// The bytes of the files the decode-ahead workers hold read at once (each file is read into a
// buffer of its size and let go once decoded); a file that would pass it is left to its loader,
// which reads one file at a time.
inline constexpr uint64_t kMaxAheadFileBytes = 160 * kMiB;
