// The firing phase's frame and the three firing channels.
#pragma once
#include <cstdint>

// The player model the firing phase shows: 0 none, 1 the character mesh (1 at start). While it
// is 0 the phase draws neither the character nor the weapon and does not fire.
extern int32_t playerModel;

void RunFiringFrame();
