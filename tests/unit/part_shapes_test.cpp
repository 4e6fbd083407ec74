// The generated weapon parts fit their attachment slots: in the starting weapon every part's
// slot on its parent lies on the parent's shape, every part grows from its own origin, and every
// emitter's muzzle lies at the end of its shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/weapon.h"
#include "state/content.h"
#include "support/scripted_game.h"

namespace {

struct Box {
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  bool Contains(const Vec3& p, float margin) const {
    return p.x >= lo.x - margin && p.x <= hi.x + margin && p.y >= lo.y - margin &&
           p.y <= hi.y + margin && p.z >= lo.z - margin && p.z <= hi.z + margin;
  }
};

Box SubsetBox(const MeshData& mesh, uint32_t subset) {
  Box b;
  for (size_t t = 0; t < mesh.attributes.size(); ++t) {
    if (mesh.attributes[t] != subset) continue;
    for (int k = 0; k < 3; ++k) {
      const Vec3& p = mesh.vertices[mesh.indices[3 * t + k]].position;
      b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
      b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
  }
  return b;
}

Vec3 Origin(const Matrix& m) {
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

TEST(PartShapes, EveryPartSitsWhereItsSlotPutsIt) {
  ScriptedGame game(kTestSettings, /*withContent=*/true);
  ASSERT_TRUE(game.Start());
  ASSERT_FALSE(weaponPartsMesh->Empty()) << "the generated weap_parts.x is needed";
  const MeshData& mesh = weaponPartsMesh->Data();
  ASSERT_EQ(playerWeapon.parts.size(), 12u);
  for (size_t i = 0; i < playerWeapon.parts.size(); ++i) {
    const WeaponPart& part = playerWeapon.parts[i];
    SCOPED_TRACE(testing::Message() << "part " << i << " (subset " << part.subset << ")");
    const Box own = SubsetBox(mesh, part.subset);
    // The part grows from its origin: the origin lies on its own shape.
    EXPECT_TRUE(own.Contains({0, 0, 0}, 0.15f));
    if (i != 0) {
      const WeaponPart& parent = playerWeapon.parts[part.parentIndex];
      const Vec3 mount = Origin(parent.slots[part.parentSlot].transform);
      EXPECT_TRUE(SubsetBox(mesh, parent.subset).Contains(mount, 0.15f))
          << "slot " << part.parentSlot << " of part " << part.parentIndex << " at (" << mount.x
          << ", " << mount.y << ", " << mount.z << ")";
    }
    if (part.kind == PartEmitter && !part.slots.empty()) {
      const Vec3 muzzle = Origin(part.slots[0].transform);
      EXPECT_TRUE(own.Contains(muzzle, 0.15f));
      // The muzzle is the far end of the barrel along the way its shots leave.
      const Vec3 out = Vec3TransformNormal({0, 1, 0}, part.slots[0].transform);
      const Vec3 beyond = muzzle + out * 0.4f;
      EXPECT_FALSE(own.Contains(beyond, 0.0f) && Vec3Length(out) > 0.5f)
          << "the shape goes on past the muzzle";
    }
  }
}

}  // namespace
