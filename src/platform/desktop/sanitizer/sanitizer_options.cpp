// Linked into the desktop programs of sanitizer builds only: options every run of them needs,
// read before those of ASAN_OPTIONS (which may add to them or override them).
//
// intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 and Clang 14 follows the first access
// to each shared library's thread-local block through __tls_get_addr and guesses the block's
// extent from a header that glibc wrote before 2.25: a block that starts 16 bytes into a page is
// taken to follow that header, and the two words before it (here the allocator's chunk header)
// become a range that LeakSanitizer scans at exit. In the programs that load the OpenGL driver,
// one library's block on the main thread is a small heap block, which lands 16 bytes into a page
// once in 256 places of its size class; the scan at exit then reads outside any mapping and the
// leak checker dies ("Tracer caught signal 11 ... LeakSanitizer has encountered a fatal error").
// Without the interception these blocks are what glibc 2.25 and later makes them: heap blocks
// reachable from the thread's vector of blocks, so no leak goes unseen.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
