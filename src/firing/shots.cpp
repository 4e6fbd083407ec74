#include "firing/shots.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "firing/range.h"
#include "platform/frame_stats.h"
#include "platform/mip_chain.h"
#include "render/weapon_draw.h"
#include "state/camera.h"
#include "state/content.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "state/sound.h"

ShotsData Shots;
// Measured on a software rasteriser: the layer's own passes (the depth copied and reduced, the
// layer laid over the frame, each a wait for what was drawn before) cost about what some seven
// screens of flames do, which is about twelve screens of the shots' quads on screen.
float halfResolutionShotScreens = 12.0f;

namespace {

bool laserFired = false;  // since the last UpdateShotSounds

// The shot types of the game's content.
constexpr int32_t kSparkShot = 0, kLaserShot = 1, kCoilShot = 2, kFlameShot = 3;

void PlayShotTypeSound(int32_t type) {
  if (!shotSounds) return;
  switch (type) {
    case kSparkShot:
      PlayShotSound(rifleShotSound);
      break;
    case kLaserShot:
      laserFired = true;
      break;
    case kCoilShot:
      PlayShotSound(teslaZapSound);
      break;
    case kFlameShot:
      PlayShotSound(flameShotSound);
      break;
    default:
      break;
  }
}

Vec3 TranslationRow(const Matrix& m) {
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

float DistanceSq(const Vec3& a, const Vec3& b) {
  return Vec3LengthSq(a - b);
}

// The translation row of Translation(x, y, z) x m: the point (x, y, z) of m's frame.
Vec3 PointOf(float x, float y, float z, const Matrix& m) {
  return Vec3TransformCoord({x, y, z}, m);
}

void SetBeamSamplers() {
  graphicsDevice->SetSamplerState(SamplerState::MinFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MagFilter, kFilterAnisotropic);
  graphicsDevice->SetSamplerState(SamplerState::MipFilter, kFilterAnisotropic);
}

}  // namespace

int GameRand() {
  Shots.randomState = Shots.randomState * 214013u + 2531011u;
  return static_cast<int>((Shots.randomState >> 16) & 0x7FFFu);
}

void ResetGameRandom() {
  Shots.randomState = ShotsData{}.randomState;
}

void ResetShots() {
  Shots = {};
}

Matrix BeamMatrix(const Vec3& d, const Vec3& e, const Vec3& a) {
  Vec3 x = Vec3Normalize(d);
  Vec3 en = Vec3Normalize(e);
  Vec3 y = Vec3Normalize(Vec3Cross(x, en));
  Vec3 z = Vec3Normalize(Vec3Cross(y, x));
  return MatrixFromRows(x, y, z, a);
}

void DrawBeam(Texture* texture, const Vec3& a, const Vec3& b, const Vec3& viewer, float width) {
  SetBeamSamplers();
  graphicsDevice->SetTexture(texture);
  // Four vertices of 24 bytes: position, texture coordinates, then a colour word that the
  // position-and-texture format skips through the stride.
  struct BeamVertex {
    float x, y, z, u, v;
    uint32_t colour;
  };
  static_assert(sizeof(BeamVertex) == 24);
  Vec3 d = b - a;
  float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  float h = width / 2.0f;
  const BeamVertex quad[4] = {{length, h, 0, 0, 0, 0xFFFFFFFFu},
                              {length, -h, 0, 1, 0, 0xFFFFFFFFu},
                              {0, -h, 0, 1, 1, 0xFFFFFFFFu},
                              {0, h, 0, 0, 1, 0xFFFFFFFFu}};
  graphicsDevice->SetRenderState(RenderState::Lighting, 0);
  graphicsDevice->SetTransform(TransformKind::World, BeamMatrix(d, viewer - a, a));
  graphicsDevice->DrawUserPrimitives(PrimitiveType::TriangleFan, kFvfXyz | kFvfTex1, quad, 2,
                                     sizeof(BeamVertex));
  graphicsDevice->SetRenderState(RenderState::Lighting, 1);
  SetBeamSamplers();
}

void UpdateShotSounds() {
  HoldLoopingSound(laserHumSound, laserFired);
  laserFired = false;
}

void SpawnShot(int32_t type, const Matrix& muzzle, int8_t channel, int8_t barrel) {
  const Vec3 flashViewer = {
      Camera.playerPosition.x + Camera.cameraZoom * Camera.cameraOffset.x,
      Camera.playerPosition.y + Camera.cameraZoom * Camera.cameraOffset.y - 7.0f,
      Camera.playerPosition.z - Camera.cameraZoom * Camera.cameraOffset.z};
  const ShotType& t = shotTypes.at(static_cast<size_t>(type));
  int n = static_cast<int>(std::trunc(1001.0 - static_cast<double>(t.accuracy) * 1000.0));
  if (n < 1) n = 1;  // an accuracy above 1 would leave nothing to take the remainder of
  float alpha = static_cast<float>(GameRand() % n) * 0.001f;
  float beta = static_cast<float>(GameRand() % 1000) * maths::kPi / 500.0f;
  Matrix launch = MatrixRotationZ(alpha) * MatrixRotationY(beta) * muzzle;
  Shot shot;
  shot.type = type;
  shot.launch = launch;
  shot.position = TranslationRow(muzzle);
  shot.channel = channel;
  shot.barrel = barrel;
  Shots.shots.push_back(shot);
  PlayShotTypeSound(type);
  if (rangeEnabled) CountRangeShot(channel);
  if (type != 0) return;

  // The muzzle flash: a main flame along the shot and three side flames, farthest first.
  Vec3 p15 = PointOf(0, 1.5f, 0, launch);
  Vec3 side[3];
  for (Vec3& q : side) {
    float theta = static_cast<float>(GameRand() % 6283);
    q = PointOf(2.0f * std::sin(theta), 1.5f, 2.0f * std::cos(theta), muzzle);
  }
  std::sort(std::begin(side), std::end(side), [&](const Vec3& a, const Vec3& b) {
    return DistanceSq(a, flashViewer) > DistanceSq(b, flashViewer);
  });
  Vec3 p7 = PointOf(0, 7.0f, 0, launch);
  Vec3 m = TranslationRow(muzzle);
  auto mainFlame = [&] {
    Texture* tex = ContentTexture(GameRand() % 2 == 0 ? "flame2.png" : "flame3.png");
    DrawBeam(tex, m, p7, flashViewer, 0.2f);
  };
  auto sideFlames = [&] {
    Texture* tex = ContentTexture("flame4.png");
    for (const Vec3& q : side) DrawBeam(tex, p15, q, flashViewer, 0.2f);
  };
  if (DistanceSq(m, flashViewer) < DistanceSq(p7, flashViewer)) {
    mainFlame();
    sideFlames();
  } else {
    sideFlames();
    mainFlame();
  }
}

namespace {

// The shots of a frame are drawn in one pass through the streaming buffer: every beam and
// billboard is turned into world space here, so that consecutive shots with the same texture go
// to the device as one list of triangles instead of one draw call and world transform each. The
// pixels are those of drawing them one by one: same quads, same order, same states.
struct WorldVertex {
  float x, y, z, u, v;
};

// Subset 0 of the marker quad cut, triangle by triangle, to the part of a texture that can show
// at mip levels up to some level: a flame's texture is transparent around its tongue, and a
// blended quad costs its every pixel, seen or not. The pieces map back to the triangles' own
// positions through their texture coordinates, so what is drawn is the pixels the whole quad
// would give. Built at most once a frame for each texture and level.
class BillboardShapes {
 public:
  void Reset(const Mesh* mesh) {
    mesh_ = mesh;
    used_ = 0;  // the entries keep their storage for the next frame's shapes
    Measure();
  }
  const std::vector<WorldVertex>& Shape(const Texture* texture, int level) {
    for (size_t i = 0; i < used_; ++i)
      if (shapes_[i].texture == texture && shapes_[i].level == level) return shapes_[i].vertices;
    if (used_ == shapes_.size()) shapes_.emplace_back();
    Entry& e = shapes_[used_++];
    e.texture = texture;
    e.level = level;
    Cut(texture ? texture->VisibleOutline(level) : nullptr, &e.vertices);
    return e.vertices;
  }

