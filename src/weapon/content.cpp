/*
 * Loads the game's meshes and textures and builds from them the materials, buttons, shot types,
 * player inventory and starting weapon. SetUpContent runs the order: release and reset, meshes,
 * materials, textures, the line object, then SetUpStartingGame. The two stores own the loaded
 * objects, while the globals, buttons and shot types hold raw pointers into them, so
 * ReleaseContent nulls those pointers before it empties the stores. Buttons and shot types find
 * their textures by file name, which is why the textures must be loaded before them.
 */
#include "weapon/content.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "app/graphics.h"
#include "app/settings.h"
#include "items/chest.h"
#include "items/inventory.h"
#include "items/item.h"
#include "platform/assets.h"
#include "platform/content_budget.h"
#include "platform/frame_stats.h"
#include "ui/button.h"
#include "ui/widgets.h"
#include "weapon/weapon.h"

std::vector<ShotType> shotTypes;
Material sceneMaterials[kSceneMaterialCount];
std::vector<Material> floorMaterials;
Mesh* floorMesh = nullptr;
// Starts at the lowest float so that the first vertex replaces it even when its height is
// negative; a floor without vertices leaves it there.
float floorMeshTop = std::numeric_limits<float>::lowest();
Mesh* characterMesh = nullptr;
Mesh* markerQuadMesh = nullptr;
Mesh* weaponPartsMesh = nullptr;
Mesh* toolMesh = nullptr;
Mesh* targetMesh = nullptr;
Texture* markerIcons[4] = {nullptr, nullptr, nullptr, nullptr};

namespace {

// Stands in for a mesh the device could not give at all: draws nothing, hits nothing.
class EmptyMesh : public Mesh {
 public:
  void DrawSubset(uint32_t) override {}
  const MeshData& Data() const override { return data_; }

