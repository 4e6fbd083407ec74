/*
 * Sends text to one stream behind a failure flag that starts set, so nothing is written until an
 * open succeeds.
 */
#include "app/log.h"

#include <fstream>

#include "app/settings.h"

namespace {
std::ofstream logStream;
bool logFailed = true;  // never opened
}  // namespace

void LogOpen(const char* gamePath) {
  logStream.open(PlatformPath(gamePath), std::ios::out | std::ios::trunc);
  logFailed = !logStream.is_open();
}

void LogWrite(const char* text) {
  if (logFailed || !text) return;
  logStream << text;
  // One stream error drops later writes until a reopen.
  if (!logStream) logFailed = true;
}

void LogClose() {
  if (logStream.is_open()) logStream.close();
  logFailed = true;
}
