// cinder-bench: the game's frames measured against the machine's floor, printed as ratios.
//
//   cinder-bench [--short] [--plot-data FILE]
//
// The yardstick is two reference loops, each on a headless OpenGL device of its own, presented
// through the same path as the game's frames:
// - the floor probe: the clear, then one full-screen quad of the floor texture, trilinear, with a
//   minimal shader: the pixels a frame of the game cannot do without;
// - the empty loop: the two clears and the present alone.
// Each measurement runs in short rounds that alternate with the references (a round of the
// reference, a round of the measured subject, over and over), and each ratio is taken within a
// round: a change in the machine's load lands on both sides. The output gives the median ratio
// and its spread (lowest to highest round).
//
// Measured: the frame rate of each scene against the floor probe's and the empty loop's; the
// fragments of a frame (occlusion queries) in screens of 1024 x 768, so that overdraw shows; the
// draw calls; the game's own work (logic, sorting, building and handing over the geometry, on a
// device that draws nothing) in microseconds per frame and against the probe's frame; the same
// against shots in flight from 0 to 10,000; start-up to the first presented frame and peak
// memory of the game against the empty loop's (each in a process of its own).
//
// Adding a measurement: a scene is one entry of Scenes() (how the player's inputs bring the game
// there); a ratio of two scenes is one entry of Comparisons().
//
// --short runs every measurement briefly (the test suite does, to keep them working).
// --plot-data FILE writes the shots sweep as tab-separated columns for scripts/plot_bench.sh.
#include <epoxy/gl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "model/weapon.h"
#include "null_device.h"
#include "platform/assets.h"
#include "platform/decode/png.h"
#include "platform/desktop/desktop.h"
#include "platform/keys.h"
#include "screens/workshop.h"
#include "state/content.h"
#include "state/game_state.h"
#include "state/settings.h"
#include "support/game_buttons.h"
#include "support/scripted_game.h"
#include "ui/button.h"

extern char** environ;

// Every allocation of this program is counted, so that a measurement can tell how many its frames
// make. Not under AddressSanitizer: its runtime replaces every form of new and delete, and the
// forms not replaced here (the driver's aligned and nothrow ones) would then be freed by ours.
namespace {
std::atomic<uint64_t> allocations{0};
}
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
// Out of line, so that the compiler does not pair the free with the new it inlined.
__attribute__((noinline)) void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept {
  std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
#endif

namespace {

constexpr int kWidth = 1024, kHeight = 768;  // the window of the test settings
constexpr double kScreen = static_cast<double>(kWidth) * kHeight;

struct Options {
  bool brief = false;
  bool window = false;  // every device on a shown window of the display (X11), as a player's
  std::string plotData;
  int rounds() const { return brief ? 2 : 10; }
  int gpuFrames() const { return brief ? 2 : 20; }   // a round on the OpenGL device
  int cpuFrames() const { return brief ? 5 : 400; }  // a round on the device that draws nothing
  // A round of a slow subject stops early once it has taken this long.
  double roundSeconds() const { return brief ? 0.05 : 0.5; }
};

// The machine's load averages (1, 5, 15 minutes), as uptime shows them.
std::string LoadAverage() {
  std::string text = "unknown";
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    double a = 0, b = 0, c = 0;
    if (std::fscanf(f, "%lf %lf %lf", &a, &b, &c) == 3) {
      char line[64];
      std::snprintf(line, sizeof line, "%.2f, %.2f, %.2f", a, b, c);
      text = line;
    }
    std::fclose(f);
  }
  return text;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Whether this process draws on shown X11 windows instead of headless ones (--window).
bool onWindow = false;

// Where a device's window goes on the screen. The windows of one run lie side by side, so that
// none hides another: the server copies each frame into the window only where it is visible.
enum class Place { Game, Probe, Empty };

std::unique_ptr<GraphicsDevice> MakeDevice(int width, int height, Place place = Place::Game) {
  if (!onWindow) return CreateHeadlessDevice(width, height, false);
  const int x = place == Place::Empty ? width : 0, y = place == Place::Game ? height : 0;
  return CreateShownWindowDevice(width, height, x, y);
}

// The settings the game ships with, as far as the frames go: the tests' window with the test
// range on.
const std::string& ShippedSettings() {
  static const std::string settings = [] {
    std::string s = kTestSettings;
    const size_t at = s.find("[settings]\n");
    if (at != std::string::npos) s.insert(at + 11, "range=1\n");
    return s;
  }();
  return settings;
}

// --- the game, brought to a scene by the player's inputs ---

class SceneGame;

struct Scene {
  const char* key;
  const char* title;
  // Brings the started game to the scene; false when it did not get there.
  std::function<bool(SceneGame&, bool brief)> setUp;
  int frameMs = 16;
};

class SceneGame {
 public:
  SceneGame(bool gpu, const Scene& scene, bool brief)
      : game_(ShippedSettings(), true, Factory(gpu)), frameMs_(scene.frameMs) {
    // What an earlier game of this process left in flight.
    Shots.shots.clear();
    ResetGameRandom();
    if (!game_.Start() || !device_) return;
    Pass(16);  // the firing set-up
    ok_ = scene.setUp(*this, brief) && ok_;
    for (int i = 0; i < 10; ++i) Pass(frameMs_);
  }

  // count shots (half spark beams, half flame billboards) spread evenly over their lives and
  // frozen there: the frames that follow take no time, so nothing moves, grows or expires.
  void AddShots(int count, bool flamesOnly = false) {
    const Matrix muzzle = MuzzleMatrix(static_cast<int8_t>(playerWeapon.channelEmitters[0][0]), 0);
    const size_t first = Shots.shots.size();
    for (int i = 0; i < count; ++i) SpawnShot(i % 2 && !flamesOnly ? 0 : 3, muzzle);
    const int perType = flamesOnly ? 1 : 2;
    for (size_t i = first; i < Shots.shots.size(); ++i) {
      const float life =
          static_cast<float>((i - first) / perType + 1) / static_cast<float>(count / perType + 1);
      Shots.shots[i].travelled = life * shotTypes[static_cast<size_t>(Shots.shots[i].type)].range;
    }
    frameMs_ = 0;
    Pass(frameMs_);
  }

  bool ok() const { return ok_; }
  void Frame() { Pass(frameMs_); }
  GraphicsDevice* device() const { return device_; }
  ScriptedPlatform& platform() { return game_.platform; }
  void Pass(int ms) { ok_ = game_.Pass(ms) && ok_; }

 private:
  ScriptedPlatform::DeviceFactory Factory(bool gpu) {
    return [this, gpu](const DeviceParams& params) -> std::unique_ptr<GraphicsDevice> {
      std::unique_ptr<GraphicsDevice> d;
      if (gpu)
        d = MakeDevice(params.backBufferWidth, params.backBufferHeight);
      else
        d = std::make_unique<NullDevice>(params);
      device_ = d.get();
      return d;
    };
  }

  GraphicsDevice* device_ = nullptr;
  ScriptedGame game_;
  int frameMs_;
  bool ok_ = true;
};

void ClickAt(SceneGame& g, int x, int y) {
  g.platform().SetCursor(x, y);
  g.platform().SetKeyHeld(key::kLeftMouse, true);
  g.Pass(16);
  g.platform().SetKeyHeld(key::kLeftMouse, false);
}

void TypeCommand(SceneGame& g, const char* line) {
  g.platform().PressKey(key::kBackslash, '\\');
  g.platform().ReleaseKey(key::kBackslash);
  g.platform().TypeText(line);
}

const std::vector<Scene>& Scenes() {
  static const std::vector<Scene> scenes = {
      {"firing_start", "firing at start", [](SceneGame&, bool) { return true; }},
      {"firing_all_channels", "firing, all three channels held",
       [](SceneGame& g, bool brief) {
         // Frames of 4 ms: each barrel fires about eight shots a second, so about ten shots are
         // in flight once it has settled; the heavy fire of many barrels is the flames scenes'.
         for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
           g.platform().SetKeyHeld(vk, true);
         for (int i = 0; i < (brief ? 40 : 400); ++i) g.Pass(4);
         return true;
       },
       4},
      {"workshop_body01", "workshop, body 01 selected",
       [](SceneGame& g, bool) {
         TypeCommand(g, "phase 0\r");
         g.Pass(16);
         g.Pass(16);
         Workshop.workshopSelection = 1;  // what a click on body 01 sets
         g.Pass(16);
         return playerWeapon.selectedPart == 1;
       }},
      {"inventory_page", "inventory page",
       [](SceneGame& g, bool) {
         g.platform().SetKeyHeld('E', true);
         g.Pass(16);
         g.platform().SetKeyHeld('E', false);
         ClickAt(g,
                 static_cast<int>(GameButton("inventoryTabButton").x +
                                  GameButton("inventoryTabButton").width / 2),
                 static_cast<int>(GameButton("inventoryTabButton").y -
                                  GameButton("inventoryTabButton").height / 2));
         return GameState.menuOpen && GameState.menuPage == PageInventory;
       }},
      // Heavy fire counted in shots: flames from the weapon's muzzle with the game's spread,
      // spread evenly over their lives and held there (frames of 0 ms), as a weapon of many
      // flamethrowers keeps them in flight.
      {"flames_150", "150 flames in flight",
       [](SceneGame& g, bool) {
         g.AddShots(150, true);
         return Shots.shots.size() == 150;
       },
       0},
      {"flames_1000", "1,000 flames in flight",
       [](SceneGame& g, bool) {
         g.AddShots(1000, true);
         return Shots.shots.size() == 1000;
       },
       0},
  };
  return scenes;
}

// A ratio of two scenes' frame rates, both measured in the same rounds.
struct Comparison {
  const char* title;
  const char* scene;     // key of the scene measured
  const char* baseline;  // key of the scene it is set against
};

const std::vector<Comparison>& Comparisons() {
  static const std::vector<Comparison> comparisons = {};
  return comparisons;
}

// --- the reference loops ---

void EmptyFrame(GraphicsDevice& d) {
  d.BeginScene();
  d.ClearColour(kSkyColour);
  d.ClearDepth(1.0f);
  d.EndScene();
  d.Present();
}

// The share of an RGBA picture's pixels that are not the sky's clear colour.
double NotSkyShare(const std::vector<uint8_t>& rgba) {
  const int sky[3] = {(kSkyColour >> 16) & 0xFF, (kSkyColour >> 8) & 0xFF, kSkyColour & 0xFF};
  size_t covered = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    bool isSky = true;
    for (int c = 0; c < 3; ++c) isSky = isSky && std::abs(rgba[i + c] - sky[c]) <= 2;
    covered += !isSky;
  }
  return rgba.size() < 4 ? 0 : static_cast<double>(covered) / static_cast<double>(rgba.size() / 4);
}

// The share of the screen the ground and what stands on it cover in the game's first frame
// (firing at start, the pixels that are not the sky's clear colour), read back from a headless
// device: the floor probe covers as much.
double FloorShare() {
  Shots.shots.clear();
  ResetGameRandom();
  GraphicsDevice* device = nullptr;
  ScriptedGame game(ShippedSettings(), true, [&](const DeviceParams& p) {
    auto d = CreateHeadlessDevice(p.backBufferWidth, p.backBufferHeight, true);
    device = d.get();
    return d;
  });
  if (!game.Start() || !device || !game.Passes(3)) return 1;
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!device->ReadFrame(&rgba, &w, &h) || w <= 0 || h <= 0) return 1;
  game.Stop();
  return NotSkyShare(rgba);
}

