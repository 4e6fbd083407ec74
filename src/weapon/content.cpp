#include "weapon/content.h"

std::vector<ShotType> shotTypes;
Material sceneMaterials[kSceneMaterialCount];
std::vector<Material> floorMaterials;
Mesh* floorMesh = nullptr;
Mesh* characterMesh = nullptr;
Mesh* markerQuadMesh = nullptr;
Mesh* weaponPartsMesh = nullptr;
Mesh* toolMesh = nullptr;
Texture* markerIcons[4] = {nullptr, nullptr, nullptr, nullptr};

Texture* ContentTexture(const char*) {
  return nullptr;
}
Mesh* ContentMesh(const char*) {
  return nullptr;
}

void SetUpContent() {}
void ReleaseContent() {}
