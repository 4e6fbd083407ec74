// cinder-bench: the game's frames measured against the machine's floor, printed as ratios only.
//
//   cinder-bench [--short]
//
// - Frame rate of four scripted scenes on the headless OpenGL device, each divided by the frame
//   rate of an empty clear-and-present loop on the same device at the same size, run back to back.
// - Draw calls per frame of each scene.
// - CPU cost per frame of the game's own work (logic, sorting, building and handing over the
//   geometry) on a device that draws nothing, against a frame of the empty OpenGL loop and as a
//   share of the scene's OpenGL frame; and how it grows with 100, 1,000 and 10,000 shots in
//   flight. (An empty loop on the device that draws nothing costs a few nanoseconds: too little
//   to divide by.)
// - The test range: the game's own work with 1,000 shots in flight among the targets, range on
//   against range off, on the device that draws nothing, alternating (its own small scene).
// - Start-up to the first presented frame, and peak resident memory, of the game against the
//   empty loop's window and device (each in a process of its own).
// --short runs every measurement briefly (the test suite does, to keep them working).
#include <benchmark/benchmark.h>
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
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/settings.h"
#include "firing/firing.h"
#include "firing/range.h"
#include "firing/shots.h"
#include "null_device.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/png_io.h"
#include "platform/keys.h"
#include "support/scripted_game.h"
#include "ui/button.h"
#include "weapon/content.h"
#include "weapon/weapon.h"
#include "weapon/workshop.h"

extern char** environ;

// Every allocation of this program is counted, so that a scene can tell how many its frames make.
namespace {
std::atomic<uint64_t> allocations{0};
}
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

namespace {

constexpr int kWidth = 1024, kHeight = 768;  // the window of the test settings

enum class Scene { FiringStart, FiringAll, Workshop, Inventory };
constexpr Scene kScenes[] = {Scene::FiringStart, Scene::FiringAll, Scene::Workshop,
                             Scene::Inventory};

const char* SceneKey(Scene s) {
  switch (s) {
    case Scene::FiringStart:
      return "firing_start";
    case Scene::FiringAll:
      return "firing_all_channels";
    case Scene::Workshop:
      return "workshop_body01";
    case Scene::Inventory:
      return "inventory_page";
  }
  return "";
}

const char* SceneTitle(Scene s) {
  switch (s) {
    case Scene::FiringStart:
      return "firing at start";
    case Scene::FiringAll:
      return "firing, all three channels held";
    case Scene::Workshop:
      return "workshop, body 01 selected";
    case Scene::Inventory:
      return "inventory page";
  }
  return "";
}

void EmptyFrame(GraphicsDevice& d) {
  d.BeginScene();
  d.ClearColour(kSkyColour);
  d.ClearDepth(1.0f);
  d.EndScene();
  d.Present();
}

// The game started on a device of the given kind and brought to a scene by the player's inputs.
class SceneGame {
 public:
  SceneGame(bool gpu, Scene scene, bool brief) : game_(kTestSettings, true, Factory(gpu)) {
    // What an earlier game of this process left in flight.
    shots.clear();
    ResetGameRandom();
    if (!game_.Start() || !device_) return;
    Pass(16);  // the firing set-up
    switch (scene) {
      case Scene::FiringStart:
        break;
      case Scene::FiringAll:
        // A 250 fps machine's frames: the rifle fires every other frame, flames and coil shots
        // live for 250 frames; some hundreds of shots are in flight once it has settled.
        frameMs_ = 4;
        for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
          game_.platform.SetKeyHeld(vk, true);
        for (int i = 0; i < (brief ? 40 : 400); ++i) Pass(frameMs_);
        break;
      case Scene::Workshop:
        game_.platform.PressKey(key::kBackslash, '\\');
        game_.platform.ReleaseKey(key::kBackslash);
        game_.platform.TypeText("phase 0\r");
        Pass(16);
        Pass(16);
        workshopSelection = 1;  // what a click on body 01 sets
        break;
      case Scene::Inventory:
        game_.platform.SetKeyHeld('E', true);
        Pass(16);
        game_.platform.SetKeyHeld('E', false);
        game_.platform.SetCursor(
            static_cast<int>(inventoryTabButton.x + inventoryTabButton.width / 2),
            static_cast<int>(inventoryTabButton.y - inventoryTabButton.height / 2));
        game_.platform.SetKeyHeld(key::kLeftMouse, true);
        Pass(16);
        game_.platform.SetKeyHeld(key::kLeftMouse, false);
        break;
    }
    for (int i = 0; i < 10; ++i) Pass(frameMs_);
    ok_ = scene != Scene::Inventory || (GameState.menuOpen && GameState.menuPage == PageInventory);
    ok_ = ok_ && (scene != Scene::Workshop || playerWeapon.selectedPart == 1);
  }

