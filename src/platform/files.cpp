#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {
// An empty folder here means the working directory, which is how all paths resolve until
// SetGameFolders is called.
GameFolders gameFolders;

// A Models directory is what marks a folder as content. Passing ec makes a missing or unreadable
// path answer false instead of throwing.
bool HasContent(const std::filesystem::path& folder) {
  std::error_code ec;
  return std::filesystem::is_directory(folder / "Models", ec);
}

// $VARIABLE/cinder-hollow, or HOME/fallback/cinder-hollow where the variable is unset or not an
// absolute path (as the XDG base directory rules say).
std::string UserFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return std::string(value) + "/cinder-hollow";
  const char* home = std::getenv("HOME");
  // Without a usable HOME, the user's entry in the password database supplies the folder.
  if (!home || home[0] != '/') {
    const passwd* entry = getpwuid(getuid());
    home = entry ? entry->pw_dir : nullptr;
  }
  if (!home) return {};
  return std::string(home) + "/" + fallback + "/cinder-hollow";
}

bool MakeFolder(const std::string& folder, const char* what) {
  std::error_code ec;
  if (folder.empty()) {
    std::fprintf(stderr, "Cinder Hollow: no home folder to keep the %s in\n", what);
    return false;
  }
  std::filesystem::create_directories(folder, ec);
  if (ec || access(folder.c_str(), W_OK) != 0) {
    std::fprintf(stderr, "Cinder Hollow: cannot make %s for the %s (%s)\n", folder.c_str(), what,
                 ec ? ec.message().c_str() : std::strerror(errno));
    return false;
  }
  return true;
}
}  // namespace

void SetGameFolders(const GameFolders& folders) {
  gameFolders = folders;
}

GameFolders PrepareGameFolders(const std::string& executableFolder,
                               const std::string& installedContent) {
  namespace fs = std::filesystem;
  GameFolders folders;
  std::error_code ec;
  if (!executableFolder.empty()) {
    const fs::path beside(executableFolder);
    const fs::path installed = installedContent.empty() ? fs::path() : beside / installedContent;
    if (!installed.empty() && HasContent(installed)) {
      // Installed: the player's files go to the XDG folders, whoever runs the game and whether
      // or not the installed folder could be written.
      folders.content = fs::weakly_canonical(installed, ec).string();
      const std::string config = UserFolder("XDG_CONFIG_HOME", ".config");
      folders.data = UserFolder("XDG_DATA_HOME", ".local/share");
      folders.state = UserFolder("XDG_STATE_HOME", ".local/state");
      MakeFolder(folders.data, "saved games");
      MakeFolder(folders.state, "log");
      folders.settings = folders.content;  // read only, where the player's copy cannot be made
      if (!MakeFolder(config, "settings")) return folders;
      const fs::path shipped = fs::path(folders.content) / "settings.ini";
      const fs::path own = fs::path(config) / "settings.ini";
      if (!fs::exists(own, ec) && fs::exists(shipped, ec)) {
        fs::copy_file(shipped, own, ec);
        if (ec) {
          std::fprintf(stderr, "Cinder Hollow: cannot copy %s to %s (%s)\n", shipped.c_str(),
                       own.c_str(), ec.message().c_str());
          return folders;
        }
      }
      folders.settings = config;
      return folders;
    }
    if (HasContent(beside)) folders.content = beside.string();
  }
  // A game folder keeps everything in it; run in it, the paths stay relative, as they always were.
  if (!folders.content.empty() && fs::equivalent(folders.content, ".", ec)) folders.content.clear();
  folders.settings = folders.data = folders.state = folders.content;
  return folders;
}

std::string PlatformPath(const char* gamePath) {
  std::string path(gamePath ? gamePath : "");
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || path[0] == '/') return path;
  size_t start = 0;
  while (path.compare(start, 2, "./") == 0) start += 2;
  const std::string rest = path.substr(start);
  const std::string first = rest.substr(0, rest.find('/'));
  const std::string& folder = first == "settings.ini"  ? gameFolders.settings
                              : first == "Saves"       ? gameFolders.data
                              : first == "Screenshots" ? gameFolders.data
                              : first == "log.txt"     ? gameFolders.state
                                                       : gameFolders.content;
  return folder.empty() ? path : folder + "/" + rest;
}

