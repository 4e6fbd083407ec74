/* SPDX-License-Identifier: MIT */
/* Loaded into the real game with LD_PRELOAD by the frame-limit test: counts the frames the game
   presents (its calls of SDL_GL_SwapWindow) and keeps "FRAMES MICROSECONDS" of the last one in
   the file that CINDER_SWAP_COUNT names, so that a script can read the presented rate. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapWindow)(void*);

void SDL_GL_SwapWindow(void* window) {
  static SwapWindow real;
  static unsigned long frames;
  static int fd = -2;
  if (!real) real = (SwapWindow)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  ++frames;
  if (fd == -2) {
    const char* path = getenv("CINDER_SWAP_COUNT");
    fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
  }
  if (fd < 0) return;
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  int n = snprintf(line, sizeof line, "%lu %lld\n", frames,
                   (long long)now.tv_sec * 1000000 + now.tv_nsec / 1000);
  if (n > 0) pwrite(fd, line, (size_t)n, 0);
}
