// The file layer: a game path with backslashes as the platform's path; whole-file reads with a
// size limit, and writes that never lose the file they replace (a temporary file in the same
// folder, flushed to disk, renamed over the old one, the old one kept as NAME.bak).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>

std::string PlatformPath(const char* gamePath);
FILE* OpenGameFile(const char* gamePath, const char* mode);

// The system calls the safe writer makes. Tests put their own in to make a call fail part-way
// (a full disk, a read-only folder); the game uses the system's.
struct FileOps {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  int (*mkdir)(const char* path, mode_t mode);
};

// The system's calls.
const FileOps& SystemFileOps();
// The calls the writer uses from now on (the system's when ops is null).
void SetFileOps(const FileOps* ops);

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file. Missing: there is no such file. Failed: it could not be read, or it is
// larger than maxBytes; *error says why.
ReadStatus ReadGameFile(const char* gamePath, size_t maxBytes, std::string* bytes,
                        std::string* error);

// Replaces the file with bytes so that a failure at any point leaves the old file as it was: the
// folder is created when missing, the bytes go to NAME.tmp, are flushed to disk and renamed over
// NAME; the file they replace becomes NAME.bak (the previous backup stays until the new one is
// safely written). False with *error saying what failed; the old file and its backup are then
// untouched. *warning is set (and the result still true) when the new file is in place but the
// backup could not be renewed.
bool WriteGameFileSafely(const char* gamePath, const std::string& bytes, std::string* error,
                         std::string* warning);
