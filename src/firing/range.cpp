#include "firing/range.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "model/weapon.h"
#include "platform/frame_stats.h"
#include "platform/input.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/graphics.h"
#include "state/settings.h"
#include "state/sound.h"
#include "ui/button.h"
#include "ui/widgets.h"

RangeData RangeState;
RoundRecordsData RoundRecords;

namespace {

// The stands ahead of the start position (the player starts at the origin and walks +z with W),
// on alternate sides, each further out than the one before, so that from the start view no plate
// and not the character hides another.
struct StandPlace {
  float x, z;
};
constexpr StandPlace kStands[kRangeTargets] = {
    {-6.5f, 12.0f}, {7.0f, 25.0f}, {-8.0f, 50.0f}, {9.0f, 100.0f}, {-15.0f, 200.0f}};

// The target mesh's materials, as the floor's are taken: ambient replaced by diffuse, no
// specular, so that the stands are lit as the ground is. A struck plate adds a warm glow.
Material standMaterial, plateMaterial, flashMaterial;
const ColorF kFlashGlow{0.9f, 0.6f, 0.25f, 0.0f};

// The plates' triangles alone (the same in every stand's frame), taken from the target mesh at
// set-up, with their box: the exact tests walk only these, and only for what reaches the box.
MeshData plateData;
Vec3 plateLo, plateHi;
// The same of the stands (posts, brackets, feet): they stop sparks and the laser but are no
// target. Each stand's box along z in the world, empty without a stand.
MeshData standData;
Vec3 standLo, standHi;
float standZLo[kRangeTargets], standZHi[kRangeTargets];

// Whether the segment from a along d (0..1) meets the box lo..hi (the slab test).
bool SegmentMeetsBox(const Vec3& a, const Vec3& d, const Vec3& lo, const Vec3& hi) {
  float t0 = 0, t1 = 1;
  const float from[3] = {a.x, a.y, a.z}, step[3] = {d.x, d.y, d.z};
  const float low[3] = {lo.x, lo.y, lo.z}, high[3] = {hi.x, hi.y, hi.z};
  for (int i = 0; i < 3; ++i) {
    if (step[i] == 0) {
      if (from[i] < low[i] || from[i] > high[i]) return false;
      continue;
    }
    float u = (low[i] - from[i]) / step[i], v = (high[i] - from[i]) / step[i];
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

// Whether a ball reaches the box lo..hi: axis by axis, the way the range's stands lie apart (z)
// first, so that most misses take one comparison.
inline bool BallMeetsBox(const Vec3& c, float r, const Vec3& lo, const Vec3& hi) {
  const float z = std::max(std::max(lo.z - c.z, c.z - hi.z), 0.0f);
  if (!(z <= r)) return false;
  const float x = std::max(std::max(lo.x - c.x, c.x - hi.x), 0.0f);
  if (!(x <= r)) return false;
  const float y = std::max(std::max(lo.y - c.y, c.y - hi.y), 0.0f);
  return x * x + y * y + z * z <= r * r;
}

// Each target's plate box along z, the way the stands lie apart: the first test, of every target
// at once and without a branch. Empty (lo above hi) for a target with no plate.
float plateZLo[kRangeTargets], plateZHi[kRangeTargets];

void ClearPlateSpans() {
  for (int k = 0; k < kRangeTargets; ++k) {
    plateZLo[k] = standZLo[k] = HUGE_VALF;
    plateZHi[k] = standZHi[k] = -HUGE_VALF;
  }
}

// The triangles of one subset of the target mesh, as their own mesh of that subset, with their
// box (a hair larger, for rounding); false when the subset has none.
bool TakeSubset(const Mesh* mesh, uint32_t subset, MeshData* out, Vec3* boxLo, Vec3* boxHi) {
  *out = MeshData{};
  Vec3 lo{0, 0, 0}, hi{0, 0, 0};
  bool any = false;
  if (mesh) {
    const MeshData& data = mesh->Data();
    const size_t triangles = std::min(data.attributes.size(), data.indices.size() / 3);
    for (size_t t = 0; t < triangles; ++t) {
      if (data.attributes[t] != subset) continue;
      const uint32_t* corner = &data.indices[3 * t];
      if (corner[0] >= data.vertices.size() || corner[1] >= data.vertices.size() ||
          corner[2] >= data.vertices.size())
        continue;
      for (int k = 0; k < 3; ++k) {
        const Vec3& p = data.vertices[corner[k]].position;
        if (!any) lo = hi = p;
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        any = true;
        out->indices.push_back(static_cast<uint32_t>(out->vertices.size()));
        out->vertices.push_back(data.vertices[corner[k]]);
      }
      out->attributes.push_back(subset);
    }
  }
  const Vec3 margin{1e-3f, 1e-3f, 1e-3f};
  *boxLo = lo - margin;
  *boxHi = hi + margin;
  return any;
}

// The targets (a bit each) whose plate boxes overlap lo..hi along z.
uint32_t TargetsAlongZ(float lo, float hi) {
  uint32_t bits = 0;
  for (int k = 0; k < kRangeTargets; ++k)
    bits |= static_cast<uint32_t>((hi >= plateZLo[k]) & (lo <= plateZHi[k])) << k;
  return bits;
}

Material LitLikeTheFloor(const Mesh* mesh, uint32_t subset) {
  Material m;
  m.diffuse = m.ambient = ColorF{1, 1, 1, 1};
  if (mesh && subset < mesh->Materials().size()) {
    m = mesh->Materials()[subset].material;
    m.ambient = m.diffuse;
  }
  m.specular = ColorF{0, 0, 0, 0};
  m.power = 0;
  return m;
}

float ElapsedMs() {
  return FrameStep * 10000.0f;
}

float Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// What the bounds round a plate allow for rounding, in world units: the exact test works on
// positions taken into the stand's frame in single precision, so a hit it finds may lie that far
// outside the plate's true shape. Far more than the rounding of any point on the range (some
// hundred-thousandths), far less than any shot passes a plate by in play.
constexpr float kBoundMargin = 0.01f;

// Measures the bounds of the plate's triangles as they stand in the target's frame: the box, then
// the disc: its normal is that of the largest triangle (the plate's face), its centre the box's
// centre, and the slab and the radius take in every corner. Whatever the normal, a segment or a
// ball that misses these bounds misses every triangle, since the triangles lie inside them.
void MeasurePlate(RangeTarget& target) {
  target.discRadius = 0;
  if (plateData.vertices.empty()) return;
  std::vector<Vec3> corners;  // three a triangle
  for (const MeshVertex& v : plateData.vertices)
    corners.push_back(Vec3TransformCoord(v.position, target.world));
  Vec3 lo = corners[0], hi = lo;
  for (const Vec3& p : corners) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  Vec3 normal{0, 0, 1};
  float largest = 0;
  for (size_t t = 0; t + 2 < corners.size(); t += 3) {
    const Vec3 n = Vec3Cross(corners[t + 1] - corners[t], corners[t + 2] - corners[t]);
    const float area = Vec3LengthSq(n);
    if (area > largest && std::isfinite(area)) {
      largest = area;
      normal = n * (1.0f / std::sqrt(area));
    }
  }
  const Vec3 centre = 0.5f * (lo + hi);
  float below = 0, above = 0, radiusSq = 0, ballSq = 0;
  for (const Vec3& corner : corners) {
    const Vec3 p = corner - centre;
    const float along = Dot(p, normal);
    below = std::min(below, along);
    above = std::max(above, along);
    radiusSq = std::max(radiusSq, Vec3LengthSq(p - along * normal));
    ballSq = std::max(ballSq, Vec3LengthSq(p));
  }
  const Vec3 margin{kBoundMargin, kBoundMargin, kBoundMargin};
  target.boxLo = lo - margin;
  target.boxHi = hi + margin;
  target.discCentre = centre;
  target.discNormal = normal;
  target.ballRadius = std::sqrt(ballSq) + kBoundMargin;
  target.slabLo = below - kBoundMargin;
  target.slabHi = above + kBoundMargin;
  target.discRadius = std::sqrt(radiusSq) + kBoundMargin;
}

// Whether the world segment from a to a + d, whose box is lo..hi, can reach the target's plate:
// the boxes, the ball, then the part of the segment inside the plate's slab against the disc's
// radius.
bool SegmentMayReachPlate(const RangeTarget& target, const Vec3& a, const Vec3& d, const Vec3& lo,
                          const Vec3& hi) {
  if (!(lo.x <= target.boxHi.x && hi.x >= target.boxLo.x && lo.z <= target.boxHi.z &&
        hi.z >= target.boxLo.z && lo.y <= target.boxHi.y && hi.y >= target.boxLo.y))
    return false;
  const float dd = Dot(d, d);
  const float closest = dd > 0 ? std::clamp(Dot(target.discCentre - a, d) / dd, 0.0f, 1.0f) : 0.0f;
  const Vec3 miss = a + closest * d - target.discCentre;
  if (!(Dot(miss, miss) <= target.ballRadius * target.ballRadius)) return false;
  const Vec3& n = target.discNormal;
  const Vec3 from = a - target.discCentre;
  const float along = Dot(from, n), step = Dot(d, n);
  float t0 = 0, t1 = 1;
  if (step == 0) {
    if (!(along >= target.slabLo && along <= target.slabHi)) return false;
  } else {
    float u = (target.slabLo - along) / step, v = (target.slabHi - along) / step;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (!(t0 <= t1)) return false;
  }
  // The nearest approach to the disc's axis over t0..t1, across the normal.
  const Vec3 across = from - along * n, drift = d - step * n;
  const float driftSq = Dot(drift, drift);
  const float t = driftSq > 0 ? std::clamp(-Dot(across, drift) / driftSq, t0, t1) : t0;
  const Vec3 nearest = across + t * drift;
  return Dot(nearest, nearest) <= target.discRadius * target.discRadius;
}

// Whether a world ball can reach the target's plate: the box grown by the radius, then the
// distance from the centre to the disc's solid cylinder (its radius and slab).
bool BallMayReachPlate(const RangeTarget& target, const Vec3& c, float r) {
  if (!BallMeetsBox(c, r, target.boxLo, target.boxHi)) return false;
  const Vec3& n = target.discNormal;
  const Vec3 from = c - target.discCentre;
  const float along = Dot(from, n);
  const Vec3 across = from - along * n;
  const float outside = std::max(0.0f, std::sqrt(Dot(across, across)) - target.discRadius);
  const float beyond = std::max({0.0f, target.slabLo - along, along - target.slabHi});
  return outside * outside + beyond * beyond <= r * r;
}

}  // namespace

void SetUpRange() {
  const Mesh* mesh = targetMesh;
  standMaterial = LitLikeTheFloor(mesh, kTargetStandSubset);
  plateMaterial = LitLikeTheFloor(mesh, kTargetPlateSubset);
  flashMaterial = plateMaterial;
  flashMaterial.emissive = kFlashGlow;

  // The plate's and the stand's triangles and their boxes in the stand's frame, then each
  // target's bounds in the world: the quick tests before the exact one.
  TakeSubset(mesh, kTargetPlateSubset, &plateData, &plateLo, &plateHi);
  const bool stands = TakeSubset(mesh, kTargetStandSubset, &standData, &standLo, &standHi);
  ClearPlateSpans();
  for (int k = 0; k < kRangeTargets; ++k) {
    RangeTarget& target = RangeState.rangeTargets[k];
    target.world = MatrixTranslation(kStands[k].x, 0.0f, kStands[k].z);
    MatrixInverse(&target.toLocal, nullptr, target.world);
    MeasurePlate(target);
    target.flashMs = 0;
    if (target.discRadius > 0) {
      plateZLo[k] = target.boxLo.z;
      plateZHi[k] = target.boxHi.z;
    }
    if (stands) {  // the stand's frame is a translation
      standZLo[k] = standLo.z + kStands[k].z;
      standZHi[k] = standHi.z + kStands[k].z;
    }
  }
  ResetRangeReadout();
}

void ResetRange() {
  RangeState = {};
  RoundRecords = {};
  ClearPlateSpans();
}

void ResetRangeReadout() {
  for (ChannelReadout& r : RangeState.rangeReadout) r = ChannelReadout{};
  for (int8_t& plate : RangeState.beamPlate) plate = -1;
  RangeState.currentSlice = 0;
  RangeState.sliceMs = 0;
}

float RecentHitRate(int channel) {
  if (channel < 0 || channel >= kRangeChannels) return 0;
  uint32_t sum = 0;
  for (uint16_t h : RangeState.rangeReadout[channel].recentHits) sum += h;
  return static_cast<float>(sum) / (kHitRateSlices * kHitRateSliceMs / 1000.0f);
}

namespace {

// The round's time is up: its score is kept as the build's best when it beats it.
void FinishRound() {
  RangeState.roundRunning = false;
  RangeState.roundOver = true;
  const uint32_t build = RangeState.roundBuild;
  for (RoundBest& b : RoundRecords.roundBest) {
    if (b.build != build) continue;
    b.score = std::max(b.score, RangeState.roundScore);
    return;
  }
  if (RoundRecords.roundBest.size() < kMaxRoundBuilds)
    RoundRecords.roundBest.push_back({build, RangeState.roundScore});
}

}  // namespace

void TickRangeClock() {
  const float ms = ElapsedMs();
  // The hit rate's clock: whole slices that passed are emptied as it comes round to them.
  RangeState.sliceMs += ms;
  for (int passed = 0; RangeState.sliceMs >= kHitRateSliceMs; ++passed) {
    RangeState.sliceMs -= kHitRateSliceMs;
    if (passed >= kHitRateSlices) {
      RangeState.sliceMs =
          std::fmod(RangeState.sliceMs, kHitRateSliceMs);  // a long pause: everything is old
      continue;
    }
    RangeState.currentSlice = (RangeState.currentSlice + 1) % kHitRateSlices;
    for (ChannelReadout& r : RangeState.rangeReadout) r.recentHits[RangeState.currentSlice] = 0;
  }
}

void RunRangeFrame() {
  const float ms = ElapsedMs();
  for (RangeTarget& target : RangeState.rangeTargets)
    target.flashMs = std::max(0.0f, target.flashMs - ms);
  RangeState.hitMarkerMs = std::max(0.0f, RangeState.hitMarkerMs - ms);
  if (RangeState.roundRunning) {
    RangeState.roundMs += ms;
    if (RangeState.roundMs >= kRoundMs) FinishRound();
  }
  if (!targetMesh) return;
  Texture* face = ContentTexture("target.png");
  for (const RangeTarget& target : RangeState.rangeTargets) {
    graphicsDevice->SetTransform(TransformKind::World, target.world);
    graphicsDevice->SetMaterial(standMaterial);
    graphicsDevice->SetTexture(nullptr);
    targetMesh->DrawSubset(kTargetStandSubset);
    graphicsDevice->SetMaterial(target.flashMs > 0 ? flashMaterial : plateMaterial);
    graphicsDevice->SetTexture(face);
    targetMesh->DrawSubset(kTargetPlateSubset);
  }
  graphicsDevice->SetTexture(nullptr);
  // The character that follows is drawn with the material the floor left set.
  if (!floorMaterials.empty()) graphicsDevice->SetMaterial(floorMaterials[0]);
}

namespace {
// Where the world segment from a along d first crosses the triangles of one subset in the
// target's frame (its box lo..hi first), as a share of the way; 2 when it crosses none.
float ShareCrossed(const RangeTarget& target, const Vec3& a, const Vec3& d, const MeshData& data,
                   uint32_t subset, const Vec3& lo, const Vec3& hi) {
  const Vec3 la = Vec3TransformCoord(a, target.toLocal);
  const Vec3 ld = Vec3TransformNormal(d, target.toLocal);
  const float length = Vec3Length(ld);
  if (!(length > 0) || !SegmentMeetsBox(la, ld, lo, hi)) return 2.0f;
  float distance = 0;
  if (!IntersectMeshSubset(data, subset, la, ld * (1.0f / length), &distance)) return 2.0f;
  return distance / length;
}
}  // namespace

int FirstPlateCrossed(const Vec3& a, const Vec3& b, float* share) {
  if (!targetMesh) return -1;
  const Vec3 d = b - a;
  const Vec3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const Vec3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  int first = -1;
  float best = 2.0f;
  for (uint32_t near = TargetsAlongZ(lo.z, hi.z); near; near &= near - 1) {
    const int k = std::countr_zero(near);
    const RangeTarget& target = RangeState.rangeTargets[k];
    if (!SegmentMayReachPlate(target, a, d, lo, hi)) continue;
    const float s = ShareCrossed(target, a, d, plateData, kTargetPlateSubset, plateLo, plateHi);
    if (s <= 1.0f && s < best) {
      best = s;
      first = k;
    }
  }
  if (first >= 0 && share) *share = best;
  return first;
}

int FirstStandCrossed(const Vec3& a, const Vec3& b, float* share) {
  if (!targetMesh) return -1;
  const Vec3 d = b - a;
  const float lo = std::min(a.z, b.z), hi = std::max(a.z, b.z);
  int first = -1;
  float best = 2.0f;
  for (int k = 0; k < kRangeTargets; ++k) {
    if (!(hi >= standZLo[k] && lo <= standZHi[k])) continue;
    const float s = ShareCrossed(RangeState.rangeTargets[k], a, d, standData, kTargetStandSubset,
                                 standLo, standHi);
    if (s <= 1.0f && s < best) {
      best = s;
      first = k;
    }
  }
  if (first >= 0 && share) *share = best;
  return first;
}

uint32_t PlatesReached(const Vec3& centre, float radius, uint32_t skip) {
  if (!targetMesh) return 0;
  uint32_t reached = 0;
  const uint32_t near = TargetsAlongZ(centre.z - radius, centre.z + radius) & ~skip;
  for (uint32_t left = near; left; left &= left - 1) {
    const int k = std::countr_zero(left);
    const RangeTarget& target = RangeState.rangeTargets[k];
    const uint32_t bit = 1u << k;
    if (!BallMayReachPlate(target, centre, radius)) continue;
    const Vec3 local = Vec3TransformCoord(centre, target.toLocal);
    if (BallMeetsBox(local, radius, plateLo, plateHi) &&
        SphereTouchesMeshSubset(plateData, kTargetPlateSubset, local, radius))
      reached |= bit;
  }
  return reached;
}

void CountRangeShot(int channel) {
  if (channel < 0 || channel >= kRangeChannels) return;
  ChannelReadout& r = RangeState.rangeReadout[channel];
  if (r.fired < UINT32_MAX) ++r.fired;
  if (!RangeState.roundArmed) return;
  // The round starts with its first shot, for the build that fires it.
  RangeState.roundArmed = false;
  RangeState.roundRunning = true;
  RangeState.roundMs = 0;
  RangeState.roundBuild = RoundBuildHash(playerWeapon);
  for (auto& channelTimes : RangeState.lastScoredMs)
    for (float& t : channelTimes) t = -1;
}

void StartRangeRound() {
  RangeState.roundArmed = true;
  RangeState.roundRunning = false;
  RangeState.roundOver = false;
  RangeState.roundMs = 0;
  RangeState.roundScore = 0;
}

uint32_t RoundBuildHash(const Weapon& weapon) {
  uint32_t h = 2166136261u;  // FNV-1a over the build's numbers
  auto add = [&](uint32_t v) {
    for (int k = 0; k < 4; ++k) h = (h ^ ((v >> (8 * k)) & 0xFFu)) * 16777619u;
  };
  for (uint32_t i = 0; i < weapon.parts.size(); ++i) {
    const WeaponPart& p = weapon.parts[i];
    add(p.kind);
    add(p.partId);
    add(p.parentIndex);
    add(p.parentSlot);
    add(p.kind == PartEmitter ? static_cast<uint32_t>(FiringButtonOf(weapon, i) + 2) : 0);
  }
  return h;
}

int32_t RoundBestOf(uint32_t build) {
  for (const RoundBest& b : RoundRecords.roundBest)
    if (b.build == build) return b.score;
  return -1;
}

namespace {
int8_t& BeamPlate(int barrel) {
  const int index = barrel >= -1 && barrel < kBeamBarrels - 1 ? barrel + 1 : 0;
  return RangeState.beamPlate[index];
}
}  // namespace

void CountRangeHit(int channel, int target, bool laser, bool flame, int barrel) {
  if (target >= 0 && target < kRangeTargets)
    RangeState.rangeTargets[target].flashMs = kPlateFlashMs;
  if (RangeState.roundRunning && target >= 0 && target < kRangeTargets && channel >= 0 &&
      channel < kRangeChannels) {
    float& last = RangeState.lastScoredMs[channel][target];
    if (flame || last < 0 || RangeState.roundMs - last >= kRoundScoreGapMs - kRoundScoreSlackMs) {
      RangeState.roundScore += static_cast<int32_t>(kStands[target].z);
      if (!flame) last = RangeState.roundMs;
    }
  }
  RangeState.hitMarkerMs = kPlateFlashMs;
  const bool counted = channel >= 0 && channel < kRangeChannels;
  if (!laser || !counted || BeamPlate(barrel) != target) PlayShotSound(targetHitSound);
  if (!counted) return;
  ChannelReadout& r = RangeState.rangeReadout[channel];
  if (r.hits < UINT32_MAX) ++r.hits;
  uint16_t& slice = r.recentHits[RangeState.currentSlice];
  if (slice < UINT16_MAX) ++slice;
}

void CountLaserBeam(int channel, int target, int barrel) {
  if (channel < 0 || channel >= kRangeChannels) return;
  ChannelReadout& r = RangeState.rangeReadout[channel];
  const float ms = ElapsedMs();
  r.beamMs += ms;
  if (target >= 0) r.onTargetMs += ms;
  BeamPlate(barrel) = static_cast<int8_t>(target);
}

namespace {

constexpr int kReadoutLeft = 20, kReadoutTop = 56, kReadoutLine = 13, kReadoutWidth = 480;

// The readout's round button: armed and back in the game at once.
void StartRoundAndResume() {
  StartRangeRound();
  GameState.pauseOpen = false;
  SetCursorFree(false);
}

// The readout's one button, at the right end of its title line; the readout is its screen
// point. Shown while the pause menu frees the cursor.
ScreenButton roundButtons[] = {
    {.name = "roundButton",
     .rect = {ScreenPoint::TopLeft, kReadoutLeft - 6 + kReadoutWidth - 112, kReadoutTop + 15, 108,
              17},
     .enabled = true,
     .label = "Start round",
     .outlineWidth = 2,
     .fillColour = 0xFF003DF5u,
     .outlineColour = 0xFF00B8F5u,
     .textColour = 0xFFFFFFFFu,
     .tooltip = "A timed round of 30 s from your next shot (R)",
     .onClick = StartRoundAndResume},
};

}  // namespace

std::span<ScreenButton> RangeButtons() {
  return roundButtons;
}

void RunRangeRoundKey() {
  const bool held = KeyHeld('R');
  if (held && RangeState.roundKeyLatch && rangeEnabled && !GameState.consoleOpen &&
      !GameState.menuOpen && !GameState.pauseOpen)
    StartRangeRound();
  RangeState.roundKeyLatch = !held;
}

void RunRangeRoundButton() {
  if (!rangeEnabled || !GameState.pauseOpen || GameState.gamePhase != PhaseFiring) return;
  ScreenButton& b = roundButtons[0];
  DrawScreenButton(b);
  DrawScreenTooltip(b);
  ClickScreenButton(b);
}

void DrawRangeReadout() {
  if (!fontSmall) return;
  static const char* const kButtons[kRangeChannels] = {"Left", "Right", "Middle"};
  static const char* const kShotNames[] = {"sparks", "laser", "coil", "flames"};
  constexpr int kLeft = kReadoutLeft, kTop = kReadoutTop, kLine = kReadoutLine,
                kWidth = kReadoutWidth;
  DrawPanel(kLeft - 6, kTop + (kRangeChannels + 1) * kLine + 4, kWidth,
            (kRangeChannels + 1) * kLine + 8, 2, ColorF{0, 0, 0, 120.0f / 255.0f}, 0x80000000u);
  constexpr uint32_t kTitle = 0xFFFFD27Fu, kText = 0xFFFFFFFFu;
  auto line = [&](int row, uint32_t colour) {
    Rect r{kLeft, kTop + row * kLine, screenWidth, screenHeight};
    DrawShownText(fontSmall, textBuffer, -1, &r, kTextNoClip, colour);
  };
  std::snprintf(textBuffer, sizeof textBuffer, "Range: %d targets, 12 to 200 ahead", kRangeTargets);
  line(0, kTitle);
  for (int c = 0; c < kRangeChannels; ++c) {
    const ChannelReadout& r = RangeState.rangeReadout[c];
    const int type = playerWeapon.channelType[c];
    const char* shot = type >= 0 && type < 4 ? kShotNames[type] : "shots";
    if (type == 1) {
      const float share = r.beamMs > 0 ? 100.0f * r.onTargetMs / r.beamMs : 0.0f;
      std::snprintf(textBuffer, sizeof textBuffer,
                    "%-6s %-6s %5u fired %5u hits %5.1f/s %3.0f%% on target", kButtons[c], shot,
                    r.fired, r.hits, RecentHitRate(c), share);
    } else {
      std::snprintf(textBuffer, sizeof textBuffer, "%-6s %-6s %5u fired %5u hits %5.1f/s",
                    kButtons[c], shot, r.fired, r.hits, RecentHitRate(c));
    }
    line(c + 1, kText);
  }
  const bool paused = GameState.pauseOpen;
  if (!RangeState.roundArmed && !RangeState.roundRunning && !RangeState.roundOver) {
    // How a round starts: the key in the game, the button over the pause menu.
    std::snprintf(textBuffer, sizeof textBuffer, "%s",
                  paused ? "Timed round: the button above" : "R: start a timed round of 30 s");
    DrawPanel(kLeft - 6, kTop + (kRangeChannels + 2) * kLine + 4, kWidth, kLine + 4, 2,
              ColorF{0, 0, 0, 120.0f / 255.0f}, 0x80000000u);
    line(kRangeChannels + 1, kTitle);
    return;
  }
  const uint32_t build =
      RangeState.roundArmed ? RoundBuildHash(playerWeapon) : RangeState.roundBuild;
  const int32_t best = RoundBestOf(build);
  char bestText[24] = "none yet";
  if (best >= 0) std::snprintf(bestText, sizeof bestText, "%d", best);
  if (RangeState.roundArmed) {
    std::snprintf(textBuffer, sizeof textBuffer, "Round: 30 s from your first shot  best %s",
                  bestText);
  } else if (RangeState.roundRunning) {
    std::snprintf(textBuffer, sizeof textBuffer, "Round: %4.1f s left  score %d  best %s",
                  std::max(0.0f, (kRoundMs - RangeState.roundMs) / 1000.0f), RangeState.roundScore,
                  bestText);
  } else {
    std::snprintf(textBuffer, sizeof textBuffer, "Round over: score %d  best %s  R: again",
                  RangeState.roundScore, bestText);
  }
  DrawPanel(kLeft - 6, kTop + (kRangeChannels + 2) * kLine + 4, kWidth, kLine + 4, 2,
            ColorF{0.25f, 0.1f, 0, 170.0f / 255.0f}, 0x80000000u);
  line(kRangeChannels + 1, kTitle);
}