// The floor texture over the bottom of the screen, as much of it as the game's ground covers
// (share), at two texels a pixel (so that the trilinear filter reads two levels), drawn by a
// program that does nothing else, between the device's clears and its present. The device is
// this probe's alone; its own drawing states are never used.
class FloorProbe {
 public:
  bool Init(double share) {
    share_ = static_cast<float>(std::clamp(share, 0.0, 1.0));
    device_ = MakeDevice(kWidth, kHeight, Place::Probe);
    if (!device_) return false;
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    const std::string path =
        (GeneratedGameFolder() / "Materials" / "Textures" / "gr01.png").string();
    if (!ReadPng(path.c_str(), &rgba, &w, &h, &error)) {
      std::fprintf(stderr, "cinder-bench: floor probe: %s\n", error.c_str());
      return false;
    }
    device_->BeginScene();  // makes the device's context current
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
    program_ = Program();
    topAt_ = glGetUniformLocation(program_, "uTop");
    glGenVertexArrays(1, &vao_);
    device_->EndScene();
    device_->Present();
    return program_ != 0;
  }
  ~FloorProbe() {
    if (!device_) return;
    device_->BeginScene();
    glDeleteTextures(1, &texture_);
    glDeleteSamplers(1, &sampler_);
    glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    device_->EndScene();
  }
  void Frame() {
    GraphicsDevice& d = *device_;
    d.BeginScene();
    d.ClearColour(kSkyColour);
    d.ClearDepth(1.0f);
    GLint program = 0, vao = 0, texture = 0, sampler = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    glUseProgram(program_);
    glUniform1f(topAt_, -1.0f + 2.0f * share_);
    glBindVertexArray(vao_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindSampler(0, sampler_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glUseProgram(static_cast<GLuint>(program));
    glBindVertexArray(static_cast<GLuint>(vao));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindSampler(0, static_cast<GLuint>(sampler));
    d.EndScene();
    d.Present();
  }
  GraphicsDevice* device() const { return device_.get(); }

 private:
  static GLuint Program() {
    const char* vs = R"(#version 330 core
const vec2 corner[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1),
                               vec2(-1, 1));
uniform float uTop;
out vec2 vUv;
void main() {
  vec2 p = corner[gl_VertexID];
  p.y = p.y < 0.0 ? -1.0 : uTop;
  vUv = (p * 0.5 + 0.5) * vec2(8.0, 6.0);
  gl_Position = vec4(p, 0.0, 1.0);
})";
    const char* fs = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColour;
void main() { fragColour = texture(uTexture, vUv); })";
    GLuint p = glCreateProgram();
    for (auto [type, source] :
         {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
      GLuint s = glCreateShader(type);
      glShaderSource(s, 1, &source, nullptr);
      glCompileShader(s);
      glAttachShader(p, s);
      glDeleteShader(s);
    }
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      std::fprintf(stderr, "cinder-bench: the floor probe's program does not build\n");
      glDeleteProgram(p);
      return 0;
    }
    return p;
  }

  std::unique_ptr<GraphicsDevice> device_;
  GLuint texture_ = 0, sampler_ = 0, program_ = 0, vao_ = 0;
  GLint topAt_ = -1;
  float share_ = 1;
};

