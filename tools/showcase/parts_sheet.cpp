// cinder-parts-sheet <game folder> <out.png>: draws the twelve weapon parts of weap_parts.x side
// by side with the game's own graphics device (headless), each lit by the sun and labelled, so
// the art can be reviewed at a glance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/decode/png_writer.h"
#include "platform/desktop/desktop.h"
#include "platform/gfx.h"
#include "state/settings.h"

namespace {

// Indexed by subset number, so the order here must follow the mesh's subset numbering and the
// count must match the drawing loop's bound of 12.
const char* const kPartNames[12] = {
    "0 root (grip)",  "1 Weapon body 01",       "2 Weapon body 02", "3 Sniper scope",
    "4 LASER barrel", "5 Assault rifle barrel", "6 Tesla coil",     "7 Flamethrower barrel",
    "8 Rifle kick",   "9 Rifle magazine",       "10 Fuel tank",     "11 Nuclear reactor"};

// The grid must hold all twelve subsets: 4 by 3 cells of 300 pixels give a 1200 by 900 image.
constexpr int kColumns = 4, kRows = 3, kCell = 300, kWidth = kColumns * kCell,
              kHeight = kRows * kCell;

// The box starts inside out, so the first vertex replaces both corners; until then `empty` stays
// true and the corners mean nothing.
struct Bounds {
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  bool empty = true;
};

// Each entry of `attributes` is the subset of one triangle, and triangle t owns indices 3t to
// 3t+2. Vertices shared by triangles are simply visited again.
Bounds SubsetBounds(const MeshData& mesh, uint32_t subset) {
  Bounds b;
  for (size_t t = 0; t < mesh.attributes.size(); ++t) {
    if (mesh.attributes[t] != subset) continue;
    for (int k = 0; k < 3; ++k) {
      const Vec3& p = mesh.vertices[mesh.indices[3 * t + k]].position;
      b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
      b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
      b.empty = false;
    }
  }
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cinder-parts-sheet <game folder> <out.png>\n");
    return 2;
  }
  std::unique_ptr<GraphicsDevice> device = CreateHeadlessDevice(kWidth, kHeight);
  if (!device) return 1;
  std::string meshPath = (std::filesystem::path(argv[1]) / "Models" / "weap_parts.x").string();
  std::unique_ptr<Mesh> mesh = LoadMeshFile(*device, meshPath.c_str());
  if (!mesh || mesh->Empty()) return 1;
  std::unique_ptr<Font> font = device->CreateFont("Arial", 16, false);

  device->BeginScene();
  device->ClearColour(0xFF2A2F3Au);
  device->ClearDepth(1.0f);
  device->SetRenderState(RenderState::Lighting, 1);
  device->SetRenderState(RenderState::ZEnable, 1);
  // The world matrix below scales each part by a different factor, which would otherwise change
  // the length of its normals and so its lighting.
  device->SetRenderState(RenderState::NormalizeNormals, 1);
  device->SetRenderState(RenderState::SpecularEnable, 1);
  device->SetRenderState(RenderState::Ambient, 0xFF323232u);
  Light sun;
  sun.type = LightType::Directional;
  sun.diffuse = {1.0f, 0.97f, 0.92f, 1.0f};
  sun.specular = {0.6f, 0.6f, 0.6f, 1.0f};
  sun.direction = {0.6f, -0.5f, 1.0f};
  device->SetLight(0, sun);
  device->LightEnable(0, true);
  device->LightEnable(1, false);
  // One camera for the whole sheet; each part is scaled into a unit box in its own cell.
  const float cellWorld = 2.6f;
  const Vec3 centre{cellWorld * (kColumns - 1) / 2.0f, -cellWorld * (kRows - 1) / 2.0f, 0};
  Matrix view = MatrixLookAtLH(centre + Vec3{0, 0, -40.0f}, centre, {0, 1, 0});
  // The field of view is chosen so that three rows, 7.8 units, fill the height at distance 40. The
  // 4:3 aspect then shows 10.4 units across, so a 2.6 unit cell covers 300 pixels at z = 0, in
  // step with the label rectangles.
  Matrix projection = MatrixPerspectiveFovLH(2.0f * std::atan(cellWorld * kRows / 2.0f / 40.0f),
                                             static_cast<float>(kWidth) / kHeight, 1.0f, 100.0f);
  device->SetTransform(TransformKind::View, view);
  device->SetTransform(TransformKind::Projection, projection);
  const MeshData& data = mesh->Data();
  for (uint32_t subset = 0; subset < 12; ++subset) {
    Bounds b = SubsetBounds(data, subset);
    // An unused subset leaves its cell blank, without a label; the other parts keep their places.
    if (b.empty) continue;
    Vec3 mid = (b.lo + b.hi) * 0.5f;
    Vec3 size = b.hi - b.lo;
    // The floor keeps the division below finite when all the vertices coincide.
    float extent = std::max({size.x, size.y, size.z, 1e-3f});
    float s = 1.7f / extent;
    int col = static_cast<int>(subset) % kColumns, row = static_cast<int>(subset) / kColumns;
    // Applied left to right: centre the part on the origin, scale, turn, then move it to its cell.
    // Subset 6 is column 2, row 1, so it lands at (5.2, -2.45); the 0.15 lifts it away from the
    // label.
    Matrix world = MatrixTranslation(-mid.x, -mid.y, -mid.z) * MatrixScaling(s, s, s) *
                   MatrixRotationY(-0.7f) * MatrixRotationX(0.35f) *
                   MatrixTranslation(cellWorld * col, -cellWorld * row + 0.15f, 0);
    device->SetTransform(TransformKind::World, world);
    Material m = subset < data.materials.size() ? data.materials[subset].material : Material{};
    m.ambient = m.diffuse;
    device->SetMaterial(m);
    device->SetTexture(nullptr);
    mesh->DrawSubset(subset);
    if (font) {
      // A 26 pixel strip near the cell's bottom edge; for subset 6 it runs from (600, 566) to
      // (900, 592).
      Rect r{col * kCell, row * kCell + kCell - 34, col * kCell + kCell, row * kCell + kCell - 8};
      font->DrawText(kPartNames[subset], -1, &r, kTextCenter | kTextVCenter | kTextNoClip,
                     0xFFE8E8E8u);
    }
  }
  device->EndScene();
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // The PNG is written only if the read succeeds; either failure gives the same message.
  if (!device->ReadFrame(&rgba, &w, &h) || !WritePng(argv[2], rgba, w, h)) {
    std::fprintf(stderr, "cinder-parts-sheet: cannot write %s\n", argv[2]);
    return 1;
  }
  device->Present();
  return 0;
}