  // The highest mip level a lookup on the billboard under transform can use, with one level to
  // spare: the texels a pixel spans where the billboard lies deepest in view, which bounds them
  // everywhere on it (a pixel spans at most depth / focal length there).
  int LevelBound(const Texture* texture, const Matrix& transform) const {
    constexpr int kAll = 1 << 20;
    if (!texture || !(radius_ > 0)) return kAll;
    const float du = Vec3Length(Vec3TransformNormal(uvAxis_[0], transform));
    const float dv = Vec3Length(Vec3TransformNormal(uvAxis_[1], transform));
    if (!(du > 0) || !(dv > 0)) return kAll;
    const Matrix& view = graphicsDevice->GetTransform(TransformKind::View);
    const Matrix& projection = graphicsDevice->GetTransform(TransformKind::Projection);
    const Viewport vp = graphicsDevice->GetViewport();
    float scale = 0;
    for (int r = 0; r < 3; ++r)
      scale += transform.m[r][0] * transform.m[r][0] + transform.m[r][1] * transform.m[r][1] +
               transform.m[r][2] * transform.m[r][2];
    const Vec3 centre = Vec3TransformCoord(centre_, transform);
    const float depth = Vec3TransformCoord(centre, view).z + radius_ * std::sqrt(scale);
    const float focal = std::min(std::fabs(projection.m[0][0]) * vp.width,
                                 std::fabs(projection.m[1][1]) * vp.height) *
                        0.5f;
    if (!(depth > 0) || !(focal > 0)) return kAll;
    const float texelsPerPixel =
        std::max(texture->Width() / du, texture->Height() / dv) * depth / focal;
    if (!(texelsPerPixel < 1e6f)) return kAll;
    // A texture without texels (a broken file) spans none: the finest level.
    if (!(texelsPerPixel > 1)) return 1;
    return static_cast<int>(std::ceil(std::log2(texelsPerPixel))) + 1;
  }

