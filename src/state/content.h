// The loaded content: every mesh and texture the content set-up read, the shot types, the scene
// and floor materials; looked up by file name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx.h"

// How a shot is drawn: a beam forward from the shot, not at all, or a billboard that grows as it
// flies.
enum ShotLook : int32_t { LookBeam = 0, LookHidden = 1, LookBillboard = 2 };

// One kind of shot; its index in shotTypes is the number emitters, sources and channels carry.
struct ShotType {
  int32_t look = LookBeam;     // a ShotLook
  float speed = 0;             // added to travelled per frame, per unit of FrameStep x 1000
  float range = 0;             // a shot that has travelled further is removed
  float width = 0;             // beam: its width; billboard: its growth factor
  float length = 0;            // beam: its length ahead of the shot
  float accuracy = 0;          // 0..1, 1 = no spread
  Texture* texture = nullptr;  // owned by the content store
};

extern std::vector<ShotType> shotTypes;

enum SceneMaterialIndex : int { MatPlain = 0, MatSelected = 1, MatPreview = 2, MatHovered = 3 };
constexpr int kSceneMaterialCount = 4;
extern Material sceneMaterials[kSceneMaterialCount];

// The floor's materials in file order (ambient replaced by diffuse, no specular); one plain
// material when the floor file brings none.
extern std::vector<Material> floorMaterials;

// The loaded meshes (never null after the set-up; an unreadable file gives an empty mesh).
extern Mesh* floorMesh;  // floor.x
// The highest point of floor.x in its own units (the firing phase scales it); the lowest float
// when it has no vertices.
extern float floorMeshTop;
// The firing phase draws the floor mesh scaled by this much on every axis.
constexpr float kFloorScale = 600.0f;
extern Mesh* characterMesh;    // chara_PH2.x
extern Mesh* markerQuadMesh;   // cross.x: slot markers and billboard shots
extern Mesh* weaponPartsMesh;  // weap_parts.x: one subset per part
extern Mesh* toolMesh;         // wrench_pick.x: one subset per tool
extern Mesh* targetMesh;       // target.x: the test range's stand (subset 0) and plate (1)

// Subsets of weap_parts.x (one per part definition, the root's included) and of wrench_pick.x.
constexpr uint32_t kWeaponPartSubsets = 12;
constexpr uint32_t kToolSubsets = 2;

// The marker icons pips\pip00.png .. pips\pip03.png, indexed by marker code.
constexpr int kMarkerIconCount = 4;
extern Texture* markerIcons[kMarkerIconCount];

// A loaded texture or mesh by its file name as the set-up names it ("coin.png",
// "pips\\pip00.png", "floor.x"); null for a name the set-up does not load or before it ran.
Texture* ContentTexture(const char* fileName);
Mesh* ContentMesh(const char* fileName);

// Keeps a loaded texture or mesh under its file name for ContentTexture / ContentMesh; returns it.
Texture* StoreContentTexture(std::string fileName, std::unique_ptr<Texture> texture);
Mesh* StoreContentMesh(std::string fileName, std::unique_ptr<Mesh> mesh);
// Drops every loaded texture and mesh and every pointer to them (shot types, marker icons, the
// named meshes, the floor's materials).
void ReleaseLoadedContent();
