#include "platform/desktop/x11_watch.h"

#include <SDL2/SDL_syswm.h>

#include <cstdio>

#ifdef SDL_VIDEO_DRIVER_X11
#include <X11/Xlib.h>

namespace {

Display* display = nullptr;
Window watched = 0;
bool gone = false;
// The GLX extension's first error code on this display (0 without GLX). The game draws into the
// window itself as its GLX drawable, so a swap on a window already gone fails with one of GLX's
// own drawable errors about that window, not with the core BadDrawable.
int glxFirstError = 0;
// GLX's error numbers (its protocol), counted from the extension's first error code.
constexpr int kGlxBadDrawable = 2;
constexpr int kGlxBadCurrentWindow = 5;
constexpr int kGlxBadWindow = 12;

int (*previousErrorHandler)(Display*, XErrorEvent*) = nullptr;
int (*previousIoErrorHandler)(Display*) = nullptr;

bool IsAboutAMissingWindow(int code) {
  if (code == BadWindow || code == BadDrawable) return true;
  if (glxFirstError == 0) return false;
  const int glx = code - glxFirstError;
  return glx == kGlxBadDrawable || glx == kGlxBadCurrentWindow || glx == kGlxBadWindow;
}

// A BadWindow or BadDrawable (core or GLX) about the game's window means it went away under the
// game, which then shuts down as for a close. Any other error goes to the handler that was there
// before.
int OnError(Display* d, XErrorEvent* error) {
  if (IsAboutAMissingWindow(error->error_code) && error->resourceid == watched) {
    gone = true;
    return 0;
  }
  return previousErrorHandler ? previousErrorHandler(d, error) : 0;
}

// Xlib ends the process when this returns: nothing more can be drawn or asked of the display.
int OnIoError(Display*) {
  std::fprintf(stderr,
               "Cinder Hollow: the connection to the X display is lost; the game cannot go on\n");
  std::fflush(stderr);
  return 0;
}

}  // namespace

void WatchX11Window(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  display = info.info.x11.display;
  watched = info.info.x11.window;
  gone = false;
  int opcode = 0, firstEvent = 0;
  if (!XQueryExtension(display, "GLX", &opcode, &firstEvent, &glxFirstError)) glxFirstError = 0;
  // SDL selects the window's structure events (DestroyNotify among them) but passes them on only
  // as its driver's own events.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  previousErrorHandler = XSetErrorHandler(OnError);
  previousIoErrorHandler = XSetIOErrorHandler(OnIoError);
}

void NoteX11Event(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || watched == 0 || event.syswm.msg->subsystem != SDL_SYSWM_X11)
    return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && x.xdestroywindow.window == watched) gone = true;
}

bool X11WindowGone() {
  return gone;
}

void EndX11Watch() {
  if (!display) return;
  XSync(display, False);
  XSetErrorHandler(previousErrorHandler);
  XSetIOErrorHandler(previousIoErrorHandler);
  display = nullptr;
  watched = 0;
}

#else

void WatchX11Window(SDL_Window*) {}
void NoteX11Event(const SDL_Event&) {}
bool X11WindowGone() {
  return false;
}
void EndX11Watch() {}

#endif
