// The start-up log, log.txt: one line per start-up step, written only when logging is on. A log
// that was never opened, or failed to open, drops every write.
#pragma once

void LogOpen(const char* gamePath);
void LogWrite(const char* text);
void LogClose();
