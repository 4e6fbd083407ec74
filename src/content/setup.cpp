#include "content/setup.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "content/manifest.h"
#include "firing/range.h"
#include "model/chest.h"
#include "model/inventory.h"
#include "model/item.h"
#include "model/parts.h"
#include "model/weapon.h"
#include "platform/assets.h"
#include "platform/content_budget.h"
#include "platform/frame_stats.h"
#include "screens/inventory_screen.h"
#include "screens/workshop.h"
#include "state/content.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/button.h"
#include "ui/menu_bar.h"
#include "ui/pause_menu.h"
#include "ui/settings_page.h"
#include "ui/widgets.h"

namespace {

// Stands in for a mesh the device could not give at all: draws nothing, hits nothing.
class EmptyMesh : public Mesh {
 public:
  void DrawSubset(uint32_t) override {}
  const MeshData& Data() const override { return data_; }

 private:
  MeshData data_;
};

// What the meshes and textures loaded so far take of their budgets.
uint64_t meshBytes = 0;
uint64_t textureBytes = 0;

// A mesh whose data would pass what all meshes together may take is refused, with a message.
Mesh* LoadContentMesh(const std::string& fileName) {
  std::unique_ptr<Mesh> mesh;
  const char* path = JoinPath(kModelsFolder, fileName.c_str());
  if (graphicsDevice) mesh = LoadMeshFile(*graphicsDevice, path, kMeshBudgetBytes - meshBytes);
  if (mesh) meshBytes += MeshDataBytes(mesh->Data());
  if (!mesh) mesh = std::make_unique<EmptyMesh>();
  return StoreContentMesh(fileName, std::move(mesh));
}

// A texture whose pixels would pass what all textures together may take is refused from its
// header, before it is decoded, with a message.
Texture* LoadContentTexture(const std::string& fileName) {
  std::unique_ptr<Texture> texture;
  if (graphicsDevice) {
    texture = LoadTextureFile(*graphicsDevice, JoinPath(kTexturesFolder, fileName.c_str()),
                              kTextureBudgetBytes - textureBytes);
    if (texture && !texture->Empty())
      textureBytes += 4 * uint64_t{static_cast<uint32_t>(texture->Width())} *
                      static_cast<uint32_t>(texture->Height());
  }
  return StoreContentTexture(fileName, std::move(texture));
}

Material MakeMaterial(ColorF diffuse, ColorF ambient, ColorF specular, ColorF emissive,
                      float power) {
  Material m;
  m.diffuse = diffuse;
  m.ambient = ambient;
  m.specular = specular;
  m.emissive = emissive;
  m.power = power;
  return m;
}

void BuildFloorMaterials() {
  floorMaterials.clear();
  for (const MeshMaterial& fileMaterial : floorMesh->Materials()) {
    Material m = fileMaterial.material;
    m.ambient = m.diffuse;
    m.specular = ColorF{0, 0, 0, 0};
    floorMaterials.push_back(m);
  }
  if (floorMaterials.empty()) {
    std::fprintf(stderr, "%s: no materials; the floor is drawn with a plain white material\n",
                 JoinPath(kModelsFolder, "floor.x"));
    const ColorF white{1, 1, 1, 1};
    floorMaterials.push_back(MakeMaterial(white, white, {0, 0, 0, 0}, {0, 0, 0, 0}, 0));
  }
}

void CreateSceneMaterials() {
  const ColorF none{0, 0, 0, 0};
  sceneMaterials[MatPlain] =
      MakeMaterial({0.6f, 0.6f, 0.6f, 1.0f}, {0.5f, 0.5f, 0.5f, 1.0f}, none, none, 0);
  sceneMaterials[MatSelected] =
      MakeMaterial({0.3f, 0.3f, 1.7f, 1.0f}, {0.9f, 0.9f, 0.9f, 1.0f}, none, none, 0);
  sceneMaterials[MatPreview] =
      MakeMaterial({0.1f, 0.5f, 0.1f, 0.01f}, {0.3f, 0.3f, 0.3f, 0.01f}, none, none, 0);
  sceneMaterials[MatHovered] =
      MakeMaterial({0.3f, 0.4f, 0.5f, 1.0f}, {0.9f, 0.9f, 0.9f, 1.0f}, {1, 1, 1, 1}, none, 100);
}

// The meshes the set-up keeps a pointer to are all in the manifest, so none of them stays null.
constexpr bool ManifestHasMesh(std::string_view name) {
  for (const content::MeshFile& file : content::kMeshes)
    if (file.name == name) return true;
  return false;
}
static_assert(ManifestHasMesh("floor.x") && ManifestHasMesh("chara_PH2.x") &&
              ManifestHasMesh("cross.x") && ManifestHasMesh("weap_parts.x") &&
              ManifestHasMesh("wrench_pick.x") && ManifestHasMesh("target.x"));

// A manifest name as the game spells it: joined to its folder with a backslash.
std::string GameFileName(std::string_view manifestName) {
  std::string name(manifestName);
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// Every screen's buttons, made from their tables.
void InitButtons() {
  for (ScreenButton* b : ButtonTable()) MakeButton(*b);
}

void FillPlayerInventory() {
  InitPlayerInventory();
  PlayerItems.PlayerInventory.isChest = false;
  ClearInventory();
  AddItem(PlayerItems.PlayerInventory, WrenchItem, 1);
  AddItem(PlayerItems.PlayerInventory, PickaxeItem, 1);
  AddItem(PlayerItems.PlayerInventory, TestWeaponItem, 1);
}

ShotType MakeShotType(ShotLook look, float speed, float range, float width, float length,
                      float accuracy, const char* textureFile) {
  ShotType s;
  s.look = look;
  s.speed = speed;
  s.range = range;
  s.width = width;
  s.length = length;
  s.accuracy = accuracy;
  s.texture = ContentTexture(textureFile);
  return s;
}

void CreateShotTypes() {
  shotTypes.push_back(MakeShotType(LookBeam, 80, 1500, 0.13f, 150, 0.99f, "sparkle.png"));
  shotTypes.push_back(MakeShotType(LookBeam, 1, 0.1f, 0.15f, 20000, 1.0f, "beam.png"));
  shotTypes.push_back(MakeShotType(LookHidden, 1, 100, 2, 20, 0.5f, "pips\\pip00.png"));
  shotTypes.push_back(MakeShotType(LookBillboard, 1, 100, 2, 20, 0.5f, "flame0.png"));
}

void BuildStartingWeapon() {
  const std::vector<PartDefinition> definitions = PartDefinitions();
  InstallRoot(definitions[0].part);
  for (size_t i = 1; i < definitions.size(); ++i) {
    const PartDefinition& d = definitions[i];
    // The first body goes to the root's slot 0, which InstallRoot chose.
    if (i != 1) SelectPart(d.parent, d.slot);
    AddPart(d.part, 0);
    ScratchItem = MakeItem({.kind = KindPart,
                            .value = 75,
                            .name = d.name,
                            .description = "Weapon part",
                            .rarity = 4,
                            .count = -1,
                            .part = d.part,
                            .modelSubset = 1});
    AddItem(PlayerItems.PlayerInventory, ScratchItem, -1);
  }
}

}  // namespace
void SetUpContent() {
  // A new game in the same process starts from nothing.
  ReleaseContent();
  ResetContent();

  if (graphicsDevice) AdoptSprite(graphicsDevice->CreateSprite());

  // Every mesh of the manifest in its order; the floor's materials right after the floor.
  for (const content::MeshFile& file : content::kMeshes) {
    Mesh* mesh = LoadContentMesh(GameFileName(file.name));
    if (file.name != "floor.x") continue;
    floorMesh = mesh;
    for (const MeshVertex& v : floorMesh->Data().vertices)
      floorMeshTop = std::max(floorMeshTop, v.position.y);
    BuildFloorMaterials();
  }
  characterMesh = ContentMesh("chara_PH2.x");
  markerQuadMesh = ContentMesh("cross.x");
  weaponPartsMesh = ContentMesh("weap_parts.x");
  toolMesh = ContentMesh("wrench_pick.x");
  targetMesh = ContentMesh("target.x");

  CreateSceneMaterials();

  for (const content::TextureFile& file : content::kTextures)
    LoadContentTexture(GameFileName(file.name));
  for (int i = 0; i < kMarkerIconCount; ++i) {
    const std::string name = "pips\\pip0" + std::to_string(i) + ".png";
    markerIcons[i] = ContentTexture(name.c_str());
  }

  if (graphicsDevice) {
    std::unique_ptr<LineDrawer> line = graphicsDevice->CreateLine();
    if (line) {
      line->SetAntialias(false);
      line->SetGLLines(true);
    }
    AdoptScreenLine(std::move(line));
  }

  SetUpStartingGame();
}

std::vector<std::string> ContentFilePaths() {
  std::vector<std::string> paths;
  for (const content::MeshFile& file : content::kMeshes)
    paths.push_back(JoinPath(kModelsFolder, GameFileName(file.name).c_str()));
  for (const content::TextureFile& file : content::kTextures)
    paths.push_back(JoinPath(kTexturesFolder, GameFileName(file.name).c_str()));
  return paths;
}

void SetUpStartingGame() {
  // The processor graph starts as a full row of zeros.
  cpuHistory.clear();
  cpuHistory.assign(100, 0);

  InitButtons();
  FillPlayerInventory();
  CreateShotTypes();
  BuildStartingWeapon();

  BindChannel(0, 9);   // assault rifle barrel
  BindChannel(1, 11);  // flamethrower barrel
  BindChannel(2, 8);   // LASER barrel
  SelectPart(0, -1);

  heldItems.push_back({&TestWeaponItem, true});
  heldItems.push_back({&WrenchItem, false});
  heldItems.push_back({&PickaxeItem, false});

  SetUpTestChest();
}

void ResetContent() {
  floorMeshTop = std::numeric_limits<float>::lowest();
  shotTypes.clear();
  heldItems.clear();
  playerWeapon = {};
  SlotChoice = {};
  PlayerItems = {};
  ScratchItem = {};
  testChest = {};
}

std::span<ScreenButton* const> ButtonTable() {
  static const std::vector<ScreenButton*> table = [] {
    std::vector<ScreenButton*> all;
    for (std::span<ScreenButton> screen :
         {MenuBarButtons(), InventoryScreenButtons(), WorkshopButtons(), PauseMenuButtons(),
          SettingsPageButtons(), RangeButtons()})
      for (ScreenButton& b : screen) all.push_back(&b);
    return all;
  }();
  return table;
}

Button* FindButton(std::string_view name) {
  for (ScreenButton* b : ButtonTable())
    if (name == b->name) return &b->button;
  return nullptr;
}

void ReleaseContent() {
  // Nothing may keep pointing at a released object.
  for (ScreenButton* b : ButtonTable()) {
    for (Texture*& t : b->button.textures) t = nullptr;
  }
  ReleaseLoadedContent();
  textureBytes = meshBytes = 0;
}
