// The file layer: a game path with backslashes as the platform's path; whole-file reads with a
// size limit, and writes that never lose the file they replace (a temporary file in the same
// folder, flushed to disk, renamed over the old one, the old one kept as NAME.bak).
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Where the game's files live. content: Models, Materials, Sounds and the shipped settings.ini;
// settings: settings.ini; data: Saves; state: log.txt. An empty folder is the current directory,
// as in the game folder the build lays out.
struct GameFolders {
  std::string content, settings, data, state;
};
void SetGameFolders(const GameFolders& folders);

// The folders of a binary that lies in executableFolder, decided by where its content is found.
// An installed game: the content in installedContent (an absolute folder, or one relative to
// executableFolder, as the build configured it). It keeps its player's files in their XDG folders,
// made when missing: settings.ini in $XDG_CONFIG_HOME/cinder-hollow (the shipped one copied there
// on the first start, never written), log.txt in $XDG_STATE_HOME/cinder-hollow and Saves in
// $XDG_DATA_HOME/cinder-hollow (~/.config, ~/.local/state and ~/.local/share by default); the
// installed folder is never written, and a folder that cannot be made is named on standard error.
// A game folder: the content beside the binary (a build's, or an unpacked game), or failing both
// the current directory; everything stays in that folder.
GameFolders PrepareGameFolders(const std::string& executableFolder,
                               const std::string& installedContent);

// A game path (".\Models\floor.x") as the platform's path: backslashes as '/', and the file in
// its folder of those SetGameFolders set: settings.ini in settings, Saves and Screenshots in data,
// log.txt in state, everything else in content. An absolute path stays as it is.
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

// How a whole-file read ended: read; the file could not be opened; it holds more than the limit;
// reading it failed (a folder: EISDIR); it is no regular file (a FIFO, a device, a socket).
enum class FileRead { Ok, CannotOpen, TooLarge, CannotRead, NotRegular };

// Reads the whole file into *bytes when it holds at most maxBytes, opened without blocking and
// into a buffer of the file's size; only a regular file is read. Anything but Ok leaves *bytes
// empty, with *errorNumber (when given) the system's error number of the open or read that failed
// (0 for a file too large).
FileRead ReadWholeGameFile(const char* gamePath, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                           int* errorNumber = nullptr);

enum class ReadStatus { Ok, Missing, Failed };

// Reads the whole file. Missing: there is no such file. Failed: it could not be read, or it is
// larger than maxBytes; *error says why.
ReadStatus ReadGameFile(const char* gamePath, size_t maxBytes, std::string* bytes,
                        std::string* error);

// What the file being replaced may be to become the backup: at most maxBytes, and (when isGood
// is given) a file isGood takes.
struct OldFileRule {
  uint64_t maxBytes;
  bool (*isGood)(const std::string& bytes);
};

// Replaces the file with bytes so that a failure at any point leaves the old file as it was: the
// folder is created when missing, the bytes go to NAME.tmp (made fresh: a file or a link of that
// name is removed first, and no link is followed), are flushed to disk and renamed over NAME. The
// file they replace becomes NAME.bak (the previous backup stays until the new one is safely
// written) when the rule takes it; an old file that is too large, a link, no regular file or not
// good is never read whole: it is moved aside to NAME.unusable and the backup is kept. False with
// *error saying what failed; the old file and its backup are then untouched. *warning is set
// (and the result still true) when the new file is in place but the backup could not be renewed,
// or when the old file was moved aside.
bool WriteGameFileSafely(const char* gamePath, const std::string& bytes, const OldFileRule& rule,
                         std::string* error, std::string* warning);
