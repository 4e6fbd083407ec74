// The PNG loader: every texture the content generator writes decodes at its drawn size, and a
// file that lies or breaks anywhere gives a message naming it and an empty texture, without a
// crash, a throw or an allocation that the file's own size cannot justify.
#include "platform/decode/png.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/manifest.h"
#include "platform/assets.h"
#include "platform/decode/png_writer.h"
#include "state/settings.h"
#include "support/scripted_game.h"
#include "testkit/recording_device.h"
#include "testkit/scripted_platform.h"

namespace {

using Bytes = std::string;

std::string OutputPath(const std::string& file) {
  std::filesystem::create_directories(CINDER_TEST_OUTPUT);
  return std::string(CINDER_TEST_OUTPUT) + "/" + file;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// CRC-32 as PNG chunks carry it (reflected polynomial 0xEDB88320), over type and data.
uint32_t Crc32(const Bytes& b) {
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char byte : b) {
    c ^= byte;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

Bytes BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

const Bytes kSignature = "\x89PNG\r\n\x1a\n";

Bytes Chunk(const Bytes& type, const Bytes& data) {
  return BigEndian(static_cast<uint32_t>(data.size())) + type + data +
         BigEndian(Crc32(type + data));
}

// An 8-bit RGBA header for any size, with a correct checksum.
Bytes Header(uint32_t width, uint32_t height) {
  return kSignature +
         Chunk("IHDR", BigEndian(width) + BigEndian(height) + Bytes("\x08\x06\0\0\0", 5));
}

// A header followed by a zlib stream of two zero bytes (one stored block, its Adler-32 0x00020001)
// and the end: 70 bytes, whatever size the header claims.
Bytes LyingFile(uint32_t width, uint32_t height) {
  const Bytes tinyZlib("\x78\x01\x01\x02\x00\xfd\xff\x00\x00\x00\x02\x00\x01", 13);
  return Header(width, height) + Chunk("IDAT", tinyZlib) + Chunk("IEND", "");
}

struct ChunkAt {
  size_t start;  // of the length field
  uint32_t length;
  Bytes type;
};

std::vector<ChunkAt> Chunks(const Bytes& png) {
  std::vector<ChunkAt> out;
  for (size_t at = 8; at + 12 <= png.size();) {
    uint32_t length = (uint32_t{static_cast<uint8_t>(png[at])} << 24) |
                      (uint32_t{static_cast<uint8_t>(png[at + 1])} << 16) |
                      (uint32_t{static_cast<uint8_t>(png[at + 2])} << 8) |
                      static_cast<uint8_t>(png[at + 3]);
    out.push_back({at, length, png.substr(at + 4, 4)});
    at += 12 + length;
  }
  return out;
}

// A valid 64 x 64 RGBA picture of noise (so its compressed data is long), as the writer makes it.
Bytes GoodFile() {
  std::vector<uint8_t> pixels(64 * 64 * 4);
  uint32_t seed = 12345;
  for (uint8_t& p : pixels) p = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  const std::string path = OutputPath("png-good.png");
  EXPECT_TRUE(WritePng(path, pixels, 64, 64));
  return ReadFile(path);
}

ChunkAt Find(const Bytes& png, const char* type) {
  for (const ChunkAt& c : Chunks(png))
    if (c.type == type) return c;
  ADD_FAILURE() << "no " << type << " chunk";
  return {0, 0, ""};
}

Bytes TruncatedIdat() {
  Bytes png = GoodFile();
  ChunkAt idat = Find(png, "IDAT");
  return png.substr(0, idat.start + 8 + idat.length / 2);
}

Bytes BadCrc(const char* type) {
  Bytes png = GoodFile();
  ChunkAt c = Find(png, type);
  png[c.start + 8 + c.length] ^= 0x55;  // first byte of the checksum
  return png;
}

// Compressed data damaged in its middle, the checksum made to match.
Bytes DamagedDeflate() {
  Bytes png = GoodFile();
  ChunkAt c = Find(png, "IDAT");
  for (uint32_t k = c.length / 2; k < c.length / 2 + 16; ++k) png[c.start + 8 + k] ^= 0xA5;
  Bytes crc = BigEndian(Crc32(png.substr(c.start + 4, 4 + c.length)));
  png.replace(c.start + 8 + c.length, 4, crc);
  return png;
}

struct BrokenCase {
  const char* name;
  Bytes bytes;
  const char* reason;  // a word the message carries
};

long PeakResidentKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class PngLoader : public testing::Test {
 protected:
  // The platform decodes the textures the tests load with the PNG decoder, not just their headers.
  void SetUp() override {
    ScriptedPlatform::SetDefaultPngDecoder(DecodePng);
    platform_ = std::make_unique<ScriptedPlatform>();
    ScriptedPlatform::SetDefaultPngDecoder(nullptr);
    SetCurrentPlatform(platform_.get());
  }
  void TearDown() override { SetCurrentPlatform(nullptr); }
  std::unique_ptr<ScriptedPlatform> platform_;
  RecordingDevice device_;
};

TEST_F(PngLoader, BrokenAndLyingFilesGiveAMessageAndAnEmptyTexture) {
  const BrokenCase cases[] = {
      {"empty file", "", "not a PNG"},
      {"not a PNG", "GIF89a\x10\0\x10\0 and so on", "not a PNG"},
      {"signature only", kSignature, ""},
      {"header of 16384 x 16384 (1 GiB of pixels) in 70 bytes", LyingFile(16384, 16384),
       "16384x16384"},
      {"one column above the limit", LyingFile(4097, 1), "4097x1"},
      {"one row above the limit", LyingFile(1, 4097), "1x4097"},
      {"width 2^31 - 1", LyingFile(0x7FFFFFFF, 1), ""},
      {"width 0", LyingFile(0, 16), ""},
      {"4096 x 4096 at the limit with no pixel data", LyingFile(4096, 4096), ""},
      {"header cut short", Header(64, 64).substr(0, 20), ""},
      {"truncated IDAT", TruncatedIdat(), ""},
      {"bad CRC in IHDR", BadCrc("IHDR"), "CRC"},
      {"bad CRC in IDAT", BadCrc("IDAT"), "CRC"},
      {"damaged compressed data", DamagedDeflate(), ""},
      {"a scale chunk claiming 1 GiB in a file of 57 bytes",
       Header(1, 1) + BigEndian(0x3FFFFFFF) + Bytes("sCAL\x08\0\0\0\0IEND", 13), "ends early"},
  };
  // What loading one file may take at most: the pixels of a 4096 x 4096 header (64 MiB) and
  // libpng's own buffers, never what a chunk merely claims.
  constexpr long kMostKib = 128 << 10;
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = OutputPath("png-broken.png");
    WriteFile(path, c.bytes);
    testing::internal::CaptureStderr();
    const long peakBefore = PeakResidentKib();
    auto tex = LoadTextureFile(device_, path.c_str());
    EXPECT_LT(PeakResidentKib() - peakBefore, kMostKib);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(tex, nullptr);
    EXPECT_TRUE(tex->Empty());
    EXPECT_EQ(tex->Width(), 0);
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;

    std::vector<uint8_t> rgba(7, 1);
    int w = -1, h = -1;
    std::string reason;
    EXPECT_FALSE(ReadPng(path.c_str(), &rgba, &w, &h, &reason));
    EXPECT_TRUE(rgba.empty());
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(reason.empty());
  }
}

TEST_F(PngLoader, SidesUpToTheLimitLoad) {
  for (auto [w, h] : {std::pair{4096, 1}, {1, 4096}, {1, 1}}) {
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    std::vector<uint8_t> pixels(4 * static_cast<size_t>(w) * h, 200);
    const std::string path = OutputPath("png-limit.png");
    ASSERT_TRUE(WritePng(path, pixels, w, h));
    auto tex = LoadTextureFile(device_, path.c_str());
    EXPECT_FALSE(tex->Empty());
    EXPECT_EQ(tex->Width(), w);
    EXPECT_EQ(tex->Height(), h);
    std::vector<uint8_t> rgba;
    int readW = 0, readH = 0;
    std::string reason;
    ASSERT_TRUE(ReadPng(path.c_str(), &rgba, &readW, &readH, &reason)) << reason;
    EXPECT_EQ(rgba, pixels);
  }
}

// Loads the file with the address space held to a little more than the process uses, and exits
// with 0 when the loader refused it as it should: nothing thrown, everything left empty.
[[noreturn]] void LoadWithLittleMemory(const std::string& path) {
  std::ifstream status("/proc/self/status");
  std::string line;
  rlim_t usedKib = 0;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) usedKib = std::strtoull(line.c_str() + 7, nullptr, 10);
  if (usedKib == 0) std::_Exit(2);
  const rlim_t cap = (usedKib << 10) + (24u << 20);
  const rlimit limit{cap, cap};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
  std::vector<uint8_t> rgba;
  int w = -1, h = -1;
  std::string reason;
  const bool ok = ReadPng(path.c_str(), &rgba, &w, &h, &reason);
  std::fprintf(stderr, "%s\n", reason.c_str());
  std::_Exit(!ok && rgba.empty() && w == 0 && h == 0 ? 0 : 1);
}

// The pixel buffer of a 4096 x 4096 header (64 MiB) cannot be had within 24 MiB more than the
// process uses: the loader says so instead of throwing.
TEST(PngLoaderDeathTest, NoMemoryForThePixelsIsABrokenFileNotAThrow) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator aborts instead of failing an allocation";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's allocator aborts instead of failing an allocation";
#endif
#endif
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = OutputPath("png-no-memory.png");
  WriteFile(path, LyingFile(4096, 4096));
  EXPECT_EXIT(LoadWithLittleMemory(path), testing::ExitedWithCode(0),
              "not enough memory for a 4096x4096 image");
}

