// Linked into the desktop programs of sanitizer builds only. LeakSanitizer looks for leaks when
// the process ends; a shared library unloaded before then (SDL unloads the OpenGL driver when its
// video stops) takes with it the pointers to what it still holds, and that memory would be
// reported as leaked by nobody we could name. Keeping every library loaded until the end leaves
// those pointers in place; leaks of the game's own code are reported as before.
extern "C" int dlclose(void*) {
  return 0;
}