  // count shots that never expire, spread over the beam and billboard looks.
  void AddShots(int count) {
    for (ShotType& t : shotTypes) t.range = FLT_MAX;
    const Matrix muzzle = MuzzleMatrix(static_cast<int8_t>(playerWeapon.channelEmitters[0][0]), 0);
    for (int i = 0; i < count; ++i) SpawnShot(i % 2 ? 0 : 3, muzzle);
    Pass(frameMs_);
  }

  bool ok() const { return ok_; }
  void Frame() { Pass(frameMs_); }
  GraphicsDevice* device() const { return device_; }

 private:
  ScriptedPlatform::DeviceFactory Factory(bool gpu) {
    return [this, gpu](const DeviceParams& params) -> std::unique_ptr<GraphicsDevice> {
      std::unique_ptr<GraphicsDevice> d;
      if (gpu)
        d = CreateHeadlessDevice(params.backBufferWidth, params.backBufferHeight);
      else
        d = std::make_unique<NullDevice>(params);
      device_ = d.get();
      return d;
    };
  }
  void Pass(int ms) { ok_ = game_.Pass(ms) && ok_; }

  GraphicsDevice* device_ = nullptr;
  ScriptedGame game_;
  int frameMs_ = 16;
  bool ok_ = true;
};

// The test range's scene: the player walked a step towards the targets (so the weapon faces
// them), and 1,000 shots held still among the stands (speed 0: every frame sees the same shots),
// sparks and flames, aimed past the plates' rims, so that most of them need the exact test against
// a plate every frame and none is stopped by one. The same scene with the range on or off.
class RangeScene {
 public:
  explicit RangeScene(bool on)
      : game_(kTestSettings, true, [this](const DeviceParams& params) {
          auto d = std::make_unique<NullDevice>(params);
          device_ = d.get();
          return d;
        }) {
    shots.clear();
    ResetGameRandom();
    if (!game_.Start() || !device_) return;
    game_.Pass(16);  // the firing set-up
    game_.platform.SetKeyHeld('W', true);
    for (int i = 0; i < 30; ++i) game_.Pass(16);
    game_.platform.SetKeyHeld('W', false);
    for (ShotType& t : shotTypes) {
      t.range = FLT_MAX;
      t.speed = 0;
      t.accuracy = 1;  // no spread: the sparks pass exactly where aimed
    }
    const Matrix muzzle = MuzzleMatrix(static_cast<int8_t>(playerWeapon.channelEmitters[0][0]), 0);
    const Vec3 from{muzzle.m[3][0], muzzle.m[3][1], muzzle.m[3][2]};
    for (int i = 0; i < 1000; ++i) {
      const int k = i % kRangeTargets;
      const Matrix& stand = rangeTargets[k].world;
      // 1.6 to 2.6 beside the plate's centre (its radius is 1.25), on alternate sides: past
      // its rim even where the line meets the plate at a slant.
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
      shots.back().travelled =
          i % 4 == 3 ? static_cast<float>(i % 97) : distance * static_cast<float>(i % 89) / 89.0f;
    }
    rangeEnabled = on;
    game_.Pass(4);
    ok_ = shots.size() == 1000;
  }
  bool ok() const { return ok_; }
  void Frame() { ok_ = game_.Pass(4) && ok_; }