 private:
  struct Entry {
    const Texture* texture;
    int level;
    std::vector<WorldVertex> vertices;
  };

  template <typename F>
  void ForEachTriangle(F f) const {
    if (!mesh_) return;
    const MeshData& mesh = mesh_->Data();
    for (size_t t = 0; t < mesh.attributes.size(); ++t) {
      if (mesh.attributes[t] != 0) continue;
      f(mesh.vertices[mesh.indices[3 * t]], mesh.vertices[mesh.indices[3 * t + 1]],
        mesh.vertices[mesh.indices[3 * t + 2]]);
    }
  }

  // The local lengths of one unit of u and of v (from the first triangle that spans the texture),
  // and a sphere around the subset.
  void Measure() {
    radius_ = 0;
    bool axes = false;
    Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    ForEachTriangle([&](const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
      for (const MeshVertex* v : {&a, &b, &c}) {
        lo = {std::min(lo.x, v->position.x), std::min(lo.y, v->position.y),
              std::min(lo.z, v->position.z)};
        hi = {std::max(hi.x, v->position.x), std::max(hi.y, v->position.y),
              std::max(hi.z, v->position.z)};
      }
      const float u1 = b.u - a.u, v1 = b.v - a.v, u2 = c.u - a.u, v2 = c.v - a.v;
      const float det = u1 * v2 - u2 * v1;
      if (axes || std::fabs(det) < 1e-12f) return;
      const Vec3 e1 = b.position - a.position, e2 = c.position - a.position;
      uvAxis_[0] = (e1 * v2 - e2 * v1) * (1.0f / det);
      uvAxis_[1] = (e2 * u1 - e1 * u2) * (1.0f / det);
      axes = true;
    });
    if (!axes || lo.x > hi.x) return;
    centre_ = (lo + hi) * 0.5f;
    radius_ = Vec3Length(hi - centre_);
  }

