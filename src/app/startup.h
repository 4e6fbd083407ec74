// The start-up of the graphics and everything made over them, and their release at shutdown.
#pragma once

// Creates the device (false when none can be had), switches lighting on, starts the audio
// engine, runs the content set-up, sets the lights and the render states, resets the console.
// From here on screenWidth and screenHeight are the back buffer's size (BackBufferSizeFor of the
// window's).
bool InitGraphics();
// Releases the content, the graphics objects, the audio and the device, in that order.
void ReleaseResources();
