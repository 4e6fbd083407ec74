/*
 * Builds the marker list of a part and draws what the workshop lays over the weapon: the candidate
 * preview, the emitter label and the marker icons, in that order. The markers live in the weapon
 * between frames and are rebuilt only on request, while their sorting and drawing happen each time
 * the overlays are drawn. Screen points found on the way go back through the frame record. The
 * drawing code changes shared device state and sets it to fixed values afterwards, so later
 * drawing depends on those closing calls.
 */
#include "render/workshop_overlays.h"

#include <algorithm>
#include <cstring>

#include "model/inventory.h"
#include "model/weapon.h"
#include "render/weapon_draw.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "ui/widgets.h"

namespace {

constexpr float kOffScreen = -1000.0f;
constexpr float kMarkerScalePerUnit = 0.015f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
const ColorF kWhiteF = {1, 1, 1, 1};
// Black at alpha 68/255.
const ColorF kLabelFill = {0, 0, 0, 0.2666667f};

// Matrices here act on row vectors, so the translation sits in the fourth row and products read
// left to right.
Vec3 TranslationRow(const Matrix& m) {
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

int32_t Trunc(float v) {
  return static_cast<int32_t>(v);
}

// Where an emitter's label hangs: its free muzzle (the last code-2 marker), or the emitter's own
// origin when something is attached at the muzzle.
Vec3 LabelAnchor(const Weapon& weapon, const WeaponPart& part) {
  Vec3 anchor = part.worldPos;
  // DrawSlotMarkers sorts this list in place, so with several free muzzles the last one is the
  // nearest to the eye at the previous sort, or the last slot right after a rebuild.
  for (const SlotMarker& marker : weapon.markers)
    if (marker.code == static_cast<float>(MarkerMuzzle)) anchor = {marker.x, marker.y, marker.z};
  return anchor;
}

}  // namespace

// Reads the part's worldPos as well as partWorld, so both must be current; DrawWeapon stores the
// position just before calling. The list is cleared first, so an index out of range leaves it
// empty.
void RebuildMarkers(Weapon& weapon, uint32_t partIndex, const Matrix& partWorld) {
  weapon.markers.clear();
  if (partIndex >= weapon.parts.size()) return;
  const WeaponPart& part = weapon.parts[partIndex];
  for (const AttachSlot& slot : part.slots) {
    Vec3 p = TranslationRow(slot.transform * partWorld);
    // Being occupied outweighs the part's kind: an emitter's slot with a child is marked taken,
    // not as a muzzle.
    const MarkerCode code =
        slot.child != -1 ? MarkerTaken : (part.kind == PartEmitter ? MarkerMuzzle : MarkerFree);
    weapon.markers.push_back({p.x, p.y, p.z, static_cast<float>(code)});
  }
  if (partIndex != 0)
    weapon.markers.push_back(
        {part.worldPos.x, part.worldPos.y, part.worldPos.z, static_cast<float>(MarkerTaken)});
}

Vec2 ProjectToScreen(const Vec3& point) {
  Viewport viewport;
  viewport.x = 0;
  viewport.y = 0;
  viewport.width = screenWidth;
  viewport.height = screenHeight;
  viewport.minZ = 0.0f;
  viewport.maxZ = 1.0f;
  Vec3 p =
      Vec3Project(point, viewport, Camera.projectionMatrix, Camera.viewMatrix, MatrixIdentity());
  // Under a perspective projection the depth passes 1 behind the camera and also beyond the far
  // plane. With near 1 and far 100, a point 5 units behind gets about 1.21.
  if (p.z > 1.0f) return {kOffScreen, kOffScreen};
  return {p.x, p.y};
}

std::optional<Matrix> DrawPartPreview(Weapon& weapon, float rotation, int32_t candidateSlot) {
  if (SlotChoice.freeSlots.empty() || weapon.selectedPart >= weapon.parts.size())
    return std::nullopt;
  const WeaponPart& selected = weapon.parts[weapon.selectedPart];
  // The cursor is kept inside the list by the workshop; wrap it here too so no read overruns.
  int cursor = SlotChoice.freeSlotCursor;
  // The list is not empty here, so both loops end: with 3 free slots, cursor -1 becomes 2 and 3
  // becomes 0.
  const int length = static_cast<int>(SlotChoice.freeSlots.size());
  while (cursor < 0) cursor += length;
  while (cursor >= length) cursor -= length;
  const uint32_t k = SlotChoice.freeSlots[static_cast<size_t>(cursor)];
  if (k >= selected.slots.size()) return std::nullopt;
  const Matrix& a = selected.slots[k].transform;
  const Matrix c = PartChainMatrix(weapon, weapon.selectedPart);
  // A rotation of 8 gives a quarter turn and 32 a full one.
  const double angle = static_cast<double>(rotation) * static_cast<double>(maths::kPi) * 0.0625;
  const Matrix r = MatrixRotationY(static_cast<float>(angle));
  // The turn comes first, so the candidate spins about its own Y axis; placed after the slot
  // transform it would swing round the part's origin instead.
  const Matrix t = r * a * c;
  // Without a candidate there is nothing to show; the transform still places the buttons.
  if (candidateSlot < 0) return t;
  graphicsDevice->SetTransform(TransformKind::World, t);
  graphicsDevice->SetMaterial(sceneMaterials[MatPreview]);
  if (weaponPartsMesh)
    weaponPartsMesh->DrawSubset(
        InventorySlot(PlayerItems.PlayerInventory, candidateSlot).part.subset);
  // The material stays set on the device, so without this later drawing would inherit the
  // preview's.
  graphicsDevice->SetMaterial(sceneMaterials[MatPlain]);
  return t;
}

void DrawSlotMarkers(Weapon& weapon, const Vec3& eye) {
  auto distanceSq = [&eye](const SlotMarker& m) { return Vec3LengthSq(Vec3{m.x, m.y, m.z} - eye); };
  // With the depth test off below, drawing order alone decides which icon covers another, so the
  // nearest must come last.
  std::sort(
      weapon.markers.begin(), weapon.markers.end(),
      [&](const SlotMarker& a, const SlotMarker& b) { return distanceSq(a) > distanceSq(b); });
  // The facing matrix points local +Z at the eye; this half turn makes the quad show its -Z side.
  const Matrix turn = MatrixRotationY(maths::kPi);
  // Up is given in view space, so the icons stay upright on screen however the camera is tilted.
  const BillboardFacing facing({0, 1, 0});
  graphicsDevice->SetRenderState(RenderState::ZEnable, 0);
  graphicsDevice->SetRenderState(RenderState::Lighting, 0);
  for (const SlotMarker& marker : weapon.markers) {
    const Vec3 p = {marker.x, marker.y, marker.z};
    // Growing with distance cancels the perspective shrinking: 20 units away gives 0.3, 40 gives
    // 0.6.
    const float s = Vec3Length(p - eye) * kMarkerScalePerUnit;
    graphicsDevice->SetTransform(TransformKind::World,
                                 MatrixScaling(s, s, s) * turn * facing.At(eye, p));
    // The code, truncated, picks the icon.
    const int code = static_cast<int>(marker.code);
    graphicsDevice->SetTexture(code >= 0 && code < kMarkerIconCount ? markerIcons[code] : nullptr);
    if (markerQuadMesh) markerQuadMesh->DrawSubset(0);
  }
  graphicsDevice->SetRenderState(RenderState::ZEnable, 1);
  graphicsDevice->SetRenderState(RenderState::Lighting, 1);
  graphicsDevice->SetTexture(nullptr);
}

void DrawWorkshopOverlays(Weapon& weapon, uint32_t partIndex, const Vec3& eye,
                          WorkshopOverlayFrame& frame) {
  if (partIndex >= weapon.parts.size()) return;
  // Kept for the end of the function: the transform exists even without a candidate, and its
  // origin is still reported.
  const std::optional<Matrix> preview =
      DrawPartPreview(weapon, frame.previewRotation, frame.candidateSlot);

  const WeaponPart& part = weapon.parts[partIndex];
  if (part.kind == PartEmitter) {
    std::strcpy(textBuffer, part.enabled ? "Enabled" : "Disabled");
    if (bindingsEnabled) {
      // Indexed by the firing button, so the names must stay in channel order; a negative button
      // never reaches the lookup.
      static const char* const kButtonNames[kChannelCount] = {"left", "right", "middle"};
      const int8_t b = FiringButtonOf(weapon, partIndex);
      std::strcat(textBuffer, b < 0 ? ", no button" : ", ");
      if (b >= 0) {
        std::strcat(textBuffer, kButtonNames[b]);
        std::strcat(textBuffer, " button");
      }
    }
    // Seven letters of "Enabled" give 35, and a panel width of 74. With bindings on, "Enabled,
    // left button" gives 100; if the font measures it at 150, the 115 from the measurement wins.
    float tw = 5.0f * static_cast<float>(std::strlen(textBuffer));
    // The longer label with the button is measured, so that the panel holds it ("Enabled"
    // alone is about as wide as the rule above makes room for).
    if (bindingsEnabled && fontLarge)
      tw = std::max(
          tw, static_cast<float>(MeasureText(fontLarge, textBuffer, std::strlen(textBuffer)) - 35));
    const Vec2 label = ProjectToScreen(LabelAnchor(weapon, part));
    DrawPanel(label.x + 20, label.y + 40, Trunc(tw + 39), 20, 2, kLabelFill, kWhite);
    DrawLine(Trunc(label.x), Trunc(label.y), Trunc(label.x + 20), Trunc(label.y + 20), 3, kWhiteF);
    if (fontLarge) {
      // The rectangle is only tw + 2.5 wide, less than a measured text may need; centring without
      // clipping lets the text spill evenly to both sides.
      Rect r{Trunc(label.x + 37.5f), Trunc(label.y + 21), Trunc(label.x + tw + 40), screenHeight};
      DrawShownText(fontLarge, textBuffer, -1, &r, kTextCenter | kTextNoClip, kWhite);
    }
    frame.labelAnchor = label;
    frame.labelWidth = tw;
    frame.emitterEnabled = part.enabled;
  }

  // Comes after the label, which reads the marker order before this call sorts it again.
  DrawSlotMarkers(weapon, eye);

  // A point that does not apply is left as the caller passed it, so the frame should arrive with
  // its optionals empty.
  if (weapon.selectedPart != 0 && weapon.selectedPart < weapon.parts.size())
    frame.selectedOrigin = ProjectToScreen(weapon.parts[weapon.selectedPart].worldPos);
  if (preview) frame.previewOrigin = ProjectToScreen(TranslationRow(*preview));
}

void DrawAxes(const Vec3& origin, float length) {
  DrawLine3D(origin, origin + Vec3{length, 0, 0}, {1, 0, 0, 1}, {1, 0, 0, 1});
  DrawLine3D(origin, origin + Vec3{0, length, 0}, {0, 1, 0, 1}, {0, 1, 0, 1});
  DrawLine3D(origin, origin + Vec3{0, 0, length}, {0, 0, 1, 1}, {0, 0, 1, 1});
}

void DrawLine3D(const Vec3& p0, const Vec3& p1, const ColorF& c0, const ColorF& c1) {
  // The layout must match the vertex format flags in the draw call: three floats, then the packed
  // colour.
  struct LineVertex {
    float x, y, z;
    uint32_t colour;
  };
  graphicsDevice->SetTexture(nullptr);
  // The end points are already in world space, so a transform left from an earlier draw would move
  // them.
  graphicsDevice->SetTransform(TransformKind::World, MatrixIdentity());
  const LineVertex vertices[2] = {{p0.x, p0.y, p0.z, ColourToArgb(c0)},
                                  {p1.x, p1.y, p1.z, ColourToArgb(c1)}};
  // The vertices carry no normals; with lighting off their own colours are shown.
  graphicsDevice->SetRenderState(RenderState::Lighting, 0);
  // The 1 counts segments, not vertices: a strip of one segment reads both entries.
  graphicsDevice->DrawUserPrimitives(PrimitiveType::LineStrip, kFvfXyz | kFvfDiffuse, vertices, 1,
                                     sizeof(LineVertex));
  graphicsDevice->SetRenderState(RenderState::Lighting, 1);
}
