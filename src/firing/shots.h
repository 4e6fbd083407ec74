// Shots in flight: spawning with spread and the rifle's muzzle flash, flight, expiry, and their
// drawing as camera-facing beams and growing billboards.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/maths.h"

class Texture;

struct Shot {
  float travelled = 0;    // distance moved along the launch +Y axis
  int32_t type = 0;       // index into shotTypes
  Matrix launch;          // muzzle transform with the spread applied
  Vec3 position;          // current point in world space
  int8_t channel = -1;    // the firing channel that fired it (-1: none)
  int8_t barrel = -1;     // the emitter part that fired it (-1: none)
  uint8_t platesHit = 0;  // test range: a bit for each target plate this shot has struck
};

// The shots and the random sequence, with their values at start.
struct ShotsData {
  // The shots in flight.
  std::vector<Shot> shots;
  // The game's random numbers: where the sequence stands.
  uint32_t randomState = 1;
  // The screens the shots of the last frame covered (ShotScreensLastFrame).
  float shotScreensLastFrame = 0;
};

extern ShotsData Shots;

// The game's random numbers: 0 to 32767, never seeded, the same sequence on every run.
int GameRand();
// Starts the sequence again from its beginning (tests and replays).
void ResetGameRandom();
// No shot in flight and the random sequence from its start: Shots = {}.
void ResetShots();

// Creates a shot of the type at the muzzle (fired by channel and its emitter part barrel, or -1)
// and plays its sound; the rifle's spark also draws its muzzle flash.
void SpawnShot(int32_t type, const Matrix& muzzle, int8_t channel = -1, int8_t barrel = -1);
// Moves and draws every shot, far to near, and removes those past their range. While the test
// range is on, each shot is tested against the target plates after it moves: sparks and coil
// shots stop at the first plate, the laser is drawn to it, a flame counts each plate it reaches.
void UpdateAndDrawShots(const Vec3& eye);
// Shots whose areas on screen add up to more than this many screens in a frame are drawn at half
// the resolution (GraphicsDevice::BeginHalfResolution): past some screens of overlapping flames
// their fill is most of the frame's cost.
extern float halfResolutionShotScreens;
// The screens the shots of the last frame covered, overlaps counted each time (their projected
// areas, clipped to the screen, before the depth test).
float ShotScreensLastFrame();
// Once a pass: the laser's hum is held while a laser shot was fired since the last call.
void UpdateShotSounds();
void DrawBeam(Texture* texture, const Vec3& a, const Vec3& b, const Vec3& viewer, float width);
Matrix BeamMatrix(const Vec3& d, const Vec3& e, const Vec3& a);
