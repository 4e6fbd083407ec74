// The workshop's overlays on the selected part: slot markers, the candidate preview, the
// emitter label, the on-screen buttons with their tooltips, and the axis lines.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/maths.h"

struct Weapon;

// Refills weapon.markers from part i, whose world transform is partWorld: one marker per slot
// (0 taken, 2 free muzzle of an emitter, 3 other free slot), then the part's origin (code 0)
// unless it is the root.
void RebuildMarkers(Weapon& weapon, uint32_t partIndex, const Matrix& partWorld);
// Everything of the overlays but the axis lines, for the selected part i: preview, emitter
// label, markers, the remove button, the five preview buttons and the enable button.
void DrawWorkshopOverlays(Weapon& weapon, uint32_t partIndex, const Vec3& eye);
// The candidate, see-through, at the chosen free slot with the current rotation; returns its
// transform, or nothing (and draws nothing) when the selected part has no free slot. With no
// candidate at all only the transform is returned.
std::optional<Matrix> DrawPartPreview(Weapon& weapon);
// Sorts the markers farthest from eye first and draws them as camera-facing icons of a constant
// size on screen, over everything.
void DrawSlotMarkers(Weapon& weapon, const Vec3& eye);
// A world point in screen pixels; (-1000, -1000) for a point behind the camera.
Vec2 ProjectToScreen(const Vec3& point);
// Red, green and blue lines of the given length along X, Y and Z from origin.
void DrawAxes(const Vec3& origin, float length);
// One segment, its colour blended from c0 at p0 to c1 at p1; hidden by nearer geometry.
void DrawLine3D(const Vec3& p0, const Vec3& p1, const ColorF& c0, const ColorF& c1);
