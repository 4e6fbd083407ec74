// The workshop's overlays on the selected part: slot markers, the candidate preview, the
// emitter label, the on-screen buttons with their tooltips, and the axis lines.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/maths.h"

struct Weapon;

// Refills weapon.markers from part i, whose world transform is partWorld: one marker per slot
// (taken, free muzzle of an emitter, other free slot), then the part's origin (taken) unless it
// is the root.
void RebuildMarkers(Weapon& weapon, uint32_t partIndex, const Matrix& partWorld);
// What the workshop hands its overlays for a frame, and the screen points the overlays found for
// the workshop's buttons, which the workshop places and draws right after the weapon.
struct WorkshopOverlayFrame {
  // In: the turns of pi/16 the preview gets, and the candidate's slot in the player inventory
  // (-1: no candidate).
  float previewRotation = 0;
  int32_t candidateSlot = -1;
  // Out: the selected part's origin (not for the root), the preview's origin (only with a free
  // slot), and for an emitter the point its label hangs from, the label's text width and whether
  // the emitter is on. Points are in screen pixels.
  std::optional<Vec2> selectedOrigin = {};
  std::optional<Vec2> previewOrigin = {};
  std::optional<Vec2> labelAnchor = {};
  float labelWidth = 0;
  bool emitterEnabled = false;
};

// Everything of the overlays but the axis lines and the buttons, for the selected part i:
// preview, emitter label and markers; the buttons' anchors go into frame.
void DrawWorkshopOverlays(Weapon& weapon, uint32_t partIndex, const Vec3& eye,
                          WorkshopOverlayFrame& frame);
// The candidate in that inventory slot (-1: none), see-through, at the chosen free slot turned
// by rotation x pi/16; returns its transform, or nothing (and draws nothing) when the selected
// part has no free slot. With no candidate only the transform is returned.
std::optional<Matrix> DrawPartPreview(Weapon& weapon, float rotation, int32_t candidateSlot);
// Sorts the markers farthest from eye first and draws them as camera-facing icons of a constant
// size on screen, over everything.
void DrawSlotMarkers(Weapon& weapon, const Vec3& eye);
// A world point in screen pixels; (-1000, -1000) for a point behind the camera.
Vec2 ProjectToScreen(const Vec3& point);
// Red, green and blue lines of the given length along X, Y and Z from origin.
void DrawAxes(const Vec3& origin, float length);
// One segment, its colour blended from c0 at p0 to c1 at p1; hidden by nearer geometry.
void DrawLine3D(const Vec3& p0, const Vec3& p1, const ColorF& c0, const ColorF& c1);
