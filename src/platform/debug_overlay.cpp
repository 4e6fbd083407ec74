/*
 * Defines the debug overlay's draw call as a no-op: it draws nothing.
 */
#include "platform/debug_overlay.h"

void DrawDebugOverlay() {}