// --- rounds ---

// Seconds a frame over one round: frames of it, then a wait until the device has drawn them. A
// slow subject stops after the round's time. The wait before the clock starts keeps an earlier
// subject's queued work out of this one.
double TimeRound(const std::function<void()>& frame, GraphicsDevice* device, int frames,
                 double limit) {
  if (device) device->WaitForFrames();
  const auto start = std::chrono::steady_clock::now();
  int done = 0;
  while (done < frames) {
    frame();
    ++done;
    if (done < frames && Seconds(start) > limit) break;
  }
  if (device) device->WaitForFrames();
  return Seconds(start) / done;
}

struct Spread {
  double median = 0, low = 0, high = 0;
  bool valid() const { return median > 0; }
};

Spread SpreadOf(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.low = v.front();
  s.high = v.back();
  return s;
}

std::string Show(const Spread& s, const char* format = "%.3f") {
  if (!s.valid()) return "-";
  char a[32], b[32], c[32];
  std::snprintf(a, sizeof a, format, s.median);
  std::snprintf(b, sizeof b, format, s.low);
  std::snprintf(c, sizeof c, format, s.high);
  return std::string(a) + " (" + b + "–" + c + ")";
}

// The two references, alive for the whole run.
struct Yardstick {
  FloorProbe probe;
  std::unique_ptr<GraphicsDevice> empty;
  double floorShare = 1;
  bool Init() {
    floorShare = FloorShare();
    empty = MakeDevice(kWidth, kHeight, Place::Empty);
    if (!empty || !probe.Init(floorShare)) return false;
    for (int i = 0; i < 5; ++i) {
      probe.Frame();
      EmptyFrame(*empty);
    }
    return true;
  }
  double ProbeRound(const Options& o) {
    return TimeRound([this] { probe.Frame(); }, probe.device(), o.gpuFrames(), o.roundSeconds());
  }
  double EmptyRound(const Options& o) {
    return TimeRound([this] { EmptyFrame(*empty); }, empty.get(), o.gpuFrames(), o.roundSeconds());
  }
};

// What one subject measured, each entry one round.
struct Rounds {
  std::vector<double> perProbe;  // subject's frame rate / probe's, or its frame / probe's frame
  std::vector<double> perEmpty;  // subject's frame rate / empty loop's
  std::vector<double> seconds;   // the subject's own frame
};

// Rounds of probe, subject, empty loop. gpuRates: ratios of frame rates (probe frame / subject
// frame); otherwise the subject's cost as a share of the probe's frame.
Rounds Alternate(Yardstick& y, const Options& o, const std::function<void()>& frame,
                 GraphicsDevice* device, int frames, bool gpuRates) {
  Rounds r;
  for (int i = 0; i < o.rounds(); ++i) {
    const double probe = y.ProbeRound(o);
    const double subject = TimeRound(frame, device, frames, o.roundSeconds());
    const double empty = y.EmptyRound(o);
    r.perProbe.push_back(gpuRates ? probe / subject : subject / probe);
    r.perEmpty.push_back(gpuRates ? empty / subject : subject / empty);
    r.seconds.push_back(subject);
  }
  return r;
}

// What the game's window shows once the device's frames are drawn: the share of its pixels that
// are not the sky's clear colour, as the X server holds them (ImageMagick's import), so that a
// frame timed is a frame shown. -1 when it cannot be read.
double ShownShare(GraphicsDevice* device) {
  device->WaitForFrames();
  const std::string file = "/tmp/cinder-bench-shown-" + std::to_string(getpid()) + ".png";
  char crop[64];
  std::snprintf(crop, sizeof crop, "%dx%d+0+%d", kWidth, kHeight, kHeight);
  std::vector<std::string> args = {"import", "-window", "root", "-crop", crop, "+repage", file};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 1;
  if (posix_spawnp(&pid, "import", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  waitpid(pid, &status, 0);
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  std::string error;
  const bool read = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                    ReadPng(file.c_str(), &rgba, &w, &h, &error) && w > 0 && h > 0;
  std::remove(file.c_str());
  if (!read) return -1;
  return NotSkyShare(rgba);
}

// Fragments of one frame of the subject, in screens.
double FragmentScreens(GraphicsDevice* device, const std::function<void()>& frame) {
  device->CountFragments(true);
  frame();
  const int64_t n = device->FragmentsLastFrame();
  device->CountFragments(false);
  return n < 0 ? -1 : static_cast<double>(n) / kScreen;
}

// --- start-up and memory, each in a process of its own ---

// The process's own peak resident memory (VmHWM). The child's rusage would not do: a spawned
// child starts on its parent's memory, whose high-water mark it keeps across exec.
long PeakResidentKiB() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  std::fclose(f);
  return kib;
}

// The child's part: prints "startup" once its first frame is presented and drawn (the parent
// times it from the launch), then runs on for a while so that its peak memory is that of a
// session. "game": the game on the scripted platform; "probe=SHARE": the floor probe's frames
// (the same driver paths as the game's, nothing of the game).
int RunChild(const std::string& what, bool brief) {
  const auto started = [] {
    std::printf("startup\n");
    std::fflush(stdout);
  };
  if (what.rfind("probe=", 0) == 0) {
    FloorProbe probe;
    if (!probe.Init(std::atof(what.c_str() + 6))) return 1;
    probe.Frame();
    probe.device()->WaitForFrames();
    started();
    for (int i = 0; i < (brief ? 10 : 600); ++i) probe.Frame();
    probe.device()->WaitForFrames();
    std::printf("peak %ld\n", PeakResidentKiB());
    return 0;
  }
  if (what != "game") return 2;
  Shots.shots.clear();
  GraphicsDevice* device = nullptr;
  ScriptedGame game(ShippedSettings(), true, [&](const DeviceParams& p) {
    auto d = MakeDevice(p.backBufferWidth, p.backBufferHeight);
    device = d.get();
    return d;
  });
  const bool presented = game.Start() && game.Pass(16) && game.Pass(16);  // set-up, first frame
  if (!presented || !device) return 1;
  device->WaitForFrames();
  started();
  // A session: all three channels, the inventory page, the workshop.
  const int n = brief ? 5 : 60;
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(vk, true);
  game.Passes(2 * n, 4);
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(vk, false);
  game.platform.SetKeyHeld('E', true);
  game.Pass(16);
  game.platform.SetKeyHeld('E', false);
  game.platform.SetCursor(static_cast<int>(GameButton("inventoryTabButton").x + 20),
                          static_cast<int>(GameButton("inventoryTabButton").y - 20));
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  game.Pass(16);
  game.platform.SetKeyHeld(key::kLeftMouse, false);
  game.Passes(n);
  game.platform.PressKey(key::kBackslash, '\\');
  game.platform.ReleaseKey(key::kBackslash);
  game.platform.TypeText("phase 0\r");
  Workshop.workshopSelection = 1;
  game.Passes(n);
  game.Stop();
  std::printf("peak %ld\n", PeakResidentKiB());
  return 0;
}

struct ChildResult {
  bool ok = false;
  double startup = 0;  // seconds from the launch to the "startup" line
  long peakKiB = 0;
};

std::string SelfFolder() {
  std::string self(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (n <= 0) return ".";
  self.resize(static_cast<size_t>(n));
  const size_t slash = self.rfind('/');
  return slash == std::string::npos ? "." : self.substr(0, slash);
}

// Runs program with args (argv[0] first), its output read through a pipe: the start-up is timed
// from just before the launch to the moment its "startup" line arrives.
ChildResult SpawnChild(const std::string& program, std::vector<std::string> args) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto launch = std::chrono::steady_clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
    out.append(buffer, static_cast<size_t>(got));
    if (result.startup == 0 && out.find("startup\n") != std::string::npos)
      result.startup = Seconds(launch);
  }
  close(fds[0]);
  if (spawned != 0) return result;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return result;
  const size_t peak = out.find("peak ");
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && result.startup > 0 &&
              peak != std::string::npos;
  if (!result.ok) return result;
  result.peakKiB = std::atol(out.c_str() + peak + 5);
  return result;
}

