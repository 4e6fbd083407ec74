// The workshop's overlays on the selected part: slot markers, the candidate preview, the
// emitter label, the on-screen buttons with their tooltips, and the axis lines.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/maths.h"

struct Weapon;

// Refills weapon.markers from part i, whose world transform is partWorld.
void RebuildMarkers(Weapon& weapon, uint32_t partIndex, const Matrix& partWorld);
// Everything of the overlays but the axis lines, for the selected part i.
void DrawWorkshopOverlays(Weapon& weapon, uint32_t partIndex, const Vec3& eye);