  void Cut(const std::vector<Vec2>* outline, std::vector<WorldVertex>* cut) {
    std::vector<WorldVertex>& out = *cut;
    std::vector<Vec2>& piece = piece_;
    out.clear();
    ForEachTriangle([&](const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
      const MeshVertex* corner[3] = {&a, &b, &c};
      const Vec2 t[3] = {{a.u, a.v}, {b.u, b.v}, {c.u, c.v}};
      const float area =
          (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
      if (!outline || std::fabs(area) < 1e-12f) {
        for (const MeshVertex* v : corner)
          out.push_back({v->position.x, v->position.y, v->position.z, v->u, v->v});
        return;
      }
      piece = *outline;
      for (int k = 0; k < 3; ++k) {
        const Vec2 p = t[k], q = t[(k + 1) % 3];
        // The edge's outward normal: away from the triangle's third corner.
        Vec2 n{q.y - p.y, p.x - q.x};
        if (area < 0) n = {-n.x, -n.y};
        ClipToHalfPlane(&piece, n, n.x * p.x + n.y * p.y, &scratch_);
      }
      if (piece.size() < 3) return;
      auto vertex = [&](const Vec2& uv) {
        // Barycentric weights of uv in the triangle, then the same weights of the positions.
        const float w1 =
            ((uv.x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (uv.y - t[0].y)) / area;
        const float w2 =
            ((t[1].x - t[0].x) * (uv.y - t[0].y) - (uv.x - t[0].x) * (t[1].y - t[0].y)) / area;
        const Vec3 p = a.position * (1 - w1 - w2) + b.position * w1 + c.position * w2;
        return WorldVertex{p.x, p.y, p.z, uv.x, uv.y};
      };
      for (size_t k = 1; k + 1 < piece.size(); ++k) {
        out.push_back(vertex(piece[0]));
        out.push_back(vertex(piece[k]));
        out.push_back(vertex(piece[k + 1]));
      }
    });
  }

  const Mesh* mesh_ = nullptr;
  std::vector<Entry> shapes_;  // the first used_ hold this frame's shapes
  size_t used_ = 0;
  std::vector<Vec2> piece_, scratch_;
  Vec3 uvAxis_[2];
  Vec3 centre_;
  float radius_ = 0;
};

// A point in clip space (before the division by w), the projection's depth running 0 to 1.
struct ClipPoint {
  float x, y, z, w;
};

ClipPoint ToClip(const Vec3& p, const Matrix& m) {
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2],
          p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3]};
}

// The share of the screen that a convex polygon of at most four corners covers: cut to the near
// plane and to the screen's four edges in clip space, then measured after the division.
float ScreenShare(const ClipPoint* corners, int count) {
  constexpr int kMost = 4 + 5;  // each of the five planes adds at most one corner
  ClipPoint buffers[2][kMost];
  std::copy(corners, corners + count, buffers[0]);
  ClipPoint* in = buffers[0];
  ClipPoint* out = buffers[1];
  // Signed distances to the five planes: inside where none is negative.
  auto distance = [](const ClipPoint& p, int plane) {
    switch (plane) {
      case 0:
        return p.z;
      case 1:
        return p.w - p.x;
      case 2:
        return p.w + p.x;
      case 3:
        return p.w - p.y;
      default:
        return p.w + p.y;
    }
  };
  int n = count;
  for (int plane = 0; plane < 5 && n >= 3; ++plane) {
    int m = 0;
    for (int i = 0; i < n; ++i) {
      const ClipPoint& a = in[i];
      const ClipPoint& b = in[(i + 1) % n];
      const float da = distance(a, plane), db = distance(b, plane);
      if (da >= 0) out[m++] = a;
      if ((da >= 0) != (db >= 0)) {
        const float t = da / (da - db);
        out[m++] = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                    a.w + t * (b.w - a.w)};
      }
    }
    n = m;
    std::swap(in, out);
  }
  if (n < 3) return 0;
  float twiceArea = 0;
  for (int i = 0; i < n; ++i) {
    const ClipPoint& a = in[i];
    if (!(a.w > 0)) return 1;  // a projection without a near plane in front of the eye
    const ClipPoint& b = in[(i + 1) % n];
    twiceArea += a.x / a.w * (b.y / b.w) - b.x / b.w * (a.y / a.w);
  }
  return std::fabs(twiceArea) / 8.0f;  // the screen is 2 x 2 after the division
}