// --- the run ---

// The half-resolution layer's effect on one frame: the frame as the game draws it against the
// same frame with every shot at full resolution, in alternating rounds.
struct LayerEffect {
  bool used = false;         // the game asked for the layer
  double shotScreens = 0;    // the shots' areas on screen as the game adds them up
  double fullScreens = -1;   // fragments at full resolution
  std::vector<double> gain;  // frame rate / frame rate at full resolution
};

struct SceneResult {
  Rounds gpu, cpu;
  double screens = -1;
  int draws = 0;
  size_t shots = 0;
  double shown = -1;  // on a window: the share of it not sky after the rounds
  LayerEffect layer;
  std::vector<double>
      choice;  // frame rate with the drawable triangles chosen / without, a round each
};

struct SweepPoint {
  int shots = 0;
  Rounds gpu, cpu;
  double screens = -1;
  LayerEffect layer;
};

// --- the test range: the same frames with the range off and on ---

// A scene of the test range: the player has walked a step towards the targets (so the weapon faces
// them), then the scene puts 1,000 shots in flight, held where they are (their types' speed 0),
// so that rounds with the range off and on see the same frames, on the device that draws nothing.
struct RangeCase {
  const char* title;
  std::function<void(ScriptedGame&)> setUp;
};

// Held fire: the left and right buttons held for 4 s give the mix of shots in flight (counted
// after each frame once it has settled: about one spark to five flames). 1,000 shots in that mix
// leave the same muzzles with the game's own spread, each channel's spread evenly over their
// lives, and are held at those points of their flight down the range; the middle button is held,
// so the laser's beam is fired, tested and gone in every frame, as it is in play.
void HeldFireDownTheRange(ScriptedGame& g) {
  double inFlight[kRangeChannels] = {};
  g.platform.SetKeyHeld(key::kLeftMouse, true);
  g.platform.SetKeyHeld(key::kRightMouse, true);
  for (int frame = 0; frame < 250; ++frame) {
    g.Pass(16);
    if (frame < 60) continue;
    for (const Shot& shot : Shots.shots)
      if (shot.channel >= 0 && shot.channel < kRangeChannels) inFlight[shot.channel] += 1;
  }
  g.platform.SetKeyHeld(key::kLeftMouse, false);
  g.platform.SetKeyHeld(key::kRightMouse, false);
  g.Pass(16);
  Shots.shots.clear();
  const double total = inFlight[0] + inFlight[1] + inFlight[2];
  int last = -1, placed = 0;
  for (int c = 0; c < kRangeChannels; ++c)
    if (inFlight[c] > 0) last = c;
  for (int c = 0; c <= last; ++c) {
    if (!(inFlight[c] > 0) || playerWeapon.channelEmitters[c].empty()) continue;
    const int count =
        c == last ? 1000 - placed : static_cast<int>(std::lround(1000.0 * inFlight[c] / total));
    const int32_t type = playerWeapon.channelType[c];
    const Matrix muzzle = MuzzleMatrix(static_cast<int8_t>(playerWeapon.channelEmitters[c][0]),
                                       static_cast<uint8_t>(c));
    ShotType& t = shotTypes.at(static_cast<size_t>(type));
    for (int i = 0; i < count; ++i) {
      SpawnShot(type, muzzle, static_cast<int8_t>(c));
      Shots.shots.back().travelled =
          t.range * static_cast<float>(i + 1) / static_cast<float>(count + 1);
    }
    t.speed = 0;
    placed += count;
  }
  g.platform.SetKeyHeld(key::kMiddleMouse, true);
}

// The worst case: 1,000 shots among the stands, sparks and flames, aimed past the plates' rims, so
// that most of them come close enough to a plate to need more than its box every frame, and none
// is stopped by one.
void NearMissesAtTheRims(ScriptedGame&) {
  for (ShotType& t : shotTypes) {
    t.range = FLT_MAX;
    t.speed = 0;
    t.accuracy = 1;  // no spread: the sparks pass exactly where aimed
  }
  const Matrix muzzle = MuzzleMatrix(static_cast<int8_t>(playerWeapon.channelEmitters[0][0]), 0);
  const Vec3 from{muzzle.m[3][0], muzzle.m[3][1], muzzle.m[3][2]};
  for (int i = 0; i < 1000; ++i) {
    const int k = i % kRangeTargets;
    const Matrix& stand = RangeState.rangeTargets[k].world;
    // 1.6 to 2.6 beside the plate's centre (its radius is 1.25), on alternate sides: past its
    // rim even where the line meets the plate at a slant.
    const float side = (i / kRangeTargets) % 2 ? 1.0f : -1.0f;
    const float past = side * (1.6f + static_cast<float>(i % 11) * 0.1f);
    const Vec3 aim{stand.m[3][0] + past, 2.4f, stand.m[3][2]};
    const float dx = aim.x - from.x, dz = aim.z - from.z;
    const Matrix launch = MatrixScaling(0.15f, 0.15f, 0.15f) * MatrixRotationX(1.5707964f) *
                          MatrixRotationY(std::atan2(dx, dz)) *
                          MatrixTranslation(from.x, aim.y, from.z);
    SpawnShot(i % 4 == 3 ? 3 : 0, launch, 0);
    // Spread along the way to the stand (in the shot's units, 1 / 0.15 of the world's).
    const float distance = std::sqrt(dx * dx + dz * dz) / 0.15f;
    Shots.shots.back().travelled =
        i % 4 == 3 ? static_cast<float>(i % 97) : distance * static_cast<float>(i % 89) / 89.0f;
  }
}

