// Shots in flight: spawning with spread and the rifle's muzzle flash, flight, expiry, and their
// drawing as camera-facing beams and growing billboards.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/maths.h"

class Texture;

struct Shot {
  float travelled = 0;  // distance moved along the launch +Y axis
  int32_t type = 0;     // index into shotTypes
  Matrix launch;        // muzzle transform with the spread applied
  Vec3 position;        // current point in world space
};

extern std::vector<Shot> shots;

// The game's random numbers: 0 to 32767, never seeded, the same sequence on every run.
int GameRand();
// Starts the sequence again from its beginning (tests and replays).
void ResetGameRandom();
// No shot in flight and the random sequence from its start.
void ResetShots();

void SpawnShot(int32_t type, const Matrix& muzzle);
void UpdateAndDrawShots(const Vec3& eye);
void DrawBeam(Texture* texture, const Vec3& a, const Vec3& b, const Vec3& viewer, float width);
Matrix BeamMatrix(const Vec3& d, const Vec3& e, const Vec3& a);
