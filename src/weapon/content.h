// The content set-up: every mesh, texture, button, material and shot type, the player inventory
// and the starting weapon.
#pragma once

void SetUpContent();
// Releases what the set-up created (at shutdown).
void ReleaseContent();