const std::vector<RangeCase>& RangeCases() {
  static const std::vector<RangeCase> cases = {
      {"held fire down the range", HeldFireDownTheRange},
      {"near misses at the plates' rims (the worst case)", NearMissesAtTheRims},
  };
  return cases;
}

class RangeScene {
 public:
  explicit RangeScene(const RangeCase& c)
      : game_(kTestSettings, true, [this](const DeviceParams& params) {
          auto d = std::make_unique<NullDevice>(params);
          device_ = d.get();
          return d;
        }) {
    Shots.shots.clear();
    ResetGameRandom();
    if (!game_.Start() || !device_) return;
    game_.Pass(16);  // the firing set-up
    game_.platform.SetKeyHeld('W', true);
    for (int i = 0; i < 30; ++i) game_.Pass(16);
    game_.platform.SetKeyHeld('W', false);
    c.setUp(game_);
    // One frame with the range on: a shot that a plate stops is gone before the rounds start.
    rangeEnabled = true;
    game_.Pass(4);
    rangeEnabled = false;
    game_.Pass(4);
    inFlight_ = Shots.shots.size();
    ok_ = inFlight_ == 1000;
  }
  // Every frame sees the same shots in flight at its end.
  bool ok() const { return ok_ && Shots.shots.size() == inFlight_; }
  size_t inFlight() const { return inFlight_; }
  void Frame() { ok_ = game_.Pass(4) && ok_; }

 private:
  NullDevice* device_ = nullptr;
  ScriptedGame game_;
  size_t inFlight_ = 0;
  bool ok_ = false;
};

// The console open on the firing scene, its line full (4096 bytes, typed) or empty.
const Scene& ConsoleScene() {
  static const Scene scene{"console", "console open", [](SceneGame& g, bool) {
                             // The console's key types its backslash: a Backspace takes it out.
                             TypeCommand(g, "\b");
                             g.Pass(16);
                             return GameState.consoleOpen && Console.consoleLine.empty();
                           }};
  return scene;
}

// What one range scene measured, each entry one round.
struct RangeResult {
  size_t shots = 0;
  std::vector<double> ratio, offSeconds, onSeconds;
  double offAllocations = 0, onAllocations = 0;  // per frame, the most in a round
};

class Bench {
 public:
  explicit Bench(Options o) : o_(std::move(o)) {}

  int Run() {
    if (!yard_.Init()) {
      std::fprintf(stderr, "cinder-bench: no headless OpenGL device for the references\n");
      return 1;
    }
    PrintHeading();
    for (const Scene& s : Scenes()) results_.push_back(MeasureScene(s));
    PrintScenes();
    if (o_.window) {  // what differs on a window: the frames, start-up and memory
      MeasureChildren();
      PrintChildren();
      return complete_ ? 0 : 1;
    }
    for (int n : SweepShots()) sweep_.push_back(MeasureSweep(n));
    PrintSweep();
    WritePlotData();
    for (const RangeCase& c : RangeCases()) range_.push_back(MeasureRange(c));
    PrintRange();
    MeasureConsole();
    PrintConsole();
    MeasureChildren();
    PrintChildren();
    return complete_ ? 0 : 1;
  }

 private:
  std::vector<int> SweepShots() const {
    if (o_.brief) return {0, 100};
    return {0, 100, 300, 1000, 3000, 10000};
  }

  SceneResult MeasureScene(const Scene& s) {
    SceneResult r;
    {
      SceneGame game(true, s, o_.brief);
      if (!Usable(game, s.key)) return r;
      r.gpu = Alternate(
          yard_, o_, [&] { game.Frame(); }, game.device(), o_.gpuFrames(), true);
      if (o_.window) r.shown = ShownShare(game.device());
      r.screens = FragmentScreens(game.device(), [&] { game.Frame(); });
      r.draws = game.device()->DrawCallsLastFrame();
      r.shots = Shots.shots.size();
      r.layer = MeasureLayer(game);
      if (!o_.window) r.choice = MeasureChoice(game);
      complete_ = complete_ && game.ok();
    }
    if (o_.window) return r;
    SceneGame game(false, s, o_.brief);
    if (!Usable(game, s.key)) return r;
    r.cpu = Alternate(
        yard_, o_, [&] { game.Frame(); }, nullptr, o_.cpuFrames(), false);
    return r;
  }

  SweepPoint MeasureSweep(int n) {
    SweepPoint p;
    p.shots = n;
    const Scene& start = Scenes().front();
    {
      SceneGame game(true, start, o_.brief);
      if (!Usable(game, "shots")) return p;
      game.AddShots(n);
      p.gpu = Alternate(
          yard_, o_, [&] { game.Frame(); }, game.device(), o_.gpuFrames(), true);
      p.screens = FragmentScreens(game.device(), [&] { game.Frame(); });
      p.layer = MeasureLayer(game);
    }
    SceneGame game(false, start, o_.brief);
    if (!Usable(game, "shots")) return p;
    game.AddShots(n);
    p.cpu = Alternate(
        yard_, o_, [&] { game.Frame(); }, nullptr, o_.cpuFrames(), false);
    return p;
  }

  // The device's choice of the mesh triangles it hands the rasteriser, off against on in
  // alternating rounds of the same frames (the same pixels either way).
  std::vector<double> MeasureChoice(SceneGame& game) {
    std::vector<double> ratio;
    GraphicsDevice* d = game.device();
    auto round = [&](bool choose) {
      ChooseDrawableTriangles(*d, choose);
      return TimeRound([&] { game.Frame(); }, d, o_.gpuFrames(), o_.roundSeconds());
    };
    for (int i = 0; i < o_.rounds(); ++i) {
      const double off = round(false);
      ratio.push_back(off / round(true));
    }
    ChooseDrawableTriangles(*d, true);
    return ratio;
  }