 private:
  NullDevice* device_ = nullptr;
  ScriptedGame game_;
  bool ok_ = false;
};

// --- the measurements ---

struct Options {
  bool brief = false;
  int gpuFrames() const { return brief ? 10 : 200; }
  int cpuFrames() const { return brief ? 20 : 2000; }
  int repetitions() const { return brief ? 1 : 3; }
};

void GpuEmpty(benchmark::State& state) {
  std::unique_ptr<GraphicsDevice> d = CreateHeadlessDevice(kWidth, kHeight);
  if (!d) return state.SkipWithError("no headless OpenGL device");
  for (int i = 0; i < 10; ++i) EmptyFrame(*d);
  for (auto _ : state) EmptyFrame(*d);
  state.counters["draws"] = d->DrawCallsLastFrame();
}

void SceneFrames(benchmark::State& state, bool gpu, Scene scene, int shots, bool brief) {
  SceneGame game(gpu, scene, brief);
  if (!game.device()) return state.SkipWithError("the game did not start");
  if (shots > 0) game.AddShots(shots);
  if (!game.ok()) return state.SkipWithError("the scene could not be set up");
  for (auto _ : state) game.Frame();
  state.counters["draws"] = game.device()->DrawCallsLastFrame();
  state.counters["shots"] = static_cast<double>(::shots.size());
}

void RangeFrames(benchmark::State& state, bool on) {
  RangeScene game(on);
  if (!game.ok()) return state.SkipWithError("the range scene could not be set up");
  const uint64_t before = allocations.load();
  for (auto _ : state) game.Frame();
  state.counters["allocations"] =
      static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["shots"] = static_cast<double>(::shots.size());
  rangeEnabled = false;
}

// Collects the median of each measurement and prints the ratios at the end.
class RatioReporter : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string name = r.run_name.function_name;
      if (r.error_occurred) {
        errors_.push_back(name + ": " + r.error_message);
        continue;
      }
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      Result& out = results_[name];
      out.seconds = r.GetAdjustedRealTime();
      for (const auto& [key, counter] : r.counters) out.counters[key] = counter.value;
    }
  }
  void Finalize() override {}

  struct Result {
    double seconds = 0;
    std::map<std::string, double> counters;
  };
  const Result* Find(const std::string& name) const {
    auto it = results_.find(name);
    return it == results_.end() || it->second.seconds <= 0 ? nullptr : &it->second;
  }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  std::map<std::string, Result> results_;
  std::vector<std::string> errors_;
};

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

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The child's part: prints how long the start-up to the first presented frame took, then runs
// on for a while so that its peak memory is that of a session.
int RunChild(const std::string& what, bool brief) {
  if (what == "empty") {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<GraphicsDevice> d = CreateHeadlessDevice(kWidth, kHeight);
    if (!d) return 1;
    EmptyFrame(*d);
    std::printf("startup %.9f\n", Seconds(start));
    for (int i = 0; i < (brief ? 10 : 600); ++i) EmptyFrame(*d);
    std::printf("peak %ld\n", PeakResidentKiB());
    return 0;
  }
  if (what != "game") return 2;
  bool presented = false;
  shots.clear();
  ScriptedGame game(kTestSettings, true, [&](const DeviceParams& p) {
    return CreateHeadlessDevice(p.backBufferWidth, p.backBufferHeight);
  });
  const auto start = std::chrono::steady_clock::now();
  presented = game.Start() && game.Pass(16) && game.Pass(16);  // set-up pass, first frame
  if (!presented) return 1;
  std::printf("startup %.9f\n", Seconds(start));
  // A session: all three channels, the inventory page, the workshop.
  const int n = brief ? 5 : 200;
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(vk, true);
  game.Passes(2 * n, 4);
  for (int vk : {key::kLeftMouse, key::kRightMouse, key::kMiddleMouse})
    game.platform.SetKeyHeld(vk, false);
  game.platform.SetKeyHeld('E', true);
  game.Pass(16);
  game.platform.SetKeyHeld('E', false);
  game.platform.SetCursor(static_cast<int>(inventoryTabButton.x + 20),
                          static_cast<int>(inventoryTabButton.y - 20));
  game.platform.SetKeyHeld(key::kLeftMouse, true);
  game.Pass(16);
  game.platform.SetKeyHeld(key::kLeftMouse, false);
  game.Passes(n);
  game.platform.PressKey(key::kBackslash, '\\');
  game.platform.ReleaseKey(key::kBackslash);
  game.platform.TypeText("phase 0\r");
  workshopSelection = 1;
  game.Passes(n);
  game.Stop();
  std::printf("peak %ld\n", PeakResidentKiB());
  return 0;
}