class ShotBatch {
 public:
  void Begin() {
    SetBeamSamplers();
    graphicsDevice->SetRenderState(RenderState::Lighting, 0);
    graphicsDevice->SetTransform(TransformKind::World, MatrixIdentity());
    vertices_.clear();
    runs_.clear();
    shapes_.Reset(markerQuadMesh);
    toClip_ = graphicsDevice->GetTransform(TransformKind::View) *
              graphicsDevice->GetTransform(TransformKind::Projection);
    projectionScale_ = graphicsDevice->GetTransform(TransformKind::Projection).m[1][1];
    viewportHeight_ = graphicsDevice->GetViewport().height;
    quad_.clear();
    if (markerQuadMesh) {
      const MeshData& mesh = markerQuadMesh->Data();
      for (size_t t = 0; t < mesh.attributes.size(); ++t) {
        if (mesh.attributes[t] != 0) continue;
        for (int k = 0; k < 3; ++k)
          quad_.push_back(mesh.vertices[mesh.indices[3 * t + k]].position);
      }
    }
    // Two triangles fanned from one corner are one quadrilateral: one outline to cut and measure.
    auto same = [](const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if (quad_.size() == 6 && same(quad_[3], quad_[0]) && same(quad_[4], quad_[2]))
      quad_ = {quad_[0], quad_[1], quad_[2], quad_[5]};
    screens_ = 0;
  }
  // The beam quad of DrawBeam, from a to b turned towards the viewer. With a floor, each end is
  // at least as wide as two pixels where it lies.
  void Beam(Texture* texture, const Vec3& a, const Vec3& b, const Vec3& viewer, float width,
            bool floor = false) {
    Vec3 d = b - a;
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    float ha = width / 2.0f, hb = ha;
    if (floor) {
      ha = std::max(ha, PixelSize(a));
      hb = std::max(hb, PixelSize(b));
    }
    Matrix frame = BeamMatrix(d, viewer - a, a);
    const WorldVertex quad[4] = {
        {length, hb, 0, 0, 0}, {length, -hb, 0, 1, 0}, {0, -ha, 0, 1, 1}, {0, ha, 0, 0, 1}};
    Quad(texture, quad, frame);
  }
  // The world length one pixel of the screen spans at p (0 behind the eye).
  float PixelSize(const Vec3& p) const {
    const ClipPoint c = ToClip(p, toClip_);
    const float scale = std::fabs(projectionScale_) * static_cast<float>(viewportHeight_);
    if (!(c.w > 0) || !(scale > 0)) return 0;
    return 2.0f * c.w / scale;
  }
  // Subset 0 of the marker quad mesh under the transform, cut to what its texture can show.
  void Billboard(Texture* texture, const Matrix& transform) {
    if (!markerQuadMesh) return;
    Use(texture);
    const size_t first = vertices_.size();
    for (const WorldVertex& v : shapes_.Shape(texture, shapes_.LevelBound(texture, transform))) {
      Vec3 p = Vec3TransformCoord({v.x, v.y, v.z}, transform);
      vertices_.push_back({p.x, p.y, p.z, v.u, v.v});
    }
    runs_.back().count += vertices_.size() - first;
    // The whole quad: what the cut leaves of it covers no more.
    const Matrix toClip = transform * toClip_;
    if (quad_.size() == 4) {
      const ClipPoint corners[4] = {ToClip(quad_[0], toClip), ToClip(quad_[1], toClip),
                                    ToClip(quad_[2], toClip), ToClip(quad_[3], toClip)};
      screens_ += ScreenShare(corners, 4);
      return;
    }
    for (size_t k = 0; k + 2 < quad_.size(); k += 3) {
      const ClipPoint triangle[3] = {ToClip(quad_[k], toClip), ToClip(quad_[k + 1], toClip),
                                     ToClip(quad_[k + 2], toClip)};
      screens_ += ScreenShare(triangle, 3);
    }
  }
  // Draws the frame's shots, in the device's half-resolution layer when they cover more than
  // halfResolutionShotScreens screens, which is known only once every one of them is built.
  void End() {
    Shots.shotScreensLastFrame = screens_;
    const bool layer = screens_ > halfResolutionShotScreens;
    if (layer) graphicsDevice->BeginHalfResolution();
    for (const Run& run : runs_) {
      if (run.count == 0) continue;
      graphicsDevice->SetTexture(run.texture);
      graphicsDevice->DrawUserPrimitives(PrimitiveType::TriangleList, kFvfXyz | kFvfTex1,
                                         vertices_.data() + run.first,
                                         static_cast<uint32_t>(run.count / 3), sizeof(WorldVertex));
    }
    if (layer) graphicsDevice->EndHalfResolution();
    graphicsDevice->SetRenderState(RenderState::Lighting, 1);
    SetBeamSamplers();
  }

 private:
  // Consecutive shots with the same texture: one draw.
  struct Run {
    Texture* texture;
    size_t first, count;
  };

  void Use(Texture* texture) {
    if (!runs_.empty() && runs_.back().texture == texture) return;
    runs_.push_back({texture, vertices_.size(), 0});
  }
  void Quad(Texture* texture, const WorldVertex (&quad)[4], const Matrix& frame) {
    Use(texture);
    Vec3 corner[4];
    for (int k = 0; k < 4; ++k)
      corner[k] = Vec3TransformCoord({quad[k].x, quad[k].y, quad[k].z}, frame);
    static constexpr int kFan[6] = {0, 1, 2, 0, 2, 3};
    for (int k : kFan)
      vertices_.push_back({corner[k].x, corner[k].y, corner[k].z, quad[k].u, quad[k].v});
    runs_.back().count += 6;
    ClipPoint clip[4];
    for (int k = 0; k < 4; ++k) clip[k] = ToClip(corner[k], toClip_);
    screens_ += ScreenShare(clip, 4);
  }

  std::vector<WorldVertex> vertices_;  // kept between frames: no allocation once grown
  std::vector<Run> runs_;
  BillboardShapes shapes_;
  Matrix toClip_;
  float projectionScale_ = 0;
  int viewportHeight_ = 0;
  // Subset 0 of the marker quad: its four corners in order, or three corners a triangle.
  std::vector<Vec3> quad_;
  float screens_ = 0;
};

ShotBatch shotBatch;
std::vector<float> sortKeys;
std::vector<uint32_t> sortOrder;
std::vector<Shot> sortedShots;

// Far to near by squared distance to the eye, each distance computed once.
void SortShots(const Vec3& eye) {
  const size_t n = Shots.shots.size();
  sortKeys.resize(n);
  sortOrder.resize(n);
  for (size_t i = 0; i < n; ++i) {
    sortKeys[i] = DistanceSq(Shots.shots[i].position, eye);
    sortOrder[i] = static_cast<uint32_t>(i);
  }
  std::sort(sortOrder.begin(), sortOrder.end(),
            [](uint32_t a, uint32_t b) { return sortKeys[a] > sortKeys[b]; });
  sortedShots.resize(n);
  for (size_t i = 0; i < n; ++i) sortedShots[i] = Shots.shots[sortOrder[i]];
  Shots.shots.swap(sortedShots);
}

// The far end of the segment that the test range tested a shot over, and how far along the shot
// it lies.
struct TestedEnd {
  float along = -1;
  Vec3 point;
};

// The test range for a shot that flies as a segment (sparks, laser, coil): what it covers in
// this frame, from its position to the end of its drawn beam or of its move, whichever is
// further, against the plates. A hit is counted; the beam's drawn end is brought back to the
// plate. True when the shot stops there (everything but the laser, which lives one frame).
bool SegmentMeetsPlate(Shot& shot, const ShotType& t, float moved, float* drawnEnd,
                       TestedEnd* tested) {
  const float reach = t.look == LookBeam ? t.length : 0.0f;
  const float span = std::max(reach, moved);
  if (!(span > 0)) return false;
  tested->along = shot.travelled + span;
  tested->point = PointOf(0, tested->along, 0, shot.launch);
  float share = 0;
  const int k = FirstPlateCrossed(shot.position, tested->point, &share);
  const bool laser = shot.type == kLaserShot;
  // A stand before the plate (or with no plate in the way) stops the shot where it meets it,
  // with no hit: its posts and brackets are no target.
  float standShare = 0;
  if (FirstStandCrossed(shot.position, tested->point, &standShare) >= 0 &&
      (k < 0 || standShare < share)) {
    *drawnEnd = std::min(*drawnEnd, shot.travelled + standShare * span);
    if (laser) CountLaserBeam(shot.channel, -1, shot.barrel);
    return !laser;
  }
  if (k >= 0) {
    *drawnEnd = std::min(*drawnEnd, shot.travelled + share * span);
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    if (!(shot.platesHit & bit))
      CountRangeHit(shot.channel, k, laser, /*flame=*/false, shot.barrel);
    shot.platesHit |= bit;
  }
  // After the hit: the hit's sound goes by the plate the beam ended on before.
  if (laser) CountLaserBeam(shot.channel, k, shot.barrel);
  return k >= 0 && !laser;
}

// The test range for a flame: each plate that its billboard's half-size round its position
// reaches counts once.
void FlameMeetsPlates(Shot& shot, float halfSize) {
  const uint32_t reached = PlatesReached(shot.position, halfSize, shot.platesHit);
  if (!reached) return;
  for (int k = 0; k < kRangeTargets; ++k) {
    if (!(reached & (1u << k))) continue;
    shot.platesHit |= static_cast<uint8_t>(1u << k);
    CountRangeHit(shot.channel, k, false, /*flame=*/true);
  }
}

// Half the size of the marker quad in its own frame (the flame billboard's unit).
float QuadHalfSize() {
  if (!markerQuadMesh) return 0;
  float half = 0;
  for (const MeshVertex& v : markerQuadMesh->Data().vertices)
    half = std::max({half, std::fabs(v.position.x), std::fabs(v.position.y)});
  return half;
}

}  // namespace

