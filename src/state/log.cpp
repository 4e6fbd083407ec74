#include "state/log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "state/settings.h"

namespace {
std::ofstream logStream;
bool logFailed = true;  // never opened
std::string logPath;
}  // namespace

void LogOpen(const char* gamePath) {
  errno = 0;
  logPath = PlatformPath(gamePath);
  logStream.open(PlatformPath(gamePath), std::ios::out | std::ios::trunc);
  logFailed = !logStream.is_open();
  if (logFailed) {
    // Said once here; every later line is dropped quietly.
    const int error = errno;
    std::fprintf(stderr, "%s: cannot be opened for writing (%s); the start-up log is not kept\n",
                 PlatformPath(gamePath).c_str(),
                 error != 0 ? std::strerror(error) : "unknown error");
  }
}

void LogWrite(const char* text) {
  if (logFailed || !text) return;
  // Each line reaches the file as it is written, so a start-up that ends in a crash or a kill
  // still leaves its lines.
  errno = 0;
  logStream << text << std::flush;
  if (!logStream) {
    // A full disk or a file that fails (/dev/full): said once, the later lines dropped.
    const int error = errno;
    logFailed = true;
    std::fprintf(stderr, "%s: cannot be written (%s); the rest of the start-up log is not kept\n",
                 logPath.c_str(), error != 0 ? std::strerror(error) : "unknown error");
  }
}

void LogClose() {
  if (logStream.is_open()) logStream.close();
  logFailed = true;
}
