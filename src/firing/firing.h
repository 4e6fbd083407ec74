// The firing phase's frame and the three firing channels.
#pragma once
#include <cstdint>

#include "platform/maths.h"

// 0 shows no player model (nothing drawn, fired or moved), 1 the character.
extern int32_t playerModel;

void RunFiringFrame();
// The firing phase as a run starts it: the character shown.
void ResetFiring();
// Fires channel 0..2 when it has emitters, is not cooling and its first source has ammunition.
void FireChannel(uint8_t channel);
// World transform of the emitter's muzzle (slot 0), or of the emitter itself without slots.
Matrix MuzzleMatrix(int8_t emitterIndex, uint8_t channel);