  // Only where the game asks for the layer: elsewhere both sides draw the same.
  LayerEffect MeasureLayer(SceneGame& game) {
    LayerEffect e;
    e.shotScreens = ShotScreensLastFrame();
    e.used = e.shotScreens > halfResolutionShotScreens;
    if (!e.used) return e;
    const float threshold = halfResolutionShotScreens;
    const auto frame = [&] { game.Frame(); };
    for (int i = 0; i < o_.rounds(); ++i) {
      halfResolutionShotScreens = threshold;
      const double layer = TimeRound(frame, game.device(), o_.gpuFrames(), o_.roundSeconds());
      halfResolutionShotScreens = FLT_MAX;
      const double full = TimeRound(frame, game.device(), o_.gpuFrames(), o_.roundSeconds());
      e.gain.push_back(full / layer);
    }
    e.fullScreens = FragmentScreens(game.device(), frame);
    halfResolutionShotScreens = threshold;
    return e;
  }

  static void PrintLayer(const char* what, const LayerEffect& e) {
    if (!e.used) return;
    std::printf("| %s | %.2f | %.2f | %s |\n", what, e.shotScreens, e.fullScreens,
                Show(SpreadOf(e.gain)).c_str());
  }

  // Each range scene with the range off and on in alternating rounds.
  RangeResult MeasureRange(const RangeCase& c) {
    RangeResult r;
    RangeScene scene(c);
    if (!scene.ok()) {
      std::fprintf(stderr, "cinder-bench: the range scene \"%s\" could not be set up\n", c.title);
      complete_ = false;
      return r;
    }
    r.shots = scene.inFlight();
    // Seconds a frame over one round with the range as given, and the most allocations a frame.
    const auto round = [&](bool on, double* allocationsPerFrame) {
      rangeEnabled = on;
      uint64_t frames = 0;
      const uint64_t before = allocations.load();
      const double seconds = TimeRound(
          [&] {
            scene.Frame();
            ++frames;
          },
          nullptr, o_.cpuFrames(), o_.roundSeconds());
      *allocationsPerFrame =
          std::max(*allocationsPerFrame, static_cast<double>(allocations.load() - before) /
                                             std::max<uint64_t>(frames, 1));
      return seconds;
    };
    for (int i = 0; i < o_.rounds(); ++i) {
      const double off = round(false, &r.offAllocations);
      const double on = round(true, &r.onAllocations);
      r.ratio.push_back(on / off);
      r.offSeconds.push_back(off);
      r.onSeconds.push_back(on);
    }
    rangeEnabled = false;
    if (!scene.ok()) {
      std::fprintf(stderr, "cinder-bench: the range scene \"%s\" changed between rounds\n",
                   c.title);
      complete_ = false;
    }
    return r;
  }

  void PrintRange() const {
    if (range_.empty()) return;
    std::printf(
        "\nThe test range: the game's own work with 1,000 shots in flight, range on against range "
        "off in alternating rounds on the device that draws nothing, and the allocations a frame "
        "(the most in a round):\n\n| scene | shots | range on / range off | µs per frame, range "
        "off | range on | allocations per frame, range off | range on |\n"
        "|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < range_.size(); ++i) {
      const RangeResult& r = range_[i];
      char off[32] = "not counted", on[32] = "not counted";
      if (kCountsAllocations) {
        std::snprintf(off, sizeof off, "%.2f", r.offAllocations);
        std::snprintf(on, sizeof on, "%.2f", r.onAllocations);
      }
      std::vector<double> offUs, onUs;
      for (double s : r.offSeconds) offUs.push_back(s * 1e6);
      for (double s : r.onSeconds) onUs.push_back(s * 1e6);
      std::printf("| %s | %zu | %s | %s | %s | %s | %s |\n", RangeCases()[i].title, r.shots,
                  Show(SpreadOf(r.ratio)).c_str(), Show(SpreadOf(offUs), "%.1f").c_str(),
                  Show(SpreadOf(onUs), "%.1f").c_str(), off, on);
    }
    std::fflush(stdout);
  }

  // The same game with the console's line full and empty in alternating rounds (which goes first
  // alternates too), on the OpenGL device and on the one that draws nothing: a full line may cost
  // a frame no more than its few visible characters.
  void MeasureConsole() {
    std::string full;
    while (full.size() < kMaxConsoleLine) full += "give Widget 25 ";
    full.resize(kMaxConsoleLine);
    for (const bool gpu : {true, false}) {
      SceneGame game(gpu, ConsoleScene(), o_.brief);
      if (!Usable(game, "console")) return;
      game.platform().TypeText(full + "and more");  // past the limit: ignored
      game.Pass(16);
      if (Console.consoleLine != full) {
        std::fprintf(stderr, "cinder-bench: the console's line is not the 4096 bytes typed\n");
        complete_ = false;
        return;
      }
      // The game's own work is a few microseconds a frame here: its rounds are longer than the
      // other scenes' so that one preemption does not make a round. Twice the rounds: each is
      // short, and the difference looked for is small.
      GraphicsDevice* device = gpu ? game.device() : nullptr;
      const int frames = gpu ? o_.gpuFrames() : 25 * o_.cpuFrames();
      const auto round = [&](bool withLine) {
        Console.consoleLine = withLine ? full : std::string();
        Console.caretPos = static_cast<int32_t>(Console.consoleLine.size());
        return TimeRound([&] { game.Frame(); }, device, frames, o_.roundSeconds());
      };
      for (int i = 0; i < 2 * o_.rounds(); ++i) {
        const bool fullFirst = i % 2 != 0;
        const double first = round(fullFirst), second = round(!fullFirst);
        (gpu ? consoleFrame_ : consoleWork_).push_back(fullFirst ? first / second : second / first);
      }
      complete_ = complete_ && game.ok() && GameState.consoleOpen;
    }
  }

  void PrintConsole() const {
    if (consoleWork_.empty()) return;
    std::printf(
        "\nThe console open with a full line (4096 bytes) / with an empty line, in alternating "
        "rounds: frame on the OpenGL device %s; the game's own work %s\n",
        Show(SpreadOf(consoleFrame_)).c_str(), Show(SpreadOf(consoleWork_)).c_str());
    std::fflush(stdout);
  }

  bool Usable(const SceneGame& game, const char* what) {
    if (game.device() && game.ok()) return true;
    std::fprintf(stderr, "cinder-bench: %s: the scene could not be set up\n", what);
    complete_ = false;
    return false;
  }