float ShotScreensLastFrame() {
  return Shots.shotScreensLastFrame;
}

void UpdateAndDrawShots(const Vec3& eye) {
  SortShots(eye);
  const float step = FrameStep * 1000.0f;
  const bool range = rangeEnabled;
  const bool floor = visibleShotsEnabled;
  const float quadHalf = range || floor ? QuadHalfSize() : 0.0f;
  shotBatch.Begin();
  const BillboardFacing facing({0, 1, 0});
  const Matrix turn = MatrixRotationY(maths::kPi);
  // One walk in the sorted order; expired shots are dropped as the walk passes them, so the
  // others keep their order and each is moved exactly once.
  size_t kept = 0;
  for (size_t i = 0; i < Shots.shots.size(); ++i) {
    Shot& shot = Shots.shots[i];
    shot.position = PointOf(0, shot.travelled, 0, shot.launch);
    const ShotType& t = shotTypes.at(static_cast<size_t>(shot.type));
    const float moved = t.speed * step;
    float drawnEnd = t.length + shot.travelled;
    TestedEnd tested;
    const bool stopped =
        range && t.look != LookBillboard && SegmentMeetsPlate(shot, t, moved, &drawnEnd, &tested);
    if (t.look == LookBeam) {
      // Mostly the range tested up to the drawn end: that point is not worked out twice.
      const Vec3 q = tested.along == drawnEnd ? tested.point : PointOf(0, drawnEnd, 0, shot.launch);
      if (floor && shot.type == kSparkShot && shot.travelled > 0) {
        // The trail: the way it came, up to a third of its streak, thinner, drawn under it.
        const float back = std::min(shot.travelled, t.length / 3.0f);
        const Vec3 from = PointOf(0, shot.travelled - back, 0, shot.launch);
        shotBatch.Beam(t.texture, from, shot.position, eye, t.width * 0.6f, true);
      }
      shotBatch.Beam(t.texture, shot.position, q, eye, t.width, floor);
    } else if (t.look == LookBillboard) {
      float s = t.width * shot.travelled * 0.1f;
      if (floor && quadHalf > 0) s = std::max(s, shotBatch.PixelSize(shot.position) / quadHalf);
      shotBatch.Billboard(t.texture, MatrixScaling(s, s, s) * turn * facing.At(eye, shot.position));
      if (range) FlameMeetsPlates(shot, s * quadHalf);
    }
    shot.travelled += moved;
    if (stopped || shot.travelled > t.range) continue;
    if (kept != i) Shots.shots[kept] = shot;
    ++kept;
  }
  Shots.shots.resize(kept);
  shotBatch.End();
}
