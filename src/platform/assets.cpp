/*
 * Reads game files whole, decodes PNG, X and WAV data, and hands textures and meshes to the
 * graphics device. DecodeAhead queues paths for worker threads, which claim them one by one and
 * answer each through a promise; the futures wait by path in a map under a mutex. A loader first
 * takes the future for its path and waits on it, and reads the file on its own thread when there
 * is none, or when the result is null or of another kind. Workers print nothing: their messages
 * travel with the result, so the loader reports them in its own turn.
 */
#include "platform/assets.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/content_budget.h"
#include "platform/decode/xfile.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/sound_mixer.h"

bool ReadGameFile(const char* gamePath, std::vector<uint8_t>* bytes, std::string* error) {
  const FileRead result = ReadWholeGameFile(gamePath, kMaxGameFileBytes, bytes);
  // Written only on failure, so a text already in *error survives a successful read.
  if (result != FileRead::Ok && error)
    *error = result == FileRead::CannotOpen   ? "cannot open the file"
             : result == FileRead::NotRegular ? "not a regular file, not read"
             : result == FileRead::TooLarge
                 ? "the file is larger than " + std::to_string(kMaxGameFileBytes >> 20) + " MiB"
                 : "cannot read the file";
  return result == FileRead::Ok;
}

bool ReadPng(const char* gamePath, std::vector<uint8_t>* rgba, int* width, int* height,
             std::string* error) {
  rgba->clear();
  *width = *height = 0;
  std::vector<uint8_t> bytes;
  Image image;
  // The decoder runs only after a successful read, so *error holds the message of the step that
  // failed. The outputs were emptied above and stay so on this return.
  if (!ReadGameFile(gamePath, &bytes, error) ||
      !DecodePng(bytes.data(), bytes.size(), &image, error))
    return false;
  rgba->swap(image.rgba);
  *width = image.width;
  *height = image.height;
  return true;
}

bool ReadXFile(const char* gamePath, MeshData* out, std::string* message) {
  *out = MeshData{};
  message->clear();
  const std::string name = gamePath ? gamePath : "(null)";
  std::vector<uint8_t> bytes;
  switch (ReadWholeGameFile(gamePath, kMaxMeshFileBytes, &bytes)) {
    case FileRead::Ok:
      break;
    case FileRead::CannotOpen:
      *message = name + ": cannot open mesh file";
      return false;
    case FileRead::TooLarge:
      *message = name + ": mesh file larger than " + std::to_string(kMaxMeshFileBytes >> 20) +
                 " MiB, not read";
      return false;
    case FileRead::CannotRead:
      *message = name + ": cannot read mesh file";
      return false;
    case FileRead::NotRegular:
      *message = name + ": mesh file is not a regular file, not read";
      return false;
  }
  return ParseXText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), name.c_str(), out,
                    message);
}

bool ReadXFile(const char* gamePath, MeshData* out) {
  std::string message;
  const bool ok = ReadXFile(gamePath, out, &message);
  if (!ok) std::fprintf(stderr, "%s\n", message.c_str());
  return ok;
}

namespace {

// Mebibytes for messages: what something takes rounded up, what is left rounded down.
unsigned MiB(uint64_t bytes, bool up) {
  // Rounding the two sides apart keeps a refusal readable: 5 MiB and one byte against a limit of 5
  // MiB prints as 6 against 5, not 5 against 5. The cap keeps a huge limit such as UINT64_MAX from
  // wrapping in the cast.
  return static_cast<unsigned>(
      std::min<uint64_t>((bytes + (up ? kMiB - 1 : 0)) / kMiB, UINT32_MAX));
}

// Fits ParseWaveFormat to the callback DecodeWav takes; the parsed format is dropped, only the
// verdict and the reason count.
bool PlayableFormat(const uint8_t* record, size_t size, std::string* why) {
  WaveFormat format;
  return ParseWaveFormat(record, size, &format, why);
}

// A failed read as the sound loader names it: the system's error number in the low 16 bits of
// 0x80070000.
std::string SoundReadFailure(int errorNumber) {
  char text[64];
  // Error number 2 gives 0x80070002; the mask keeps a larger number out of the upper half.
  std::snprintf(text, sizeof text, "it cannot be read (error 0x%08X)",
                0x80070000u | (static_cast<uint32_t>(errorNumber) & 0xFFFFu));
  return text;
}

}  // namespace

