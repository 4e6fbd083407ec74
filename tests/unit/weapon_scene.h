// A small stage for the weapon drawing, picking and workshop overlays: a recording screen, a
// weapon-parts mesh of flat squares (one per subset), a marker quad, four marker icons, the scene
// materials, and a camera looking along +z. Every global it touches is put back afterwards.
#pragma once
#include <cmath>
#include <map>
#include <vector>

#include "model/inventory.h"
#include "model/weapon.h"
#include "platform/input.h"
#include "render/workshop_overlays.h"
#include "screen_calls.h"
#include "screens/workshop.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/settings.h"
#include "support/game_buttons.h"
#include "ui/button.h"
#include "ui/widgets.h"

// A square of half-size h around centre c in a plane z = c.z of the part's frame.
struct Square {
  uint32_t subset;
  Vec3 centre;
  float half;
};

// A mesh built from squares; its drawing is recorded on the device like a loaded mesh.
class SquareMesh : public Mesh {
 public:
  SquareMesh(RecordingDevice* device, const char* name, std::initializer_list<Square> squares)
      : device_(device), name_(name) {
    for (const Square& s : squares) Add(s);
  }
  void Add(const Square& s) {
    const Vec3 c = s.centre;
    const float h = s.half;
    const Vec3 corners[4] = {{c.x - h, c.y - h, c.z},
                             {c.x - h, c.y + h, c.z},
                             {c.x + h, c.y + h, c.z},
                             {c.x + h, c.y - h, c.z}};
    const uint32_t base = static_cast<uint32_t>(data_.vertices.size());
    for (const Vec3& p : corners) data_.vertices.push_back(MeshVertex{p, {0, 0, -1}, 0, 0});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) data_.indices.push_back(base + i);
    data_.attributes.push_back(s.subset);
    data_.attributes.push_back(s.subset);
  }
  void DrawSubset(uint32_t attribute) override { device_->RecordSubset(this, name_, attribute); }
  const MeshData& Data() const override { return data_; }

 private:
  RecordingDevice* device_;
  const char* name_;
  MeshData data_;
};

// The scene materials, told apart by their diffuse colour.
inline Material SceneMaterial(float r, float g, float b, float a) {
  Material m;
  m.diffuse = {r, g, b, a};
  return m;
}

inline bool SameMaterial(const Material& a, const Material& b) {
  return a.diffuse.r == b.diffuse.r && a.diffuse.g == b.diffuse.g && a.diffuse.b == b.diffuse.b &&
         a.diffuse.a == b.diffuse.a;
}

// The camera a test looks through: eye and target give the view, the projection is the game's
// (pi/4 vertically, the screen's aspect, near 1, far 1000).
inline void LookFrom(const Vec3& eye, const Vec3& target) {
  Camera.cameraEye = eye;
  Camera.viewMatrix = MatrixLookAtLH(eye, target, {0, 1, 0});
  Camera.projectionMatrix = MatrixPerspectiveFovLH(maths::kPi / 4, 1024.0f / 768.0f, 1.0f, 1000.0f);
}

class WeaponScene {
 public:
  WeaponScene()
      : parts(screen.device.get(), "parts", {}), quad(screen.device.get(), "quad", {{0, {}, 1}}) {
    savedParts_ = weaponPartsMesh, savedQuad_ = markerQuadMesh;
    for (int i = 0; i < 4; ++i) savedIcons_[i] = markerIcons[i], markerIcons[i] = &icons[i];
    for (int i = 0; i < kSceneMaterialCount; ++i) savedMaterials_[i] = sceneMaterials[i];
    savedIdentity_ = identityWorld;
    identityWorld = MatrixIdentity();
    weaponPartsMesh = &parts;
    markerQuadMesh = &quad;
    sceneMaterials[MatPlain] = SceneMaterial(0.6f, 0.6f, 0.6f, 1.0f);
    sceneMaterials[MatSelected] = SceneMaterial(0.3f, 0.3f, 1.7f, 1.0f);
    sceneMaterials[MatPreview] = SceneMaterial(0.1f, 0.5f, 0.1f, 0.01f);
    sceneMaterials[MatHovered] = SceneMaterial(0.3f, 0.4f, 0.5f, 1.0f);
    ResetAll();
    LookFrom({0, 0, -15}, {0, 0, 0});
  }
  ~WeaponScene() {
    ResetAll();
    weaponPartsMesh = savedParts_, markerQuadMesh = savedQuad_;
    identityWorld = savedIdentity_;
    for (int i = 0; i < 4; ++i) markerIcons[i] = savedIcons_[i];
    for (int i = 0; i < kSceneMaterialCount; ++i) sceneMaterials[i] = savedMaterials_[i];
  }
  WeaponScene(const WeaponScene&) = delete;
  WeaponScene& operator=(const WeaponScene&) = delete;

  RecordingDevice& rec() { return *screen.device; }

  // The material each subset was last drawn with in the recorded calls (parts mesh only).
  std::map<int, int> MaterialsBySubset() const {
    std::map<int, int> out;
    for (const RecordedCall* c : screen.device->Find(RecordedCall::DrawSubset)) {
      if (c->object != &parts) continue;
      for (int m = 0; m < kSceneMaterialCount; ++m)
        if (SameMaterial(c->material, sceneMaterials[m])) out[c->index] = m;
    }
    return out;
  }

  RecordingScreen screen;
  SquareMesh parts;
  SquareMesh quad;
  FakeTexture icons[4];

 private:
  static void ResetAll() {
    playerWeapon = Weapon{};
    SlotChoice.freeSlots.clear();
    SlotChoice.freeSlotCursor = 0;
    PlayerItems.PlayerInventory = Inventory{};
    PlayerItems.partSlotIndices.clear();
    ResetWorkshop();
    ResetCameras();
    FrameInput = FrameInputData{};
    for (Button* b : {&GameButton("removePartButton"), &GameButton("addPartButton"),
                      &GameButton("rotateLeftButton"), &GameButton("rotateRightButton"),
                      &GameButton("nextPartButton"), &GameButton("previousPartButton"),
                      &GameButton("enableButton")})
      *b = Button{};
  }

  Matrix savedIdentity_;
  Mesh* savedParts_ = nullptr;
  Mesh* savedQuad_ = nullptr;
  Texture* savedIcons_[4] = {};
  Material savedMaterials_[kSceneMaterialCount];
};

// A part for the stage: kind, subset, and slots given by their translations.
inline WeaponPart StagePart(PartKind kind, uint32_t subset, std::initializer_list<Vec3> slots,
                            bool isRoot = false) {
  std::vector<AttachSlot> list;
  for (const Vec3& t : slots) list.push_back(MakeSlot(MatrixTranslation(t.x, t.y, t.z)));
  return MakePart({.kind = kind,
                   .isRoot = isRoot,
                   .subset = subset,
                   .partId = subset,
                   .slots = std::move(list)});
}

// Attaches part at slot of the part at parent (the slot becomes the chosen one first).
inline void AttachAt(uint32_t parent, int32_t slot, const WeaponPart& part, float steps = 0) {
  SelectPart(parent, slot);
  AddPart(part, steps);
}

// The translation row of a matrix.
inline Vec3 Row3(const Matrix& m) {
  return {m(3, 0), m(3, 1), m(3, 2)};
}