// The game's own spelling of a texture path: the textures folder, backslashes and all.
std::string GamePath(std::string_view name) {
  std::string path = GeneratedGameFolder().string() + "/" + kTexturesFolder + "\\";
  for (char c : name) path += c == '/' ? '\\' : c;
  return path;
}

TEST_F(PngLoader, EveryGeneratedTextureDecodesAtItsDrawnSize) {
  for (const content::TextureFile& t : content::kTextures) {
    SCOPED_TRACE(std::string(t.name));
    const std::string path = GamePath(t.name);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string reason;
    ASSERT_TRUE(ReadPng(path.c_str(), &rgba, &w, &h, &reason)) << path << ": " << reason;
    EXPECT_EQ(w, t.width);
    EXPECT_EQ(h, t.height);
    ASSERT_EQ(rgba.size(), 4u * t.width * t.height);
    // Something is drawn, and colours are stored multiplied by their alpha.
    size_t covered = 0, overAlpha = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      covered += rgba[i + 3] > 0;
      for (int c = 0; c < 3; ++c) overAlpha += rgba[i + c] > rgba[i + 3];
    }
    EXPECT_GT(covered, 0u) << "fully transparent";
    EXPECT_EQ(overAlpha, 0u) << "colour above alpha";

    auto tex = LoadTextureFile(device_, path.c_str());
    EXPECT_FALSE(tex->Empty());
    EXPECT_EQ(tex->Width(), t.width);
    EXPECT_EQ(tex->Height(), t.height);
  }
}

}  // namespace