bool DecodeSound(const uint8_t* bytes, size_t size, WavSound* out, std::string* why) {
  return DecodeWav(bytes, size, PlayableFormat, out, why);
}

uint64_t MeshDataBytes(const MeshData& d) {
  uint64_t bytes = d.vertices.size() * sizeof(MeshVertex) +
                   (d.indices.size() + d.attributes.size()) * sizeof(uint32_t);
  // sizeof covers the material record itself, and the length of the texture name is added on top.
  for (const MeshMaterial& m : d.materials) bytes += sizeof(MeshMaterial) + m.textureFile.size();
  return bytes;
}

// --- decoding ahead ---

namespace {

enum class Kind { Texture, Mesh, Sound };

// What a worker made of one file: read and decoded as the loaders would, their messages kept.
struct Decoded {
  Kind kind = Kind::Texture;
  bool read = false;    // texture: the file was read (else error says why)
  bool header = false;  // texture: its header gave width x height
  uint32_t width = 0, height = 0;
  bool skipped = false;  // texture: not decoded, its pixels would not fit
  bool decoded = false;  // texture: image holds its pixels (else error says why)
  Image image;
  std::string error;
  bool meshRead = false;  // mesh: parsed (else error is its message)
  MeshData mesh;
  bool soundRead = false;  // sound: read and decoded (else error says why)
  WavSound sound;
};

// The mutex guards files only. The workers list is changed without it, so DecodeAhead and
// FinishDecodingAhead must not run at the same time on different threads.
struct AheadState {
  std::mutex mutex;
  std::map<std::string, std::shared_future<std::shared_ptr<Decoded>>> files;
  std::vector<std::thread> workers;
};

AheadState& Ahead() {
  static AheadState state;
  return state;
}

// Larger mesh files are left to the loader: parsing them several at a time could hold several
// mesh budgets at once.
constexpr long kMostAheadMeshBytes = 4 << 20;

// The comparison is case-sensitive: a path ending in ".X" is read ahead as a texture, and the mesh
// loader then rejects that kind and reads the file itself.
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A PNG file read and, unless its header gives more pixels than fit, decoded.
std::shared_ptr<Decoded> ReadTexture(const char* gamePath,
                                     const std::function<bool(uint64_t)>& fits) {
  auto d = std::make_shared<Decoded>();
  std::vector<uint8_t> bytes;
  d->read = ReadGameFile(gamePath, &bytes, &d->error);
  if (!d->read) return d;
  d->header = PngHeaderSize(bytes.data(), bytes.size(), &d->width, &d->height);
  // Four bytes a pixel, widened to 64 bits before multiplying: 65536 x 65536 would overflow 32
  // bits. With an unreadable header the decoder still runs, so that its error is the one kept.
  if (d->header && !fits(4 * uint64_t{d->width} * d->height)) {
    d->skipped = true;
    return d;
  }
  d->decoded = CurrentPlatform().DecodePng(bytes.data(), bytes.size(), &d->image, &d->error);
  return d;
}

std::shared_ptr<Decoded> ReadMesh(const char* gamePath) {
  auto d = std::make_shared<Decoded>();
  d->kind = Kind::Mesh;
  d->meshRead = ReadXFile(gamePath, &d->mesh, &d->error);
  return d;
}

std::shared_ptr<Decoded> ReadSound(const char* gamePath) {
  auto d = std::make_shared<Decoded>();
  d->kind = Kind::Sound;
  std::vector<uint8_t> bytes;
  int errorNumber = 0;
  switch (ReadWholeGameFile(gamePath, kMaxGameFileBytes, &bytes, &errorNumber)) {
    case FileRead::Ok:
      d->soundRead = DecodeSound(bytes.data(), bytes.size(), &d->sound, &d->error);
      break;
    case FileRead::CannotOpen:
      d->error = "the file cannot be opened";
      break;
    case FileRead::TooLarge:
      d->error = "the file is larger than " + std::to_string(kMaxGameFileBytes >> 20) + " MiB";
      break;
    case FileRead::CannotRead:
      d->error = SoundReadFailure(errorNumber);
      break;
    case FileRead::NotRegular:
      d->error = "not a regular file, not read";
      break;
  }
  return d;
}

// Takes bytes from a shared count while it stays within most; gives them back when it ends.
class Reservation {
 public:
  Reservation(std::atomic<uint64_t>* held, uint64_t bytes, uint64_t most)
      : held_(held), bytes_(bytes) {
    // fetch_add returns the old count, so adding bytes_ again gives the total with this request.
    // Adding before checking stops two threads from both claiming the same room. With 70 held and
    // a most of 100, a request for 40 makes 110, is taken back, and the null held_ tells the
    // destructor to return nothing.
    if (held_->fetch_add(bytes_) + bytes_ > most) {
      held_->fetch_sub(bytes_);
      held_ = nullptr;
    }
  }
  ~Reservation() {
    if (held_) held_->fetch_sub(bytes_);
  }
  // A copy would give the same bytes back twice.
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  bool taken() const { return held_ != nullptr; }