 private:
  // Stays default-constructed, so code that walks a mesh's data needs no null check.
  MeshData data_;
};

// texture is null when the load gave none; the entry is kept all the same.
struct TextureEntry {
  std::string name;
  std::unique_ptr<Texture> texture;
};

// mesh is never null: LoadContentMesh puts an EmptyMesh in place of a failed load.
struct MeshEntry {
  std::string name;
  std::unique_ptr<Mesh> mesh;
};

// The vectors may move their entries as they grow, but the objects sit behind unique_ptr, so the
// raw pointers handed out stay valid until ReleaseContent clears the stores.
std::vector<TextureEntry> textureStore;
std::vector<MeshEntry> meshStore;
// What the meshes and textures loaded so far take of their budgets.
uint64_t meshBytes = 0;
uint64_t textureBytes = 0;

// File names compare with either separator, so "pips/pip00.png" finds "pips\pip00.png".
bool SameFileName(const std::string& stored, const char* asked) {
  // Only the asked name has its slashes turned, so stored names must be written with backslashes.
  // Letter case counts.
  size_t i = 0;
  for (; asked[i] != '\0'; ++i) {
    if (i >= stored.size()) return false;
    char a = asked[i] == '/' ? '\\' : asked[i];
    if (a != stored[i]) return false;
  }
  // Reaching the end of the asked name is not enough: a stored name that goes on beyond it is a
  // different file.
  return i == stored.size();
}

// A mesh whose data would pass what all meshes together may take is refused, with a message.
Mesh* LoadContentMesh(const char* fileName) {
  std::unique_ptr<Mesh> mesh;
  const char* path = JoinPath(kModelsFolder, fileName);
  // The loader gets what is left of the budget. The subtraction is unsigned, so the total must
  // never pass kMeshBudgetBytes or the rest would wrap to a huge number.
  if (graphicsDevice) mesh = LoadMeshFile(*graphicsDevice, path, kMeshBudgetBytes - meshBytes);
  // Counted before the EmptyMesh steps in, so a failed load uses up no budget.
  if (mesh) meshBytes += MeshDataBytes(mesh->Data());
  if (!mesh) mesh = std::make_unique<EmptyMesh>();
  // Taken before the move below, which leaves mesh null.
  Mesh* raw = mesh.get();
  meshStore.push_back({fileName, std::move(mesh)});
  return raw;
}

// A texture whose pixels would pass what all textures together may take is refused from its
// header, before it is decoded, with a message.
Texture* LoadContentTexture(const char* fileName) {
  std::unique_ptr<Texture> texture;
  if (graphicsDevice) {
    texture = LoadTextureFile(*graphicsDevice, JoinPath(kTexturesFolder, fileName),
                              kTextureBudgetBytes - textureBytes);
    // Four bytes per pixel: a 4096 x 4096 texture adds 67,108,864. The first factor is widened to
    // 64 bits so that the product cannot overflow in 32.
    if (texture && !texture->Empty())
      textureBytes += 4 * uint64_t{static_cast<uint32_t>(texture->Width())} *
                      static_cast<uint32_t>(texture->Height());
  }
  Texture* raw = texture.get();
  // Stored even when null, so a later lookup finds the name and returns null, just as for an
  // unknown name.
  textureStore.push_back({fileName, std::move(texture)});
  return raw;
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

// Needs floorMesh set. Keeps the materials in the mesh's order and leaves at least one entry in
// the list.
void BuildFloorMaterials() {
  floorMaterials.clear();
  for (const MeshMaterial& fileMaterial : floorMesh->Materials()) {
    Material m = fileMaterial.material;
    // The ambient colour follows the diffuse one and the highlight is removed, whatever the file
    // says for either.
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

// Components may go above 1, as the 1.7 blue of MatSelected does. MatHovered alone has a specular
// colour and a power; the other three have neither.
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

// Every texture file, in loading order.
const char* const kTextureFiles[] = {
    "lit1.png",        "gr01.png",         "bg_flip.png",        "bg_circle.png",
    "pips\\pip00.png", "pips\\pip01.png",  "pips\\pip02.png",    "pips\\pip03.png",
    "button00_1.png",  "button00_2.png",   "button00_3.png",     "button00_4.png",
    "button01_1.png",  "button01_2.png",   "button01_3.png",     "button01_4.png",
    "arrowup_1.png",   "arrowup_2.png",    "arrowup_3.png",      "arrowup_4.png",
    "arrowdown_1.png", "arrowdown_2.png",  "arrowdown_3.png",    "arrowdown_4.png",
    "loot_1.png",      "loot_2.png",       "store_1.png",        "store_2.png",
    "abandon_1.png",   "abandon_2.png",    "slider_1.png",       "slider_2.png",
    "scroll_up.png",   "scroll_down.png",  "scroll_middle.png",  "scroll_down2.png",
    "invmenu_up.png",  "invmenu_down.png", "invmenu_middle.png", "hammer.png",
    "hammer2.png",     "backpack.png",     "backpack2.png",      "coin.png",
    "sparkle.png",     "beam.png",         "flame0.png",         "flame2.png",
    "flame3.png",      "flame4.png",       "flame5.png",         "target.png",
};

// Places the buttons around the screen centre, so screenWidth and screenHeight must be set and the
// textures loaded before. The halves are integer divisions: a width of 1025 gives 512. y is the
// bottom edge: at a width of 1280 the workshop tab covers x 530 to 630 and y 20 to 120.
void InitButtons() {
  const float w2 = static_cast<float>(screenWidth / 2);
  const float h2 = static_cast<float>(screenHeight / 2);
  auto t = [](const char* name) { return ContentTexture(name); };

  // Two pairs for DrawTexturedButton: base index 0 or 2 gives the enabled picture, and the one
  // after it the disabled picture. Both tabs share the set.
  const std::initializer_list<Texture*> tabs = {t("hammer.png"), t("hammer2.png"),
                                                t("backpack.png"), t("backpack2.png")};
  InitButton(workshopTabButton, w2 - 110, 120, 100, 100, true, "", 0, 0, 0, 0, tabs);
  InitButton(inventoryTabButton, w2 + 10, 120, 100, 100, true, "", 0, 0, 0, 0, tabs);

  const std::initializer_list<Texture*> up = {t("arrowup_1.png"), t("arrowup_2.png"),
                                              t("arrowup_3.png"), t("arrowup_4.png")};
  const std::initializer_list<Texture*> down = {t("arrowdown_1.png"), t("arrowdown_2.png"),
                                                t("arrowdown_3.png"), t("arrowdown_4.png")};
  InitButton(playerUpArrow, w2 - 39, 222, 19, 22, true, "", 0, 0, 0, 0, up);
  InitButton(chestUpArrow, w2 + 341, 222, 19, 22, true, "", 0, 0, 0, 0, up);
  InitButton(playerDownArrow, w2 - 39, 700, 19, 22, true, "", 0, 0, 0, 0, down);
  InitButton(chestDownArrow, w2 + 341, 640, 19, 22, true, "", 0, 0, 0, 0, down);

  const std::initializer_list<Texture*> slider = {t("slider_1.png"), t("slider_2.png")};
  // The same x and width as the arrows, so each slider stands in the column of its own pair.
  InitButton(playerSlider, w2 - 39, 0, 19, 25, true, "", 0, 0, 0, 0, slider);
  InitButton(chestSlider, w2 + 341, 0, 19, 25, true, "", 0, 0, 0, 0, slider);

  struct Flat {
    Button* button;
    const char* label;
  };
  const Flat workshopButtons[] = {
      {&removePartButton, "-"},  {&addPartButton, "+"},  {&rotateLeftButton, "<"},
      {&rotateRightButton, ">"}, {&nextPartButton, "N"}, {&previousPartButton, "P"},
      {&enableButton, "<"},
  };
  for (const Flat& f : workshopButtons) {
    // All start disabled at the origin with one common look: white text and outline on black at
    // alpha 0x88, about 53% opaque.
    InitButton(*f.button, 0, 0, 21, 20, false, f.label, 2, 0x88000000u, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }

  const std::initializer_list<Texture*> store = {t("store_1.png"), t("store_2.png")};
  const std::initializer_list<Texture*> loot = {t("loot_1.png"), t("loot_2.png")};
  // These are drawn from textures, so their labels are there for the tooltip, which falls back to
  // the label when no override text is given.
  InitButton(storeButton, w2 - 93, 0, 20, 20, true, "Store", 0, 0, 0, 0, store);
  InitButton(abandonButton, w2 - 72, 0, 20, 20, true, "Abandon", 0, 0, 0, 0,
             {t("abandon_1.png"), t("abandon_2.png")});
  InitButton(lootButton, w2 + 310, 0, 20, 20, true, "Loot", 0, 0, 0, 0, loot);
  InitButton(lootAllButton, w2 + 28, 0, 30, 30, true, "Loot All", 0, 0, 0, 0, loot);
  InitButton(storeAllButton, w2 + 63, 0, 30, 30, true, "Store All", 0, 0, 0, 0, store);

  const uint32_t menuFill = 0xFF003DF5u, menuOutline = 0xFF00B8F5u;
  const uint32_t greyText = 0xFF9B9B9Bu, whiteText = 0xFFFFFFFFu;
  // The one menu button that starts disabled; its grey text is passed in separately, so enabling
  // it does not by itself change the colour given here.
  InitButton(settingsButton, w2 - 150, h2 - 130, 300, 40, false, "Settings", 2, menuFill,
             menuOutline, greyText);
  InitButton(saveGameButton, w2 - 150, h2 - 30, 300, 40, true, "Save Game", 2, menuFill,
             menuOutline, whiteText);
  InitButton(loadGameButton, w2 - 150, h2 + 20, 300, 40, true, "Load Game", 2, menuFill,
             menuOutline, whiteText);
  // Shares a row with Quit Game: 145 + a gap of 10 + 145 makes the 300 of the buttons above.
  InitButton(resumeButton, w2 - 150, h2 + 120, 145, 40, true, "Resume", 2, menuFill, menuOutline,
             whiteText);
  InitButton(quitGameButton, w2 + 5, h2 + 120, 145, 40, true, "Quit Game", 2, menuFill, menuOutline,
             whiteText);
}

// Must run before BuildStartingWeapon, which adds the weapon's parts to the same inventory;
// clearing it later would lose them.
void FillPlayerInventory() {
  InitPlayerInventory();
  PlayerInventory.isChest = false;
  ClearInventory();
  AddItem(PlayerInventory, WrenchItem, 1);
  AddItem(PlayerInventory, PickaxeItem, 1);
  AddItem(PlayerInventory, TestWeaponItem, 1);
}

// The texture is looked up by name and is null when that file was not loaded.
ShotType MakeShotType(int32_t look, float speed, float range, float width, float length,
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

// Appends without clearing, so it relies on ResetContent having emptied the list. The order runs
// parallel to the emitterType values in PartDefinitions: 0 rifle barrel, 1 LASER, 2 Tesla coil, 3
// flamethrower.
void CreateShotTypes() {
  shotTypes.push_back(MakeShotType(0, 80, 1500, 0.13f, 150, 0.99f, "sparkle.png"));
  shotTypes.push_back(MakeShotType(0, 1, 0.1f, 0.15f, 20000, 1.0f, "beam.png"));
  shotTypes.push_back(MakeShotType(1, 1, 100, 2, 20, 0.5f, "pips\\pip00.png"));
  shotTypes.push_back(MakeShotType(2, 1, 100, 2, 20, 0.5f, "flame0.png"));
}

// R x T: the rotation first, then the translation.
Matrix RT(const Matrix& rotation, float x, float y, float z) {
  // In this order the offset is measured along the parent's axes and is not turned by the
  // rotation.
  return rotation * MatrixTranslation(x, y, z);
}

struct PartDefinition {
  const char* name;  // null for the root
  WeaponPart part;
  // parent and slot go to SelectPart and are read from the third definition on; the root and the
  // first body are placed without them.
  uint32_t parent;
  int32_t slot;
};

// The order of the list matters. The root must be first and every parent must stand before its
// children, since BuildStartingWeapon adds the parts from front to back. SetUpStartingGame also
// binds the firing channels by position in this list.
std::vector<PartDefinition> PartDefinitions() {
  const float pi = maths::kPi;
  const float halfPi = pi / 2;
  auto slot = [](const Matrix& m) { return MakeSlot(m); };

  const std::vector<AttachSlot> rootSlots = {slot(MatrixTranslation(0, 1, 0))};
  // A slot's position in the list is its number: body 02 takes 0, the kick 3, the scope 4 and the
  // magazine 5, which leaves the mirrored side slots 1 and 2 free.
  const std::vector<AttachSlot> body01Slots = {
      slot(RT(MatrixRotationX(-halfPi), 0, 0.82f, -2.6f)),
      slot(RT(MatrixRotationZ(-halfPi), 0.5f, 0.82f, 0)),
      slot(RT(MatrixRotationZ(halfPi), -0.5f, 0.82f, 0)),
      slot(RT(MatrixRotationX(halfPi), 0, 0.82f, 1.45f)),
      slot(MatrixTranslation(0, 1.88f, 0)),
      slot(RT(MatrixRotationZ(pi), 0, 0, -1.83f)),
  };
  // Six slots 60 degrees apart around body 02's Y axis, from slot 1 on.
  const Matrix ring = RT(MatrixRotationX(-halfPi), 0, 1.5f, -1.3f);
  std::vector<AttachSlot> body02Slots = {slot(MatrixTranslation(0, 3, 0)), slot(ring)};
  // Adds slots 2 to 6 at 60, 120, 180, 240 and 300 degrees. Multiplying the turn after ring
  // carries the slot around the body's axis: at 180 degrees z goes from -1.3 to 1.3. The reverse
  // order would only spin it on the spot.
  for (float angle : {1.0472f, 2.0944f, pi, 4.18879f, 5.23599f}) {
    body02Slots.push_back(slot(ring * MatrixRotationY(angle)));
  }
  const std::vector<AttachSlot> laserSlots = {slot(MatrixTranslation(0, 0.33f, 0))};
  const std::vector<AttachSlot> rifleSlots = {slot(RT(MatrixRotationX(halfPi), 0, 0.33f, 1.85f))};
  const std::vector<AttachSlot> coilSlots = {slot(RT(MatrixRotationX(halfPi), 0, 0.33f, 2.25f))};
  const std::vector<AttachSlot> flameSlots = {slot(RT(MatrixRotationX(halfPi), 0, 0.33f, 2.25f))};

  // kind, isRoot, markA, markB, enabled, markC, subset, partId, supplyType, emitterType, ammo,
  // ammoLimit, fireInterval, slots
  return {
      {nullptr, MakePart(PartBody, true, false, false, true, true, 0, 0, 0, 1, 0, 0, 0, rootSlots),
       0, 0},
      {"Weapon body 01",
       MakePart(PartBody, false, true, true, false, false, 1, 1, 1, 0, 0, 0, 0, body01Slots), 0, 0},
      {"Weapon body 02",
       MakePart(PartBody, false, true, true, false, false, 2, 2, 1, 0, 0, 0, 0, body02Slots), 1, 0},
      {"Rifle kick", MakePart(PartKick, false, false, false, false, false, 8, 8, 0, 0, 0, 0, 0, {}),
       1, 3},
      {"Sniper scope",
       MakePart(PartScope, false, false, false, false, false, 3, 3, 0, 0, 0, 0, 0, {}), 1, 4},
      {"Assault rifle magazine",
       MakePart(PartSource, false, false, false, false, true, 9, 9, 0, 1, -1, -1, 0, {}), 1, 5},
      {"Nuclear reactor",
       MakePart(PartSource, false, false, false, false, true, 11, 11, 1, 1, -1, -1, 0, {}), 2, 6},
      {"Fuel tank",
       MakePart(PartSource, false, false, false, false, true, 10, 10, 3, 1, -1, -1, 0, {}), 2, 2},
      {"LASER barrel",
       MakePart(PartEmitter, false, false, false, false, false, 4, 4, 0, 1, 0, 0, 0, laserSlots), 2,
       0},
      {"Assault rifle barrel",
       MakePart(PartEmitter, false, false, false, false, false, 5, 5, 0, 0, 0, 0, 5, rifleSlots), 2,
       1},
      {"Tesla coil",
       MakePart(PartEmitter, false, false, false, false, false, 6, 6, 0, 2, 0, 0, 5, coilSlots), 2,
       5},
      {"Flamethrower barrel",
       MakePart(PartEmitter, false, false, false, false, false, 7, 7, 0, 3, 0, 0, 5, flameSlots), 2,
       3},
  };
}

void BuildStartingWeapon() {
  const std::vector<PartDefinition> definitions = PartDefinitions();
  InstallRoot(definitions[0].part);
  // Starts after the root, which gets no inventory item; its null name therefore never reaches
  // MakeItem.
  for (size_t i = 1; i < definitions.size(); ++i) {
    const PartDefinition& d = definitions[i];
    // The first body goes to the root's slot 0, which InstallRoot chose.
    if (i != 1) SelectPart(d.parent, d.slot);
    // Goes to the slot selected just before, so the selection has to come first.
    AddPart(d.part, 0);
    // Each part mounted on the weapon is also entered in the player's inventory, with the shared
    // ScratchItem overwritten on every pass.
    ScratchItem =
        MakeItem(KindPart, 75, d.name, "Weapon part", 4, -1, false, false, d.part, nullptr, 1);
    AddItem(PlayerInventory, ScratchItem, -1);
  }
}

}  // namespace

// Part ids are not list positions: 9 gives "Assault rifle magazine", which stands at position 5.
// The root has no name, so its id 0 gives the empty string, as an unknown id does. The result
// points to a string literal and never expires.
const char* PartName(uint32_t partId) {
  // Built on the first call and kept, as the matrices and slots would otherwise be made again for
  // every lookup.
  static const std::vector<PartDefinition> definitions = PartDefinitions();
  for (const PartDefinition& d : definitions)
    if (d.part.partId == partId && d.name) return d.name;
  return "";
}

// Null means an unknown name or a texture that did not load. The store keeps ownership, and the
// pointer is good until ReleaseContent.
Texture* ContentTexture(const char* fileName) {
  if (!fileName) return nullptr;
  for (const TextureEntry& e : textureStore) {
    if (SameFileName(e.name, fileName)) return e.texture.get();
  }
  return nullptr;
}

// Null only for a null or unknown name; a mesh that failed to load is found as its EmptyMesh.
Mesh* ContentMesh(const char* fileName) {
  if (!fileName) return nullptr;
  for (const MeshEntry& e : meshStore) {
    if (SameFileName(e.name, fileName)) return e.mesh.get();
  }
  return nullptr;
}

void SetUpContent() {
  // A new game in the same process starts from nothing.
  ReleaseContent();
  // Also puts floorMeshTop back to the lowest value; the loop below can only raise it, so an
  // earlier, higher floor would otherwise stay.
  ResetContent();

  // Set-up goes on without a device: meshes then become EmptyMesh and textures null, and neither
  // sprite nor line is made.
  if (graphicsDevice) AdoptSprite(graphicsDevice->CreateSprite());

  // Used without a null check, because LoadContentMesh always returns an object.
  floorMesh = LoadContentMesh("floor.x");
  for (const MeshVertex& v : floorMesh->Data().vertices)
    floorMeshTop = std::max(floorMeshTop, v.position.y);
  BuildFloorMaterials();
  characterMesh = LoadContentMesh("chara_PH2.x");
  markerQuadMesh = LoadContentMesh("cross.x");
  weaponPartsMesh = LoadContentMesh("weap_parts.x");
  toolMesh = LoadContentMesh("wrench_pick.x");
  targetMesh = LoadContentMesh("target.x");

  CreateSceneMaterials();

  for (const char* file : kTextureFiles) LoadContentTexture(file);
  for (int i = 0; i < 4; ++i) {
    // i = 2 gives "pips\pip02.png", spelled as in kTextureFiles.
    const std::string name = "pips\\pip0" + std::to_string(i) + ".png";
    markerIcons[i] = ContentTexture(name.c_str());
  }

  if (graphicsDevice) {
    std::unique_ptr<LineDrawer> line = graphicsDevice->CreateLine();
    if (line) {
      line->SetAntialias(false);
      line->SetGLLines(true);
    }
    // Reached even when the device made no line, in which case null is handed over.
    AdoptScreenLine(std::move(line));
  }

  SetUpStartingGame();
}

// Expects the state ResetContent leaves: the shot types and held items are appended here, so a
// second run without a reset would double them.
void SetUpStartingGame() {
  // The processor graph starts as a full row of zeros.
  cpuHistory.clear();
  cpuHistory.assign(100, 0);

  InitButtons();
  FillPlayerInventory();
  CreateShotTypes();
  BuildStartingWeapon();

  // The second number is the position in PartDefinitions, not the partId: the rifle barrel stands
  // at 9 but has partId 5, while partId 9 is the magazine. Inserting or moving a definition means
  // changing these numbers.
  BindChannel(0, 9);   // assault rifle barrel
  BindChannel(1, 11);  // flamethrower barrel
  BindChannel(2, 8);   // LASER barrel
  // Replaces the selection that building the weapon left behind.
  SelectPart(0, -1);

  // The list keeps addresses, so the item objects must outlive it. Only the first entry carries
  // true.
  heldItems.push_back({&TestWeaponItem, true});
  heldItems.push_back({&WrenchItem, false});
  heldItems.push_back({&PickaxeItem, false});

  SetUpTestChest();
}

// Returns the game state to empty defaults but leaves the mesh and texture stores alone; those
// belong to ReleaseContent.
void ResetContent() {
  floorMeshTop = std::numeric_limits<float>::lowest();
  shotTypes.clear();
  heldItems.clear();
  playerWeapon = Weapon{};
  freeSlots.clear();
  freeSlotCursor = 0;
  PlayerInventory = Inventory{};
  money = 0;
  partSlotIndices.clear();
  ScratchItem = Item{};
  testChest = Chest{};
}

void ReleaseContent() {
  // Nothing may keep pointing at a released object.
  for (const NamedButton& b : ButtonTable()) {
    for (Texture*& t : b.button->textures) t = nullptr;
  }
  // The shot types themselves stay in the list, without a texture, until ResetContent clears them.
  for (ShotType& s : shotTypes) s.texture = nullptr;
  for (Texture*& icon : markerIcons) icon = nullptr;
  floorMesh = characterMesh = markerQuadMesh = weaponPartsMesh = toolMesh = targetMesh = nullptr;
  floorMaterials.clear();
  // Destroys the textures, and the next line the meshes, so the pointers above must already be
  // null.
  textureStore.clear();
  meshStore.clear();
  // Zeroed together with the stores; otherwise the next set-up would start with part of its
  // budgets already spent.
  textureBytes = meshBytes = 0;
}