  // Alternating launches of the empty program, the game and the floor probe, each a process of
  // its own: start-up from the launch against the empty program's, peak memory against the
  // probe's.
  void MeasureChildren() {
    bool ok = true;
    const std::string folder = SelfFolder();
    std::vector<std::string> extra;
    if (o_.brief) extra.push_back("--short");
    if (o_.window) extra.push_back("--window");
    const auto child = [&](const std::string& what) {
      std::vector<std::string> args = {"cinder-bench", "--child", what};
      args.insert(args.end(), extra.begin(), extra.end());
      return SpawnChild(folder + "/cinder-bench", args);
    };
    char probe[64];
    std::snprintf(probe, sizeof probe, "probe=%.4f", yard_.floorShare);
    for (int i = 0; i < (o_.brief ? 1 : 7) && ok; ++i) {
      std::vector<std::string> args = {"cinder-bench-empty"};
      args.insert(args.end(), extra.begin(), extra.end());
      const ChildResult empty = SpawnChild(folder + "/cinder-bench-empty", args);
      const ChildResult game = child("game");
      const ChildResult floor = child(probe);
      ok = empty.ok && game.ok && floor.ok && floor.peakKiB > 0;
      if (!ok) break;
      startup_.push_back(game.startup / empty.startup);
      memory_.push_back(static_cast<double>(game.peakKiB) / static_cast<double>(floor.peakKiB));
      probeStartup_.push_back(floor.startup / empty.startup);
    }
    if (!ok) {
      std::fprintf(stderr, "cinder-bench: a start-up process failed\n");
      complete_ = false;
    }
  }

  const SceneResult* Find(const char* key) const {
    for (size_t i = 0; i < Scenes().size(); ++i)
      if (std::strcmp(Scenes()[i].key, key) == 0) return &results_[i];
    return nullptr;
  }

  static std::string Micro(const Rounds& r, double per = 1) {
    std::vector<double> us;
    for (double s : r.seconds) us.push_back(s * 1e6 / per);
    return Show(SpreadOf(us), per > 1 ? "%.3f" : "%.1f");
  }

  // Each table is printed as soon as it is measured.
  void PrintHeading() const {
    std::printf(
        "Cinder Hollow frame benchmarks%s%s: ratios of measurements made side by side in this "
        "run, in %d alternating rounds; each figure is the median round, lowest and highest in "
        "brackets. Load average at the start: %s.\n\n",
        o_.window ? ", on a shown X11 window" : ", headless", o_.brief ? " (short form)" : "",
        o_.rounds(), LoadAverage().c_str());
    std::fflush(stdout);
  }

  void PrintScenes() const {
    std::printf(
        "Frames on the %s OpenGL device at %d x %d, the shipped settings (the test range on), "
        "against the floor probe (clear, the floor texture over the %.0f %% of the screen the "
        "game's ground covers, present) and the empty loop (clears and present), on the same "
        "presentation path:\n\n",
        o_.window ? "X11 window's" : "headless", kWidth, kHeight, 100 * yard_.floorShare);
    std::printf(
        "| scene | frame rate / floor probe's | frame rate / empty loop's | fragments (screens) | "
        "draw calls | shots in flight |%s\n|---|---|---|---|---|---|%s\n",
        o_.window ? " shown: not sky |" : "", o_.window ? "---|" : "");
    for (size_t i = 0; i < Scenes().size(); ++i) {
      const SceneResult& r = results_[i];
      std::printf("| %s | %s | %s | %.2f | %d | %zu |", Scenes()[i].title,
                  Show(SpreadOf(r.gpu.perProbe)).c_str(), Show(SpreadOf(r.gpu.perEmpty)).c_str(),
                  r.screens, r.draws, r.shots);
      if (o_.window && r.shown >= 0) std::printf(" %.0f %% |", 100 * r.shown);
      if (o_.window && r.shown < 0) std::printf(" - |");
      std::printf("\n");
    }
    if (o_.window) {
      PrintSweep();  // the layer's table only: the sweep is headless
      std::printf("\nLoad average at the end: %s\n", LoadAverage().c_str());
      std::fflush(stdout);
      return;
    }
    std::printf(
        "\nThe device's choice of the mesh triangles it hands the rasteriser (those that may "
        "draw a pixel; the frames are the same), frame rate with it / without it, in alternating "
        "rounds:\n\n| scene | with / without |\n|---|---|\n");
    for (size_t i = 0; i < Scenes().size(); ++i)
      std::printf("| %s | %s |\n", Scenes()[i].title, Show(SpreadOf(results_[i].choice)).c_str());
    for (const Comparison& c : Comparisons()) {
      const SceneResult *a = Find(c.scene), *b = Find(c.baseline);
      if (!a || !b) continue;
      // Both were measured against the probe in their own rounds: the ratio of the ratios.
      std::vector<double> ratio;
      for (size_t k = 0; k < std::min(a->gpu.perProbe.size(), b->gpu.perProbe.size()); ++k)
        ratio.push_back(a->gpu.perProbe[k] / b->gpu.perProbe[k]);
      std::printf("\n%s: %s\n", c.title, Show(SpreadOf(ratio)).c_str());
    }
    std::printf(
        "\nThe game's own work (logic, sorting, building and handing over the geometry) on a "
        "device that draws nothing, against the floor probe's frame measured in the same "
        "rounds:\n\n| scene | µs per frame | cost / floor probe frame |\n|---|---|---|\n");
    for (size_t i = 0; i < Scenes().size(); ++i) {
      const SceneResult& r = results_[i];
      std::printf("| %s | %s | %s |\n", Scenes()[i].title, Micro(r.cpu).c_str(),
                  Show(SpreadOf(r.cpu.perProbe)).c_str());
    }
    std::fflush(stdout);
  }

  void PrintSweep() const {
    if (!o_.window)
      std::printf(
          "\nShots in flight (firing at start plus shots spread evenly over their lives, half "
          "spark "
          "beams, half flame billboards, frozen in place):\n\n| shots | frame rate / floor probe's "
          "| fragments (screens) | game's work, µs per frame | µs per shot | game's work / floor "
          "probe frame |\n|---|---|---|---|---|---|\n");
    const Rounds* none = sweep_.empty() ? nullptr : &sweep_.front().cpu;
    for (const SweepPoint& p : sweep_) {
      std::string perShot = "-";
      if (p.shots > 0 && none) {
        std::vector<double> us;
        for (size_t k = 0; k < std::min(p.cpu.seconds.size(), none->seconds.size()); ++k)
          us.push_back((p.cpu.seconds[k] - none->seconds[k]) * 1e6 / p.shots);
        perShot = Show(SpreadOf(us), "%.3f");
      }
      std::printf("| %d | %s | %.2f | %s | %s | %s |\n", p.shots,
                  Show(SpreadOf(p.gpu.perProbe)).c_str(), p.screens, Micro(p.cpu).c_str(),
                  perShot.c_str(), Show(SpreadOf(p.cpu.perProbe)).c_str());
    }
    std::printf(
        "\nThe half-resolution layer, where the game asks for it (the shots' areas on screen "
        "above %.1f screens): the same frames with every shot at full resolution, in alternating "
        "rounds:\n\n| frame | shots' areas (screens) | fragments at full resolution (screens) | "
        "frame rate / at full resolution |\n|---|---|---|---|\n",
        halfResolutionShotScreens);
    for (size_t i = 0; i < Scenes().size(); ++i) PrintLayer(Scenes()[i].title, results_[i].layer);
    for (const SweepPoint& p : sweep_) {
      const std::string what = std::to_string(p.shots) + " shots";
      PrintLayer(what.c_str(), p.layer);
    }
    std::fflush(stdout);
  }