 private:
  std::atomic<uint64_t>* held_;
  uint64_t bytes_;
};

// What a worker makes of a file, or null when its loader should read it itself. The workers
// together hold at most kMaxAheadFileBytes of file bytes at once.
std::shared_ptr<Decoded> DecodeFile(const std::string& path, std::atomic<uint64_t>* pixelBytes,
                                    uint64_t maxPixelBytes, std::atomic<uint64_t>* fileBytes) {
  struct stat st;
  if (::stat(PlatformPath(path.c_str()).c_str(), &st) != 0) return nullptr;
  // Held until this function returns, so the file's bytes stay counted through the decoding as
  // well as the reading.
  const Reservation file(fileBytes, static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)),
                         kMaxAheadFileBytes);
  if (!file.taken()) return nullptr;
  if (EndsWith(path, ".x")) {
    if (st.st_size > kMostAheadMeshBytes) return nullptr;
    return ReadMesh(path.c_str());
  }
  if (EndsWith(path, ".wav")) return ReadSound(path.c_str());
  // No more pixels decoded ahead than all textures may take together.
  std::shared_ptr<Decoded> d = ReadTexture(path.c_str(), [&](uint64_t take) {
    // Accepted pixels are not given back, even when decoding then fails or a loader takes the
    // image: the limit covers the whole DecodeAhead call.
    if (pixelBytes->fetch_add(take) + take <= maxPixelBytes) return true;
    pixelBytes->fetch_sub(take);
    return false;
  });
  // A skipped texture becomes null so that the loader reads it again and judges it by its own
  // limit.
  return d->skipped ? nullptr : d;
}

// What a worker made of the path, when it was read as the kind the loader wants.
std::shared_ptr<Decoded> TakeDecoded(const char* gamePath, Kind kind) {
  // The map lookup below would build a std::string from this pointer, which must not be null.
  if (!gamePath) return nullptr;
  AheadState& a = Ahead();
  std::shared_future<std::shared_ptr<Decoded>> f;
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    auto it = a.files.find(gamePath);
    if (it == a.files.end()) return nullptr;
    f = it->second;
    // Each result is handed out once, even if its kind turns out wrong; a second load of the same
    // path reads the file.
    a.files.erase(it);
  }
  // Waits outside the lock, for as long as the worker needs to reach and finish this path.
  std::shared_ptr<Decoded> d = f.get();
  return d && d->kind == kind ? d : nullptr;
}

}  // namespace

