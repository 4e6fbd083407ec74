// The test range of the firing phase: five target stands ahead of the start position, the hits of
// shots on their plates, the plates' flash and sound, and the readout of what each firing channel
// does. It is there while rangeEnabled is set (settings.ini "range", the console's "\range").
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/maths.h"
#include "state/fields.h"

struct ScreenButton;
struct Weapon;

inline constexpr int kRangeTargets = 5;
inline constexpr int kRangeChannels = 3;
// Subsets of the target mesh (target.x): the stand and the plate that shots hit.
inline constexpr uint32_t kTargetStandSubset = 0;
inline constexpr uint32_t kTargetPlateSubset = 1;
// A struck plate is lit brighter for this long.
inline constexpr float kPlateFlashMs = 150.0f;
// The readout's hit rate is taken over this much of the last firing time, in slices.
inline constexpr int kHitRateSlices = 20;
inline constexpr float kHitRateSliceMs = 100.0f;

struct RangeTarget {
  Matrix world;    // the stand's frame: on the ground, its plate facing -z
  Matrix toLocal;  // the inverse of world
  // The plate's bounds in the world, measured once at set-up, so that a shot that cannot reach
  // the plate costs a few comparisons and only the others go to the exact test: its box, a ball
  // round it, and the disc it lies in (a centre, the unit normal, how far the plate reaches along
  // the normal on either side of the centre, and its radius around the normal), all with a
  // margin for rounding.
  Vec3 boxLo, boxHi;
  Vec3 discCentre, discNormal;
  float ballRadius = 0;  // round discCentre
  float slabLo = 0, slabHi = 0;
  float discRadius = 0;  // 0 when the target mesh has no plate
  float flashMs = 0;     // time left of the plate's flash
};

// What one firing channel did while the range was on (since the last "\range reset").
struct ChannelReadout {
  uint32_t fired = 0;                        // shots created
  uint32_t hits = 0;                         // plates struck
  uint16_t recentHits[kHitRateSlices] = {};  // hits in each slice of the last 2 s, a ring
  float beamMs = 0;                          // laser: time with a beam drawn
  float onTargetMs = 0;                      // laser: of that, time with the beam on a plate
};

// Laser beams are told apart by the barrel (emitter part) that fires them, one more for a beam
// of no barrel: two barrels of one channel each keep the plate their own last beam ended on.
inline constexpr int kBeamBarrels = 128 + 1;

// The range's state, with its values at start: no stands measured, no flash, an empty readout.
struct RangeData {
  RangeTarget rangeTargets[kRangeTargets];
  ChannelReadout rangeReadout[kRangeChannels];
  // The hit rate's ring of slices: the slice now being filled and the time spent in it.
  int currentSlice = 0;
  float sliceMs = 0;
  // Time left of the hit marker at the crosshair (aiming): any plate struck restarts it.
  float hitMarkerMs = 0;
  // The timed round ("\range round"): armed until the first shot, then running for kRoundMs.
  bool roundArmed = false, roundRunning = false, roundOver = false;
  float roundMs = 0;  // time since the round's first shot
  int32_t roundScore = 0;
  uint32_t roundBuild = 0;  // RoundBuildHash of the weapon the round started with
  // When each channel last scored on each plate (round time), for the 128 ms rule.
  float lastScoredMs[kRangeChannels][kRangeTargets] = {};
  // For each barrel (index barrel + 1), the plate its last laser beam ended on, or -1.
  int8_t beamPlate[kBeamBarrels];
  // R was up since it last armed a round.
  bool roundKeyLatch = true;
  RangeData() {
    for (int8_t& plate : beamPlate) plate = -1;
  }
};

// The timed round: 30 s from the first shot; each plate struck scores its distance in units.
inline constexpr float kRoundMs = 30000.0f;
// A spark or laser frame on a plate scores at most once in this time for its channel and plate;
// the rifle fires every 128 ms, and hits that frame timing brings up to half a 16 ms frame early
// still count as the next one.
inline constexpr float kRoundScoreGapMs = 128.0f;
inline constexpr float kRoundScoreSlackMs = 8.0f;
inline constexpr size_t kMaxRoundBuilds = 1000;