  void PrintChildren() const {
    if (!startup_.empty()) {
      std::printf(
          "\nStart-up from the launch to the first presented frame, drawn / the empty program's "
          "(a window, a context, the clears and the swap): %s; the floor probe's: %s\n",
          Show(SpreadOf(startup_), "%.2f").c_str(), Show(SpreadOf(probeStartup_), "%.2f").c_str());
      std::printf("Peak resident memory of a session / the floor probe's: %s\n",
                  Show(SpreadOf(memory_), "%.3f").c_str());
    }
  }

  // One line a sweep point: shots, then median, lowest and highest of the frame cost in floor
  // probe frames, then of the game's work in the same units, then the fragments in screens, then
  // the frame cost with every shot at full resolution (the same as the frame's without the layer).
  void WritePlotData() const {
    if (o_.plotData.empty()) return;
    FILE* f = std::fopen(o_.plotData.c_str(), "w");
    if (!f) {
      std::fprintf(stderr, "cinder-bench: cannot write %s\n", o_.plotData.c_str());
      return;
    }
    std::fprintf(f,
                 "# shots\tframe\tframe_low\tframe_high\twork\twork_low\twork_high\tscreens\t"
                 "full\tfull_low\tfull_high\n");
    for (const SweepPoint& p : sweep_) {
      std::vector<double> frame, full;
      for (double r : p.gpu.perProbe) frame.push_back(1 / r);  // frame cost in probe frames
      // At full resolution: the frame's cost times the layer's gain, round by round.
      for (size_t k = 0; k < frame.size(); ++k)
        full.push_back(frame[k] * (k < p.layer.gain.size() ? p.layer.gain[k] : 1.0));
      const Spread a = SpreadOf(frame), b = SpreadOf(p.cpu.perProbe), c = SpreadOf(full);
      std::fprintf(f, "%d\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\t%.3f\t%.6f\t%.6f\t%.6f\n", p.shots,
                   a.median, a.low, a.high, b.median, b.low, b.high, p.screens, c.median, c.low,
                   c.high);
    }
    std::fclose(f);
  }

  Options o_;
  Yardstick yard_;
  std::vector<SceneResult> results_;
  std::vector<SweepPoint> sweep_;
  std::vector<double> startup_, memory_, probeStartup_;
  std::vector<RangeResult> range_;
  std::vector<double> consoleFrame_, consoleWork_;  // full line's cost / empty line's, a round each
  bool complete_ = true;
};

// Processor time of the calling thread.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Draws one scene's frames (or the floor probe's: "probe") and nothing else, for a profiler
// to watch: `perf record cinder-bench --soak firing_start 3000`.
int Soak(const std::string& key, int frames) {
  if (key == "probe") {
    FloorProbe probe;
    if (!probe.Init(FloorShare())) return 1;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadSeconds();
    for (int i = 0; i < frames; ++i) probe.Frame();
    probe.device()->WaitForFrames();
    std::printf("probe: %.3f ms a frame, the calling thread busy %.3f ms of it\n",
                1000 * Seconds(start) / frames, 1000 * (ThreadSeconds() - cpu) / frames);
    return 0;
  }
  for (const Scene& s : Scenes()) {
    if (key != s.key) continue;
    SceneGame game(true, s, false);
    if (!game.ok() || !game.device()) return 1;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadSeconds();
    for (int i = 0; i < frames; ++i) game.Frame();
    game.device()->WaitForFrames();
    std::printf("%s: %.3f ms a frame, the calling thread busy %.3f ms of it\n", s.key,
                1000 * Seconds(start) / frames, 1000 * (ThreadSeconds() - cpu) / frames);
    return 0;
  }
  std::fprintf(stderr, "cinder-bench: no scene called %s\n", key.c_str());
  return 2;
}

// An X server of this run's own (Xvfb) when there is no display, for the window's measurements:
// its pid (0 when none was started), DISPLAY set to it. False when no display can be had.
bool EnsureDisplay(pid_t* xvfb) {
  *xvfb = 0;
  if (const char* d = std::getenv("DISPLAY"); d && *d) return true;
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                   "-screen",   "0",          "2048x1536x24",
                                   "-nolisten", "tcp"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string number;
  char c;
  while (spawned == 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (spawned != 0) return false;
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  *xvfb = pid;
  return true;
}

// The window's measurements: this program again with --window, on the display (or an Xvfb of
// its own) through SDL's X11 driver.
int RunOnWindow(const Options& o) {
  pid_t xvfb = 0;
  if (!EnsureDisplay(&xvfb)) {
    std::printf("\nNo X display and no Xvfb to start: the window's measurements are left out.\n");
    return 0;
  }
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::fflush(stdout);
  std::vector<std::string> args = {"cinder-bench", "--window"};
  if (o.brief) args.push_back("--short");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int status = 1;
  const std::string self = SelfFolder() + "/cinder-bench";
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) == 0)
    waitpid(pid, &status, 0);
  if (xvfb) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Textures decode as in the game, on the OpenGL device and on the one that draws nothing.
  ScriptedPlatform::SetDefaultPngDecoder(DecodePng);
  Options options;
  bool headlessOnly = false;
  std::string child, soakKey;
  int soakFrames = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      options.brief = true;
    } else if (std::strcmp(argv[i], "--window") == 0) {
      options.window = true;
    } else if (std::strcmp(argv[i], "--headless") == 0) {
      headlessOnly = true;
    } else if (std::strcmp(argv[i], "--child") == 0 && i + 1 < argc) {
      child = argv[++i];
    } else if (std::strcmp(argv[i], "--plot-data") == 0 && i + 1 < argc) {
      options.plotData = argv[++i];
    } else if (std::strcmp(argv[i], "--soak") == 0 && i + 2 < argc) {
      soakKey = argv[i + 1];
      soakFrames = std::max(1, std::atoi(argv[i + 2]));
      i += 2;
    } else {
      std::fprintf(stderr,
                   "usage: cinder-bench [--short] [--headless | --window] [--plot-data FILE] | "
                   "--soak SCENE FRAMES\n");
      return 2;
    }
  }
  onWindow = options.window;
  if (!child.empty()) return RunChild(child, options.brief);
  if (!soakKey.empty()) return Soak(soakKey, soakFrames);
  if (options.window) {
    pid_t xvfb = 0;
    if (!EnsureDisplay(&xvfb)) return 1;
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const int status = Bench(options).Run();
    if (xvfb) {
      kill(xvfb, SIGTERM);
      waitpid(xvfb, nullptr, 0);
    }
    return status;
  }
  const int headless = Bench(options).Run();
  if (headlessOnly) return headless;
  const int window = RunOnWindow(options);
  return headless != 0 ? headless : window;
}