FILE* OpenGameFile(const char* gamePath, const char* mode) {
  return std::fopen(PlatformPath(gamePath).c_str(), mode);
}

namespace {

// open is variadic, so the lambda gives it a fixed three-argument form.
const FileOps kSystemOps = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::write,
    ::fsync,
    ::close,
    ::rename,
    ::unlink,
    ::mkdir,
};

// Never null, as SetFileOps turns null into the system table. Only the pointer is kept, so a
// replacement table must outlive its use.
const FileOps* currentOps = &kSystemOps;

std::string ErrorText(int error) {
  return std::strerror(error);
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Writes bytes to a new file at path and flushes them to the disk. Whatever has the name (a
// temporary file left by a killed game, or a link planted there) is removed first, and the file is
// made fresh, never opened through a link: the write can only reach the game's own file.
bool WriteWholeFile(const FileOps& ops, const std::string& path, const std::string& bytes,
                    std::string* error) {
  ops.unlink(path.c_str());
  const int fd = ops.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot create " + path + " (" + ErrorText(errno) + ")";
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ops.write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *error = "cannot write " + path + " (" + ErrorText(n < 0 ? errno : EIO) + ")";
      ops.close(fd);
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (ops.fsync(fd) != 0) {
    *error = "cannot flush " + path + " to the disk (" + ErrorText(errno) + ")";
    ops.close(fd);
    return false;
  }
  if (ops.close(fd) != 0) {
    *error = "cannot close " + path + " (" + ErrorText(errno) + ")";
    return false;
  }
  return true;
}

// Flushes the folder's entries (the renames) to the disk where the file system can.
void SyncFolder(const FileOps& ops, const std::string& folder) {
  // The results are ignored because the renames have already taken effect by now.
  const int fd = ops.open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return;
  ops.fsync(fd);
  ops.close(fd);
}

}  // namespace

const FileOps& SystemFileOps() {
  return kSystemOps;
}

void SetFileOps(const FileOps* ops) {
  currentOps = ops ? ops : &kSystemOps;
}

namespace {

// Reads the file at path whole into *bytes (a string or a vector of bytes). The file is opened
// without blocking (a FIFO or a device would wait for a writer, or never end), taken only when it
// is a regular file, and read into a buffer of its size, so what a read holds is the file once.
// With followLinks false a path that is a symbolic link is not opened (ELOOP).
template <class Bytes>
FileRead ReadWholeFile(const std::string& path, uint64_t maxBytes, Bytes* bytes, int* errorNumber,
                       bool followLinks = true) {
  bytes->clear();
  *errorNumber = 0;
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    *errorNumber = errno;
    return FileRead::CannotOpen;
  }
  struct stat status {};
  FileRead result = FileRead::Ok;
  if (fstat(fd, &status) != 0) {
    *errorNumber = errno;
    result = FileRead::CannotRead;
  } else if (S_ISDIR(status.st_mode)) {
    *errorNumber = EISDIR;
    result = FileRead::CannotRead;
  } else if (!S_ISREG(status.st_mode)) {
    result = FileRead::NotRegular;
  } else if (static_cast<uint64_t>(status.st_size) > maxBytes) {
    result = FileRead::TooLarge;
  }
  if (result == FileRead::Ok) {
    // The size the file has now; one that grows while it is read is read on to the limit.
    size_t capacity = static_cast<size_t>(status.st_size) + 1;
    bytes->resize(capacity);
    size_t done = 0;
    for (;;) {
      if (done == capacity) {
        if (done > maxBytes) {
          result = FileRead::TooLarge;
          break;
        }
        capacity = static_cast<size_t>(std::min<uint64_t>(uint64_t{capacity} * 2, maxBytes + 1));
        bytes->resize(capacity);
      }
      const ssize_t n = ::read(fd, bytes->data() + done, capacity - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *errorNumber = errno;
        result = FileRead::CannotRead;
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    if (result == FileRead::Ok && done > maxBytes) result = FileRead::TooLarge;
    bytes->resize(done);
  }
  ::close(fd);
  if (result != FileRead::Ok) Bytes().swap(*bytes);
  return result;
}

}  // namespace

FileRead ReadWholeGameFile(const char* gamePath, uint64_t maxBytes, std::vector<uint8_t>* bytes,
                           int* errorNumber) {
  int error = 0;
  const FileRead result = ReadWholeFile(PlatformPath(gamePath), maxBytes, bytes, &error);
  if (errorNumber) *errorNumber = error;
  return result;
}

ReadStatus ReadGameFile(const char* gamePath, size_t maxBytes, std::string* bytes,
                        std::string* error) {
  const std::string path = PlatformPath(gamePath);
  int errorNumber = 0;
  switch (ReadWholeFile(path, maxBytes, bytes, &errorNumber)) {
    case FileRead::Ok:
      return ReadStatus::Ok;
    case FileRead::CannotOpen:
      if (errorNumber == ENOENT) return ReadStatus::Missing;
      *error = "cannot open " + path + " (" + ErrorText(errorNumber) + ")";
      break;
    case FileRead::TooLarge:
      *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
      break;
    case FileRead::CannotRead:
      *error = "cannot read " + path;
      break;
    case FileRead::NotRegular:
      *error = path + " is not a regular file";
      break;
  }
  return ReadStatus::Failed;
}

bool WriteGameFileSafely(const char* gamePath, const std::string& bytes, const OldFileRule& rule,
                         std::string* error, std::string* warning) {
  const FileOps& ops = *currentOps;
  const std::string path = PlatformPath(gamePath);
  const std::string folder = ParentFolder(path);
  const std::string temporary = path + ".tmp";
  const std::string backup = path + ".bak";
  const std::string newBackup = backup + ".tmp";
  const std::string aside = path + ".unusable";
  warning->clear();

  if (!folder.empty() && ops.mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    *error = "cannot create the folder " + folder + " (" + ErrorText(errno) + ")";
    return false;
  }
  // The old file is read (within the rule's limit, never through a link) before anything is
  // written: a good one becomes the backup. One too large, a link, no regular file, or one the
  // rule does not take is moved aside unread, and the backup stays the last good file.
  std::string old;
  int readError = 0;
  const FileRead oldRead = ReadWholeFile(path, rule.maxBytes, &old, &readError, false);
  const bool missing = oldRead == FileRead::CannotOpen && readError == ENOENT;
  const bool unusable = oldRead == FileRead::TooLarge || oldRead == FileRead::NotRegular ||
                        (oldRead == FileRead::CannotOpen && readError == ELOOP) ||
                        (oldRead == FileRead::Ok && rule.isGood && !rule.isGood(old));
  if (!missing && !unusable && oldRead != FileRead::Ok) {
    *error =
        (oldRead == FileRead::CannotOpen ? "cannot open " + path + " (" + ErrorText(readError) + ")"
                                         : "cannot read " + path) +
        "; it is kept as it is";
    return false;
  }
  if (!WriteWholeFile(ops, temporary, bytes, error)) {
    ops.unlink(temporary.c_str());
    return false;
  }
  const bool hadOld = oldRead == FileRead::Ok && !unusable;
  if (hadOld && !WriteWholeFile(ops, newBackup, old, error)) {
    ops.unlink(temporary.c_str());
    ops.unlink(newBackup.c_str());
    return false;
  }
  if (unusable && ops.rename(path.c_str(), aside.c_str()) != 0) {
    *error = "cannot rename " + path + " to " + aside + " (" + ErrorText(errno) + ")";
    ops.unlink(temporary.c_str());
    return false;
  }
  if (ops.rename(temporary.c_str(), path.c_str()) != 0) {
    *error = "cannot rename " + temporary + " to " + path + " (" + ErrorText(errno) + ")";
    ops.unlink(temporary.c_str());
    if (hadOld) ops.unlink(newBackup.c_str());
    if (unusable) ops.rename(aside.c_str(), path.c_str());
    return false;
  }
  if (unusable) *warning = "the old " + path + ", which could not be loaded, is kept as " + aside;
  if (hadOld && ops.rename(newBackup.c_str(), backup.c_str()) != 0) {
    *warning = "cannot rename " + newBackup + " to " + backup + " (" + ErrorText(errno) +
               "); the older backup is kept";
    ops.unlink(newBackup.c_str());
  }
  SyncFolder(ops, folder);
  return true;
}