// The best round of one build (RoundBuildHash), kept in the save.
struct RoundBest {
  uint32_t build = 0;
  int32_t score = 0;
};
template <class Visitor>
void VisitFields(RoundBest& r, Visitor&& v) {
  auto& [build, score] = r;
  v("build", build);
  v("score", score, fields::Within{0, INT32_MAX});
}
struct RoundRecordsData {
  std::vector<RoundBest> roundBest;  // one entry per build that finished a round
};
// Saves made before rounds existed have no list: no best score yet.
template <class Visitor>
void VisitFields(RoundRecordsData& r, Visitor&& v) {
  auto& [roundBest] = r;
  v("roundBest", roundBest, fields::Optional<std::vector<RoundBest>>{{}},
    fields::Entries{0, kMaxRoundBuilds});
}
extern RoundRecordsData RoundRecords;

// Arms a round: it starts with the next shot of a channel ("\range round").
void StartRangeRound();
// R in the firing phase, while the range is on and nothing is open, arms a round; once a press.
void RunRangeRoundKey();
// The readout's "Start round" button, over the pause menu (where the cursor is free) while the
// range is on in the firing phase: a click arms a round and resumes the game.
void RunRangeRoundButton();
// The readout's button table ("roundButton").
std::span<ScreenButton> RangeButtons();
// A short hash of a build: its parts (kind, part, place on the tree, turn-free) and which
// button each barrel fires with.
uint32_t RoundBuildHash(const Weapon& weapon);
// The best finished round of the build, or -1.
int32_t RoundBestOf(uint32_t build);

extern RangeData RangeState;

// Places the five stands and measures their plates from the target mesh (after the content
// set-up), with no flash and an empty readout.
void SetUpRange();
// The range as a new run starts it: Range = {} and no plate measured.
void ResetRange();
// The hit rate's clock moves on by the frame's time: in every frame the game draws, whatever
// the phase, the menus and the range, so that a rate with no hits for 2 s reads 0.
void TickRangeClock();
// The range's part of a firing frame, after the floor: the flashes move on by the frame's time,
// then the stands are drawn (lit by the scene, with the plates' flash).
void RunRangeFrame();
// The readout at the top left from y 56 down, in the small font, on a dark panel.
void DrawRangeReadout();
// Clears the readout: counts, hit rates, laser times ("\range reset").
void ResetRangeReadout();
// Hits per second of a channel over the last 2 s.
float RecentHitRate(int channel);

// The first plate that the world segment from a to b crosses, exactly against the plate's
// triangles in each target's frame: its index, with the share (0..1) of the way from a in *share;
// -1 when it crosses none.
int FirstPlateCrossed(const Vec3& a, const Vec3& b, float* share);
// The same for the stands (posts, brackets and feet), which stop sparks and the laser but are
// no target: the first stand the segment crosses, or -1.
int FirstStandCrossed(const Vec3& a, const Vec3& b, float* share);
// The plates that a ball (world centre and radius) reaches, exactly against their triangles, as
// a bit for each target; the plates whose bits are set in `skip` are not tested.
uint32_t PlatesReached(const Vec3& centre, float radius, uint32_t skip);

// The readout's counting (channel -1: a shot of no channel, not counted).
void CountRangeShot(int channel);
// A plate struck: counted for the channel, the plate flashes and the hit sound plays (for the
// laser only when the beam of that barrel comes onto that plate, not in every frame it stays
// there). While a round runs the hit scores (a flame's each time; a spark's or laser's once in
// 128 ms for its channel and plate).
void CountRangeHit(int channel, int target, bool laser = false, bool flame = false,
                   int barrel = -1);
// One laser beam of a barrel (or -1) drawn this frame, ending on plate `target` or on none (-1).
void CountLaserBeam(int channel, int target, int barrel = -1);
