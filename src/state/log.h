// The start-up log, log.txt: one line per start-up step, written only when logging is on. Each
// line reaches the file as it is written. A log that cannot be opened says so once on standard
// error; a log that was never opened, or failed to open, drops every write.
#pragma once

void LogOpen(const char* gamePath);
void LogWrite(const char* text);
void LogClose();
