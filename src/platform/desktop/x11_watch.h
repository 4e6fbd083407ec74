// The window's end seen from the X server: another client may destroy the game's window, or the
// connection to the display may go. SDL reports neither: its own X error handler passes every
// error on to Xlib's default one, which ends the process at the first request on the missing
// window (exit code 1, no shutdown), and a lost display ends it with Xlib's own message.
#pragma once
#include <SDL2/SDL.h>

// Watches the window when SDL shows it through X11 (a no-op otherwise): its DestroyNotify, and
// errors about it (requests made before the game saw that it is gone), mark it gone instead of
// ending the process; a lost display ends the process with a message saying so.
void WatchX11Window(SDL_Window* window);
// Looks at each event SDL hands out for the window's DestroyNotify.
void NoteX11Event(const SDL_Event& event);
// True once the watched window is known to be gone.
bool X11WindowGone();
// After the window's SDL_DestroyWindow and before SDL_Quit (which puts Xlib's default handler
// back): takes the answers to every request made so far, so that the errors of requests on a
// window already gone still come here, then puts back the handler that was there before.
void EndX11Watch();
