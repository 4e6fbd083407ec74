// Every reader of outside files takes time in proportion to its input: a file twice as long
// takes about twice as long to read, never four times (names are found through hash maps, not
// by comparing each reference with every definition). The time of a file and of its double are
// compared in the same run, each the best of several reads in turns, in processor time, so a
// loaded machine slows neither.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <string>

#include "platform/decode/ini.h"
#include "platform/decode/xfile.h"
#include "state/sound.h"
#include "support/wav_bytes.h"
#include "testkit/replay_script.h"

namespace {

// An X file of n units: a named material, a frame with a small mesh with normals and texture
// coordinates, whose material list names the newest material, the first one and one inline.
// Every unit also adds twenty references to the newest material to a last mesh.
std::string XFileOf(int n) {
  std::string x = "xof 0303txt 0032\n";
  for (int i = 0; i < n; ++i) {
    const std::string name = "mat" + std::to_string(i);
    x += "Material " + name + " { 1;0.5;0.25;1;; 8; 0;0;0;; 0;0;0;; }\n";
    x += "Frame F" + std::to_string(i) + " { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, " +
         std::to_string(i) + ",0,0,1;; }\n";
    x += " Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n";
    x += "  MeshNormals { 2; 0;0;1;, 0;0;-1;; 2; 3;0,0,0;, 3;1,1,1;; }\n";
    x += "  MeshTextureCoords { 4; 0;0;, 1;0;, 1;1;, 0;1;; }\n";
    x += "  MeshMaterialList { 3; 2; 0, 2;; { " + name +
         " } { mat0 } Material { 1;1;1;1;; 0; "
         "0;0;0;; 0;0;0;; } }\n }\n}\n";
  }
  x += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n MeshMaterialList { " +
       std::to_string(20 * n) + "; 1; 0;;\n";
  const std::string last = " {mat" + std::to_string(n - 1) + "}";
  for (int i = 0; i < 20 * n; ++i) x += last;
  x += "\n }\n}\n";
  return x;
}

// An X file of n one-triangle meshes, each its own top-level object, as a file that splits a
// model into its triangles is.
std::string XMeshesOf(int n) {
  std::string x = "xof 0303txt 0032\n";
  for (int i = 0; i < n; ++i) x += "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";
  return x;
}

// A settings file of n sections of ten keys each, the keys the game asks for at the end.
std::string IniOf(int n) {
  std::string ini;
  for (int i = 0; i < n; ++i) {
    ini += "[section" + std::to_string(i) + "]\n";
    for (int k = 0; k < 10; ++k)
      ini += "key" + std::to_string(k) + " = " + std::to_string(i) + "\n";
  }
  return ini + "[settings]\nresolution_detect=0\nresolution_width=800\nlog=1\n";
}

// A replay script of n lines of every kind that names something.
std::string ReplayOf(int n) {
  std::string script = "frame-ms 16\n";
  for (int i = 0; i < n; ++i)
    script +=
        "press escape\nclick-button resumeButton\ntype \"\\\\give money 5\"\n"
        "expect consoleOpen false\nwait 1\n";
  return script;
}

// A WAV file with n chunks of other kinds before its "fmt " and "data" chunks.
std::string WavOf(int n) {
  std::string body;
  for (int i = 0; i < n; ++i) body += wav::Chunk("LIST", "INFOabcd");
  return wav::Riff(body + wav::Chunk("fmt ", wav::Format(1, 1, 22050, 16)) +
                   wav::Chunk("data", std::string(64, '\0')));
}

// The processor time of one read on this thread: time spent waiting for a processor while the
// machine is busy with other work does not count.
double Seconds(const std::function<bool()>& read) {
  timespec start{}, end{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
  EXPECT_TRUE(read());
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
  return static_cast<double>(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
}

// A reader whose time grows with the square of its input takes four times as long for twice the
// input. A linear one takes twice as long, a little more where the larger input leaves the
// processor's caches; under AddressSanitizer, whose allocator's costs grow with the memory in use,
// the X file's ratio is 2.26-2.29 on a quiet machine and reached 2.51 beside the fuzzers, so the
// limit there is 3 (still below the square's 4).
#ifdef __SANITIZE_ADDRESS__  // GCC's mark of the sanitizer build
constexpr double kMostRatio = 3.0;
#else
constexpr double kMostRatio = 2.5;
#endif

struct Reader {
  const char* name;
  int units;  // enough for a read of some milliseconds
  std::function<std::string(int)> generate;
  std::function<bool(const std::string&)> read;
};

bool ReadX(const std::string& text) {
  MeshData mesh;
  std::string error;
  return ParseXText(text.data(), text.size(), "scaling.x", &mesh, &error);
}

// Inputs of tens of thousands of frames, materials and meshes: a cost per mesh that grows with
// the meshes before it shows only at such counts.
TEST(ReaderScaling, TwiceTheInputTakesAtMostAboutTwiceTheTime) {
  const Reader readers[] = {
      {"X file", 3000, XFileOf, ReadX},
      {"X file of many meshes", 25000, XMeshesOf, ReadX},
      {"settings", 2000, IniOf,
       [](const std::string& text) {
         IniFile ini;
         ini.Parse(text);
         return ini.GetInt("settings", "resolution_width", 0) == 800 &&
                ini.GetInt("settings", "log", 0) == 1;
       }},
      {"replay script", 4000, ReplayOf,
       [](const std::string& text) {
         ReplayScript script;
         std::string errors;
         return ParseReplayScript(text, "scaling.replay", &script, &errors);
       }},
      {"WAV", 100000, WavOf,
       [](const std::string& bytes) {
         SoundSlot slot;
         return LoadSoundFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                    "scaling.wav", 1.0f, &slot);
       }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    const std::string once = r.generate(r.units), twice = r.generate(2 * r.units);
    ASSERT_GT(twice.size(), once.size() * 19 / 10);
    // The best of several reads of each, taken in turns so that both see the same load.
    double t1 = 1e9, t2 = 1e9;
    for (int run = 0; run < 15; ++run) {
      t1 = std::min(t1, Seconds([&] { return r.read(once); }));
      t2 = std::min(t2, Seconds([&] { return r.read(twice); }));
    }
    EXPECT_LE(t2 / t1, kMostRatio) << t1 * 1e3 << " ms for " << once.size() << " bytes, "
                                   << t2 * 1e3 << " ms for " << twice.size();
  }
}

}  // namespace