struct ChildResult {
  bool ok = false;
  double startup = 0;
  long peakKiB = 0;
};

ChildResult SpawnChild(const char* what, bool brief) {
  ChildResult result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::string self = "/proc/self/exe";
  std::vector<std::string> args = {"cinder-bench", "--child", what};
  if (brief) args.push_back("--short");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t got;
  while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(got));
  close(fds[0]);
  if (spawned != 0) return result;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return result;
  const size_t at = out.find("startup "), peak = out.find("peak ");
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && at != std::string::npos &&
              peak != std::string::npos;
  if (!result.ok) return result;
  result.startup = std::atof(out.c_str() + at + 8);
  result.peakKiB = std::atol(out.c_str() + peak + 5);
  return result;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Textures decode as in the game, on the OpenGL device and on the one that draws nothing.
  ScriptedPlatform::SetDefaultPngDecoder(DecodePng);
  Options options;
  std::string child;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--short") == 0) {
      options.brief = true;
    } else if (std::strcmp(argv[i], "--child") == 0 && i + 1 < argc) {
      child = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!child.empty()) return RunChild(child, options.brief);

  const bool brief = options.brief;
  // GPU pairs back to back, then the game's own work on the null device.
  auto gpu = [&](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Iterations(options.gpuFrames())
        ->Repetitions(options.repetitions())
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
  };
  auto cpu = [&](const std::string& name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Iterations(options.cpuFrames())
        ->Repetitions(options.repetitions())
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
  };
  for (Scene s : kScenes) {
    gpu(std::string("gpu/empty/") + SceneKey(s), GpuEmpty);
    gpu(std::string("gpu/") + SceneKey(s),
        [s, brief](benchmark::State& st) { SceneFrames(st, true, s, 0, brief); });
  }
  // The empty loop once more, as the yardstick of the game's own work that follows.
  gpu("gpu/empty/cpu", GpuEmpty);
  for (Scene s : kScenes)
    cpu(std::string("cpu/") + SceneKey(s),
        [s, brief](benchmark::State& st) { SceneFrames(st, false, s, 0, brief); });
  for (int n : {100, 1000, 10000})
    cpu("cpu/shots/" + std::to_string(n),
        [n, brief](benchmark::State& st) { SceneFrames(st, false, Scene::FiringStart, n, brief); });

  // The test range, off and on in turn.
  for (int round = 0; round < options.repetitions(); ++round) {
    for (bool on : {false, true}) {
      benchmark::RegisterBenchmark(
          ("range/" + std::string(on ? "on/" : "off/") + std::to_string(round)).c_str(),
          [on](benchmark::State& st) { RangeFrames(st, on); })
          ->Iterations(options.cpuFrames())
          ->UseRealTime();
    }
  }

  int benchArgc = static_cast<int>(rest.size());
  benchmark::Initialize(&benchArgc, rest.data());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  // Start-up and peak memory: the empty loop's process and the game's, alternately.
  std::vector<double> startupRatios, memoryRatios;
  bool childrenOk = true;
  for (int i = 0; i < (options.brief ? 1 : 5); ++i) {
    const ChildResult empty = SpawnChild("empty", options.brief);
    const ChildResult game = SpawnChild("game", options.brief);
    if (!empty.ok || !game.ok || empty.startup <= 0 || empty.peakKiB <= 0) {
      childrenOk = false;
      break;
    }
    startupRatios.push_back(game.startup / empty.startup);
    memoryRatios.push_back(static_cast<double>(game.peakKiB) / static_cast<double>(empty.peakKiB));
  }

  std::printf(
      "Cinder Hollow frame benchmarks%s: ratios of measurements made side by side in this "
      "run, medians of %d.\n\n",
      options.brief ? " (short form)" : "", options.repetitions());
  std::printf(
      "Frame rate on the headless OpenGL device at %d x %d against an empty clear-and-"
      "present loop on the same device, run back to back:\n\n",
      kWidth, kHeight);
  std::printf("| scene | frame rate / empty loop's | draw calls per frame | shots in flight |\n");
  std::printf("|---|---|---|---|\n");
  bool complete = reporter.errors().empty() && childrenOk;
  for (Scene s : kScenes) {
    const auto* e = reporter.Find(std::string("gpu/empty/") + SceneKey(s));
    const auto* g = reporter.Find(std::string("gpu/") + SceneKey(s));
    if (!e || !g) {
      complete = false;
      continue;
    }
    std::printf("| %s | %.3f | %.0f | %.0f |\n", SceneTitle(s), e->seconds / g->seconds,
                g->counters.at("draws"), g->counters.at("shots"));
  }
  const auto* cpuEmpty = reporter.Find("gpu/empty/cpu");
  std::printf(
      "\nCPU cost per frame of the game's own work (on a device that draws nothing: logic, "
      "sorting, building and handing over the geometry) against a frame of the empty OpenGL "
      "loop, measured right before, and as a share of the scene's OpenGL frame above:\n\n");
  std::printf(
      "| scene | cost / empty OpenGL frame | share of the scene's OpenGL frame |\n|---|---|---|\n");
  for (Scene s : kScenes) {
    const auto* c = reporter.Find(std::string("cpu/") + SceneKey(s));
    const auto* g = reporter.Find(std::string("gpu/") + SceneKey(s));
    if (!c || !g || !cpuEmpty) {
      complete = false;
      continue;
    }
    std::printf("| %s | %.3f | %.3f |\n", SceneTitle(s), c->seconds / cpuEmpty->seconds,
                c->seconds / g->seconds);
  }
  const auto* base = reporter.Find(std::string("cpu/") + SceneKey(Scene::FiringStart));
  std::printf(
      "\nThe game's own work with shots in flight (firing at start plus shots that never "
      "expire, half beams, half billboards), on the device that draws nothing:\n\n");
  std::printf("| shots | cost / empty OpenGL frame | cost / firing at start |\n|---|---|---|\n");
  for (int n : {100, 1000, 10000}) {
    const auto* c = reporter.Find("cpu/shots/" + std::to_string(n));
    if (!c || !cpuEmpty || !base) {
      complete = false;
      continue;
    }
    std::printf("| %d | %.3f | %.2f |\n", n, c->seconds / cpuEmpty->seconds,
                c->seconds / base->seconds);
  }
  std::vector<double> rangeRatios;
  double allocationsOn = 0, allocationsOff = 0, shotsOn = 0;
  for (int round = 0; round < options.repetitions(); ++round) {
    const auto* off = reporter.Find("range/off/" + std::to_string(round));
    const auto* on = reporter.Find("range/on/" + std::to_string(round));
    if (!off || !on) {
      complete = false;
      continue;
    }
    rangeRatios.push_back(on->seconds / off->seconds);
    allocationsOn = std::max(allocationsOn, on->counters.at("allocations"));
    allocationsOff = std::max(allocationsOff, off->counters.at("allocations"));
    shotsOn = on->counters.at("shots");
  }
  if (!rangeRatios.empty()) {
    std::printf(
        "\nThe test range: the game's own work with 1,000 shots among the targets, range on / "
        "range off (rounds alternating): %.3f (rounds:",
        Median(rangeRatios));
    for (double r : rangeRatios) std::printf(" %.3f", r);
    std::printf(
        "); allocations per frame, range on: %.2f, off: %.2f; shots in flight at the end: "
        "%.0f\n",
        allocationsOn, allocationsOff, shotsOn);
  }
  if (childrenOk) {
    std::printf(
        "\nStart-up to the first presented frame / the empty loop's window and device "
        "start-up: %.2f\n",
        Median(startupRatios));
    std::printf("Peak resident memory of a session / the empty loop's: %.2f\n",
                Median(memoryRatios));
  }
  for (const std::string& e : reporter.errors())
    std::fprintf(stderr, "cinder-bench: %s\n", e.c_str());
  if (!childrenOk) std::fprintf(stderr, "cinder-bench: a start-up process failed\n");
  return complete ? 0 : 1;
}
