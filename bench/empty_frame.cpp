// cinder-bench-empty: the smallest program that shows a frame the way the game does (SDL's
// window, an OpenGL 3.3 core context, the clears, the swap), the yardstick of start-up from
// launch. It prints "startup" once its first frame is drawn, runs on for a while, then prints its
// peak resident memory. --window shows the window (the display's driver); --short runs briefly.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  bool shown = false, brief = false;
  for (int i = 1; i < argc; ++i) {
    shown = shown || std::strcmp(argv[i], "--window") == 0;
    brief = brief || std::strcmp(argv[i], "--short") == 0;
  }
  if (!shown && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow(
      "empty", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | (shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) return 1;
  SDL_GL_SetSwapInterval(0);
  const auto frame = [&] {
    glClearColor(0.3f, 0.47f, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClear(GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    glFlush();
  };
  frame();
  glFinish();
  std::printf("startup\n");
  std::fflush(stdout);
  for (int i = 0; i < (brief ? 10 : 600); ++i) frame();
  glFinish();
  long kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
  }
  std::printf("peak %ld\n", kib);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
