/*
 * Owns the loaded textures and meshes in two stores searched by file name, beside the shared
 * pointers that refer to content without owning it. The Store functions take ownership and hand
 * back a plain pointer, which stays valid until ReleaseLoadedContent because a growing store moves
 * the owning pointers and not the objects. The Content functions search from the front, so with a
 * name stored twice the earlier entry answers.
 */
#include "state/content.h"

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

std::vector<ShotType> shotTypes;
Material sceneMaterials[kSceneMaterialCount];
std::vector<Material> floorMaterials;
Mesh* floorMesh = nullptr;
float floorMeshTop = std::numeric_limits<float>::lowest();
Mesh* characterMesh = nullptr;
Mesh* markerQuadMesh = nullptr;
Mesh* weaponPartsMesh = nullptr;
Mesh* toolMesh = nullptr;
Mesh* targetMesh = nullptr;
Texture* markerIcons[kMarkerIconCount] = {nullptr, nullptr, nullptr, nullptr};

namespace {

struct TextureEntry {
  std::string name;
  std::unique_ptr<Texture> texture;
};

struct MeshEntry {
  std::string name;
  std::unique_ptr<Mesh> mesh;
};

std::vector<TextureEntry> textureStore;
std::vector<MeshEntry> meshStore;

// File names compare with either separator, so "pips/pip00.png" finds "pips\pip00.png".
bool SameFileName(const std::string& stored, const char* asked) {
  // Only the asked name has its slashes turned, so a stored name must use backslashes to be found.
  size_t i = 0;
  for (; asked[i] != '\0'; ++i) {
    if (i >= stored.size()) return false;
    char a = asked[i] == '/' ? '\\' : asked[i];
    if (a != stored[i]) return false;
  }
  // A stored name that merely begins with the asked one is no match.
  return i == stored.size();
}

}  // namespace

Texture* ContentTexture(const char* fileName) {
  if (!fileName) return nullptr;
  for (const TextureEntry& e : textureStore) {
    if (SameFileName(e.name, fileName)) return e.texture.get();
  }
  return nullptr;
}

Mesh* ContentMesh(const char* fileName) {
  if (!fileName) return nullptr;
  for (const MeshEntry& e : meshStore) {
    if (SameFileName(e.name, fileName)) return e.mesh.get();
  }
  return nullptr;
}
Texture* StoreContentTexture(std::string fileName, std::unique_ptr<Texture> texture) {
  Texture* raw = texture.get();
  textureStore.push_back({std::move(fileName), std::move(texture)});
  return raw;
}

Mesh* StoreContentMesh(std::string fileName, std::unique_ptr<Mesh> mesh) {
  Mesh* raw = mesh.get();
  meshStore.push_back({std::move(fileName), std::move(mesh)});
  return raw;
}

// The shared pointers are cleared before the stores destroy what they point at; the shot types
// keep their other values.
void ReleaseLoadedContent() {
  for (ShotType& s : shotTypes) s.texture = nullptr;
  for (Texture*& icon : markerIcons) icon = nullptr;
  floorMesh = characterMesh = markerQuadMesh = weaponPartsMesh = toolMesh = targetMesh = nullptr;
  floorMaterials.clear();
  textureStore.clear();
  meshStore.clear();
}
