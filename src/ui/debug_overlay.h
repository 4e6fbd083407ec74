// The debug overlay: frame rate, frame bar, processor graph and memory figures.
#pragma once

void DrawDebugOverlay();