void DecodeAhead(const std::vector<std::string>& gamePaths, uint64_t maxPixelBytes) {
  // Joins the workers of an earlier call and drops its results, so the map starts empty and the
  // check below only catches paths listed twice.
  FinishDecodingAhead();
  AheadState& a = Ahead();
  // Shared with the workers, which run on after this call returns. The list is complete before the
  // first thread starts and does not change size afterwards, so references into it stay valid.
  auto tasks = std::make_shared<
      std::vector<std::pair<std::string, std::promise<std::shared_ptr<Decoded>>>>>();
  {
    std::lock_guard<std::mutex> lock(a.mutex);
    for (const std::string& path : gamePaths) {
      if (a.files.count(path)) continue;
      tasks->emplace_back(path, std::promise<std::shared_ptr<Decoded>>());
      a.files[path] = tasks->back().second.get_future().share();
    }
  }
  auto next = std::make_shared<std::atomic<size_t>>(0);
  auto pixelBytes = std::make_shared<std::atomic<uint64_t>>(0);
  auto fileBytes = std::make_shared<std::atomic<uint64_t>>(0);
  // Half the hardware threads, from 1 to 3: 4 give 2, 16 give 3, and an unknown count, reported as
  // 0, gives 1.
  const unsigned count = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 3u);
  for (unsigned i = 0; i < count; ++i) {
    a.workers.emplace_back([tasks, next, pixelBytes, maxPixelBytes, fileBytes] {
      // Each index goes to exactly one worker; a worker ends when it draws one past the list.
      for (size_t k; (k = next->fetch_add(1)) < tasks->size();) {
        auto& [path, promise] = (*tasks)[k];
        std::shared_ptr<Decoded> d;
        try {
          d = DecodeFile(path, pixelBytes.get(), maxPixelBytes, fileBytes.get());
        } catch (...) {
          d = nullptr;  // out of memory: the loader reads the file itself
        }
        // Reached after an exception too, so a loader waiting on this path always gets an answer.
        // An exception leaving the thread function would end the program.
        promise.set_value(std::move(d));
      }
    });
  }
}

void FinishDecodingAhead() {
  AheadState& a = Ahead();
  // Nothing cancels the queue, so this waits until every listed path is handled. Joining must come
  // before clear, since destroying a joinable std::thread terminates the program.
  for (std::thread& t : a.workers) t.join();
  a.workers.clear();
  std::lock_guard<std::mutex> lock(a.mutex);
  a.files.clear();
}

std::unique_ptr<Texture> LoadTextureFile(GraphicsDevice& device, const char* gamePath,
                                         uint64_t maxPixelBytes) {
  const char* name = gamePath ? gamePath : "(null)";
  std::shared_ptr<Decoded> d = TakeDecoded(gamePath, Kind::Texture);
  if (!d) d = ReadTexture(gamePath, [&](uint64_t take) { return take <= maxPixelBytes; });
  // Checked here even for a texture decoded ahead, which was only measured against the limit of
  // the DecodeAhead call, not this one.
  const uint64_t pixelBytes = 4 * uint64_t{d->width} * d->height;
  if (!d->read) {
    std::fprintf(stderr, "%s: cannot load texture: %s\n", name, d->error.c_str());
  } else if (d->header && pixelBytes > maxPixelBytes) {
    std::fprintf(stderr,
                 "%s: a %ux%u texture takes %u MiB, more than the %u MiB left for textures; not "
                 "loaded\n",
                 name, d->width, d->height, MiB(pixelBytes, true), MiB(maxPixelBytes, false));
    d->image = Image{};
  } else if (!d->decoded) {
    std::fprintf(stderr, "%s: cannot load texture: %s\n", name, d->error.c_str());
    d->image = Image{};
  }
  // Reached on failure too, with an empty image, so the caller gets whatever the device creates
  // for it rather than an early null.
  return device.CreateTexture(d->image, name);
}

std::unique_ptr<Mesh> LoadMeshFile(GraphicsDevice& device, const char* gamePath,
                                   uint64_t maxDataBytes) {
  std::shared_ptr<Decoded> d = TakeDecoded(gamePath, Kind::Mesh);
  if (!d) d = ReadMesh(gamePath);
  if (!d->meshRead) std::fprintf(stderr, "%s\n", d->error.c_str());  // and the mesh is empty
  MeshData data = std::move(d->mesh);
  // The size is known only after parsing, so an oversized mesh is held in memory briefly before it
  // is dropped.
  if (const uint64_t bytes = MeshDataBytes(data); bytes > maxDataBytes) {
    std::fprintf(stderr,
                 "%s: the mesh takes %u MiB, more than the %u MiB left for meshes; not "
                 "loaded\n",
                 gamePath ? gamePath : "(null)", MiB(bytes, true), MiB(maxDataBytes, false));
    data = MeshData{};
  }
  return device.CreateMesh(std::move(data), gamePath ? gamePath : "");
}

bool ReadSoundFile(const char* gamePath, WavSound* out, std::string* why) {
  std::shared_ptr<Decoded> d = TakeDecoded(gamePath, Kind::Sound);
  if (!d) d = ReadSound(gamePath);
  *out = std::move(d->sound);
  // *out has already been replaced by now, also on failure; why may be null.
  if (!d->soundRead && why) *why = d->error;
  return d->soundRead;
}
