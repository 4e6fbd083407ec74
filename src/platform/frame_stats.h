// Frame timing and the performance statistics.
#pragma once
#include <cstdint>

// The game's time step: the last pass's elapsed milliseconds x 0.0001.
extern float FrameStep;

void UpdateFrameStats();
