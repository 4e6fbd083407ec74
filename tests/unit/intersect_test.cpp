#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/gfx.h"

namespace {

// Triangles given by their corners, each with an attribute.
MeshData Triangles(std::initializer_list<std::pair<std::array<Vec3, 3>, uint32_t>> tris) {
  MeshData m;
  for (const auto& [corners, attr] : tris) {
    for (const Vec3& c : corners) {
      m.indices.push_back(static_cast<uint32_t>(m.vertices.size()));
      m.vertices.push_back(MeshVertex{c, {}, 0, 0});
    }
    m.attributes.push_back(attr);
  }
  return m;
}

// A mesh object over the data, for the pick through its own list of each subset's triangles.
class DataMesh : public Mesh {
 public:
  explicit DataMesh(MeshData data) : data_(std::move(data)) {}
  void DrawSubset(uint32_t) override {}
  const MeshData& Data() const override { return data_; }

 private:
  MeshData data_;
};

TEST(MeshIntersect, AnalyticCases) {
  // Subset 0: a triangle at z = 5. Subset 1: triangles at z = 8 and z = 3 (opposite windings).
  // Subset 2: a large one at z = 1. Subset 3: a unit square at z = 2 split along its diagonal.
  const MeshData mesh = Triangles({
      {{{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}}, 0},
      {{{{0, 0, 8}, {1, 0, 8}, {0, 1, 8}}}, 1},
      {{{{0, 0, 3}, {0, 1, 3}, {1, 0, 3}}}, 1},
      {{{{-9, -9, 1}, {9, -9, 1}, {-9, 9, 1}}}, 2},
      {{{{10, 0, 2}, {11, 0, 2}, {11, 1, 2}}}, 3},
      {{{{10, 0, 2}, {11, 1, 2}, {10, 1, 2}}}, 3},
      {{{{20, 0, 4}, {21, 0, 4}, {20, 1, 4}}}, 5000},
  });
  const DataMesh object(mesh);
  struct Case {
    const char* name;
    uint32_t subset;
    Vec3 origin, dir;
    bool hit;
    float distance;
  } cases[] = {
      {"straight on", 0, {0.25f, 0.25f, 0}, {0, 0, 1}, true, 5},
      {"from the back face", 0, {0.25f, 0.25f, 10}, {0, 0, -1}, true, 5},
      {"oblique: 3-4-5 direction", 0, {0.25f, -3.5f, 0}, {0, 0.6f, 0.8f}, true, 6.25f},
      {"outside the hypotenuse", 0, {0.6f, 0.6f, 0}, {0, 0, 1}, false, 0},
      {"outside an edge", 0, {-0.01f, 0.5f, 0}, {0, 0, 1}, false, 0},
      {"pointing away", 0, {0.25f, 0.25f, 0}, {0, 0, -1}, false, 0},
      {"parallel to the plane", 0, {0.25f, 0.25f, 5}, {1, 0, 0}, false, 0},
      {"start beyond the triangle", 0, {0.25f, 0.25f, 6}, {0, 0, 1}, false, 0},
      {"other subsets are not seen", 0, {-5, -5, 0}, {0, 0, 1}, false, 0},
      {"the subset asked for is", 2, {-5, -5, 0}, {0, 0, 1}, true, 1},
      {"nearest of two: the later one", 1, {0.2f, 0.2f, -4}, {0, 0, 1}, true, 7},
      {"nearest of two: the earlier one", 1, {0.2f, 0.2f, 20}, {0, 0, -1}, true, 12},
      {"through the shared diagonal of a square", 3, {10.5f, 0.5f, 0}, {0, 0, 1}, true, 2},
      {"through a corner", 3, {11, 1, 7}, {0, 0, -1}, true, 5},
      {"unknown subset", 9, {0.25f, 0.25f, 0}, {0, 0, 1}, false, 0},
      {"a subset numbered past any list", 5000, {20.2f, 0.2f, 0}, {0, 0, 1}, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scan of the data, then the mesh object's own lists (twice: made, then kept).
    for (int pick = 0; pick < 3; ++pick) {
      float d = -123;
      EXPECT_EQ(pick == 0 ? IntersectMeshSubset(mesh, c.subset, c.origin, c.dir, &d)
                          : object.IntersectSubset(c.subset, c.origin, c.dir, &d),
                c.hit);
      if (c.hit)
        EXPECT_NEAR(d, c.distance, 1e-5f);
      else
        EXPECT_EQ(d, -123);  // untouched on a miss
    }
  }
}

TEST(MeshIntersect, EmptyAndDamagedMeshesMiss) {
  MeshData empty;
  float d = 0;
  EXPECT_FALSE(IntersectMeshSubset(empty, 0, {0, 0, 0}, {0, 0, 1}, &d));
  MeshData bad = Triangles({{{{{0, 0, 5}, {1, 0, 5}, {0, 1, 5}}}, 0}});
  bad.indices[2] = 99;  // an index past the vertices is skipped, not read
  EXPECT_FALSE(IntersectMeshSubset(bad, 0, {0.25f, 0.25f, 0}, {0, 0, 1}, &d));
  MeshData degenerate = Triangles({{{{{0, 0, 5}, {1, 0, 5}, {2, 0, 5}}}, 0}});
  EXPECT_FALSE(IntersectMeshSubset(degenerate, 0, {0.5f, 0, 0}, {0, 0, 1}, &d));
}

}  // namespace
