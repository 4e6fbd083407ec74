// The game folder laid out by the content generator: every file is there, with the format and
// size the game expects. The folder is named by CINDER_GAME_DIR.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "content/manifest.h"

namespace {

// The environment variable wins over the path compiled in, so one test binary can check another
// folder. With neither present the result is empty, and SetUp turns that into a failure.
std::string GameDir() {
  if (const char* dir = std::getenv("CINDER_GAME_DIR")) return dir;
#ifdef CINDER_GAME_DIR
  return CINDER_GAME_DIR;
#else
  return "";
#endif
}

// A file that cannot be opened gives an empty string, not an error, so callers check the size or
// the first bytes before they index. Binary mode keeps every byte, which the fixed offsets and
// size checks below depend on.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Most significant byte first, as PNG stores its numbers: bytes 00 00 01 00 give 256. The cast to
// uint8_t comes before widening, because a signed char of 0x80 or more would otherwise spread its
// sign bit over the upper bytes. The caller makes sure that four bytes exist at the offset.
uint32_t BigEndian32(const std::string& b, size_t at) {
  return (uint32_t{static_cast<uint8_t>(b[at])} << 24) |
         (uint32_t{static_cast<uint8_t>(b[at + 1])} << 16) |
         (uint32_t{static_cast<uint8_t>(b[at + 2])} << 8) | static_cast<uint8_t>(b[at + 3]);
}

// Least significant byte first, as RIFF stores its numbers, for fields of up to four bytes. It
// starts at the last byte and shifts down to the first: 44 AC 00 00 becomes 0xAC44, which is
// 44100.
uint32_t Little(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int k = bytes - 1; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(b[at + k]);
  return v;
}

class ContentFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = GameDir();
    // A fatal failure in SetUp keeps the test body from running, so no test builds paths that
    // start at the file system root.
    ASSERT_FALSE(dir_.empty()) << "CINDER_GAME_DIR must name the laid-out game folder";
  }
  std::string Path(std::string_view folder, std::string_view name) const {
    return dir_ + "/" + std::string(folder) + "/" + std::string(name);
  }
  std::string dir_;
};

TEST_F(ContentFiles, EveryTextureIsAnRgbaPngOfItsDrawnSize) {
  static const std::string kSignature = "\x89PNG\r\n\x1a\n";
  for (const content::TextureFile& t : content::kTextures) {
    SCOPED_TRACE(std::string(t.name));
    std::string b = ReadAll(Path(content::kTexturesDir, t.name));
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 for length, 4 for type, 13
    // for data and 4 for the checksum. An unreadable file stops here, before the fixed offsets
    // below are read.
    ASSERT_GE(b.size(), 33u);
    EXPECT_EQ(b.substr(0, 8), kSignature);
    EXPECT_EQ(BigEndian32(b, 8), 13u);  // IHDR comes first
    EXPECT_EQ(b.substr(12, 4), "IHDR");
    // The IHDR data begins at byte 16 (8 signature + 4 length + 4 type): width at 16, height at
    // 20, bit depth at 24 and colour type at 25.
    EXPECT_EQ(BigEndian32(b, 16), static_cast<uint32_t>(t.width));
    EXPECT_EQ(BigEndian32(b, 20), static_cast<uint32_t>(t.height));
    EXPECT_EQ(static_cast<uint8_t>(b[24]), 8);  // bits per channel
    EXPECT_EQ(static_cast<uint8_t>(b[25]), 6);  // RGBA
  }
}

// Numbers, braces and quoted names of a text X file, in order; separators dropped.
std::vector<std::string> XTokens(const std::string& text) {
  std::vector<std::string> out;
  // Without a line break this is npos, the loop never starts and the token list is empty.
  size_t i = text.find('\n');  // skip the "xof" header line
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      size_t j = text.find('"', i + 1);
      // The quotes stay part of the token, so a texture name compares as "\"gr01.png\"" and cannot
      // be mistaken for a keyword.
      out.push_back(text.substr(i, j - i + 1));
      i = j + 1;
    } else if (c == '{' || c == '}') {
      out.emplace_back(1, c);
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c)) || c == ';' || c == ',') {
      ++i;
    } else {
      // A word also ends at a brace, so "Mesh{" gives the two tokens "Mesh" and "{", while
      // "3;0.5," gives "3" and "0.5".
      size_t j = i;
      while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) &&
             text[j] != ';' && text[j] != ',' && text[j] != '{' && text[j] != '}')
        ++j;
      out.push_back(text.substr(i, j - i));
      i = j;
    }
  }
  return out;
}

// Faces hold indices into verts, and attrs[k] is the material number, and so the subset, of
// faces[k]. Texture names keep their quotes.
struct XMesh {
  std::vector<std::array<double, 3>> verts;
  std::vector<std::vector<int>> faces;
  std::vector<int> attrs;
  int materials = 0;
  std::vector<std::string> textures;
};

// Reads the one mesh of a generated file (Frame { FrameTransformMatrix Mesh { ... } }).
XMesh ParseX(const std::string& text) {
  XMesh m;
  std::vector<std::string> t = XTokens(text);
  size_t i = 0;
  // Compares whole tokens, so looking for "Mesh" does not stop at "MeshNormals". It leaves the
  // position just after the word, or past the end if the word is not there.
  auto seek = [&](const std::string& word) {
    while (i < t.size() && t[i] != word) ++i;
    i += 1;
  };
  // Past the end it answers "0", so a missing block reads as a count of zero and the conversions
  // do not throw on an empty string. The checks on counts in the tests then fail instead.
  auto next = [&]() { return i < t.size() ? t[i++] : std::string("0"); };
  seek("Mesh");
  // Seeking the brace separately steps over an optional name between the keyword and its block.
  seek("{");
  int nv = std::stoi(next());
  // Elements of a braced list are evaluated from left to right, so the three calls read x, y and z
  // in file order. As plain function arguments their order would not be fixed.
  for (int k = 0; k < nv; ++k)
    m.verts.push_back({std::stod(next()), std::stod(next()), std::stod(next())});
  int nf = std::stoi(next());
  for (int k = 0; k < nf; ++k) {
    int n = std::stoi(next());
    std::vector<int> f;
    for (int j = 0; j < n; ++j) f.push_back(std::stoi(next()));
    m.faces.push_back(f);
  }
  // Jumps over whatever lies between the faces and this block, such as normals or texture
  // coordinates, without parsing it.
  seek("MeshMaterialList");
  seek("{");
  // The list opens with the number of materials, then the number of faces, then one material index
  // for each face.
  m.materials = std::stoi(next());
  int na = std::stoi(next());
  for (int k = 0; k < na; ++k) m.attrs.push_back(std::stoi(next()));
  // The name sits two tokens after the keyword, behind the opening brace. The scan starts where
  // the face list ended and leaves the read position alone.
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] == "TextureFilename") m.textures.push_back(t[k + 2]);
  return m;
}

TEST_F(ContentFiles, EveryMeshIsATextXFileWithTrianglesInEverySubset) {
  for (const content::MeshFile& f : content::kMeshes) {
    SCOPED_TRACE(std::string(f.name));
    std::string text = ReadAll(Path(content::kModelsDir, f.name));
    // An unreadable file is an empty string, so it fails here and is not parsed.
    ASSERT_EQ(text.substr(0, 16), "xof 0303txt 0032");
    for (const char* block : {"MeshNormals", "MeshTextureCoords", "MeshMaterialList", "Material"})
      EXPECT_NE(text.find(block), std::string::npos) << block;
    XMesh m = ParseX(text);
    ASSERT_GT(m.verts.size(), 2u);
    // Must be fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(m.attrs.size(), m.faces.size());
    EXPECT_GE(m.materials, f.subsets);
    std::map<int, int> perSubset;
    for (size_t k = 0; k < m.faces.size(); ++k) {
      ASSERT_EQ(m.faces[k].size(), 3u);
      // A negative index turns into a huge size_t and fails this check as well.
      for (int v : m.faces[k]) ASSERT_LT(static_cast<size_t>(v), m.verts.size());
      ++perSubset[m.attrs[k]];
    }
    // The map's operator[] gives 0 for a subset that no face used, so a gap in the numbering fails
    // here. More materials than subsets are allowed.
    for (int s = 0; s < f.subsets; ++s) EXPECT_GT(perSubset[s], 0) << "subset " << s;
    EXPECT_LE(m.faces.size(), 4000u) << "meshes stay small";
  }
}

// (b - a) x (c - a) of a face: with clockwise front faces it points out of the front.
std::array<double, 3> FaceNormal(const XMesh& m, size_t k) {
  const auto& a = m.verts[m.faces[k][0]];
  const auto& b = m.verts[m.faces[k][1]];
  const auto& c = m.verts[m.faces[k][2]];
  double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  // For a = (0,0,0), b = (0,0,1), c = (1,0,0) the edges are (0,0,1) and (1,0,0), and the result is
  // (0,1,0), up. The length is not scaled to 1, as the tests look only at signs. A face without
  // area gives zeros and fails their strict comparisons.
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

TEST_F(ContentFiles, FloorFacesUpAndMarkerQuadFacesTheEye) {
  XMesh floor = ParseX(ReadAll(Path(content::kModelsDir, "floor.x")));
  ASSERT_EQ(floor.faces.size(), 2u);
  for (size_t k = 0; k < 2; ++k) EXPECT_GT(FaceNormal(floor, k)[1], 0) << "floor face " << k;
  ASSERT_EQ(floor.textures.size(), 1u);
  EXPECT_EQ(floor.textures[0], "\"gr01.png\"");
  for (const auto& v : floor.verts) {
    EXPECT_DOUBLE_EQ(std::abs(v[0]), 1.0);
    EXPECT_DOUBLE_EQ(v[1], 0.0);
    EXPECT_DOUBLE_EQ(std::abs(v[2]), 1.0);
  }
  // The billboard turn leaves the quad's -z side towards the eye.
  XMesh cross = ParseX(ReadAll(Path(content::kModelsDir, "cross.x")));
  ASSERT_EQ(cross.faces.size(), 2u);
  for (size_t k = 0; k < 2; ++k) EXPECT_LT(FaceNormal(cross, k)[2], 0) << "cross face " << k;
  for (const auto& v : cross.verts) EXPECT_DOUBLE_EQ(v[2], 0.0);
}

TEST_F(ContentFiles, SoundsAreShortMonoPcmWaves) {
  for (std::string_view name : content::kSounds) {
    SCOPED_TRACE(std::string(name));
    std::string b = ReadAll(Path(content::kSoundsDir, name));
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own id and size field, which are 8 bytes.
    EXPECT_EQ(Little(b, 4, 4), b.size() - 8);
    EXPECT_EQ(b.substr(8, 4), "WAVE");
    // Walk the chunks in order; every size is even so no padding is needed.
    std::vector<std::string> order;
    // The first chunk follows "RIFF", the size and "WAVE", 12 bytes in all.
    size_t at = 12, dataSize = 0;
    while (at + 8 <= b.size()) {
      std::string id = b.substr(at, 4);
      uint32_t size = Little(b, at + 4, 4);
      // Fatal, so that a wrong size cannot send the field reads below past the buffer.
      ASSERT_LE(at + 8 + size, b.size()) << id << " runs past the end";
      EXPECT_EQ(size % 2, 0u) << id;
      order.push_back(id);
      if (id == "fmt ") {
        ASSERT_GE(size, 16u);
        EXPECT_EQ(Little(b, at + 8, 2), 1u);       // PCM
        EXPECT_EQ(Little(b, at + 10, 2), 1u);      // mono
        EXPECT_EQ(Little(b, at + 12, 4), 44100u);  // rate
        // One channel of 16-bit samples takes 2 bytes a frame.
        EXPECT_EQ(Little(b, at + 20, 2), 2u);      // block align
        EXPECT_EQ(Little(b, at + 22, 2), 16u);     // bits
      }
      if (id == "data") dataSize = size;
      // Steps over the 8-byte chunk header and its contents: a 16-byte "fmt " chunk at 12 leads to
      // 12 + 8 + 16 = 36.
      at += 8 + size;
    }
    EXPECT_EQ(at, b.size());
    // At 2 bytes a sample a second is 88200 bytes, so the data must be over 8820 and under 88200
    // bytes.
    EXPECT_GT(dataSize, 44100u / 10 * 2) << "at least a tenth of a second";
    EXPECT_LT(dataSize, 44100u * 2) << "under a second";
    std::vector<std::string> expected = {"fmt ", "data"};
    // Here an extra chunk stands before the samples, so a reader that expects "data" straight
    // after "fmt " would miss them.
    if (name == "chest_close.wav") expected = {"fmt ", "LIST", "data"};
    EXPECT_EQ(order, expected);
  }
}

TEST_F(ContentFiles, SettingsStartWindowedWithTheLogOnAndExplainEveryKey) {
  std::istringstream in(ReadAll(dir_ + "/" + std::string(content::kSettingsFile)));
  std::map<std::string, std::string> values;
  std::string line, section, previous;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      section = line.substr(1, line.find(']') - 1);
    } else if (size_t eq = line.find('='); eq != std::string::npos && line[0] != ';') {
      // Splits at the first '=' and stores the rest unchanged. Spaces, or a carriage return kept
      // by the binary read, would become part of the value and fail the comparison.
      values[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
      // The line directly above must be a comment; a blank line between the two fails, as substr
      // of an empty string is empty.
      EXPECT_EQ(previous.substr(0, 1), ";") << "no comment above " << line;
    }
    previous = line;
  }
  // Whole maps are compared, so an extra key fails just like a missing one. The same map checks
  // the README below, so a new setting needs the file, the README and this list changed together.
  const std::map<std::string, std::string> expected = {{"settings/resolution_detect", "0"},
                                                       {"settings/resolution_width", "1024"},
                                                       {"settings/resolution_height", "768"},
                                                       {"settings/fullscreen", "0"},
                                                       {"settings/debug", "1"},
                                                       {"settings/log", "1"},
                                                       {"settings/range", "1"},
                                                       {"settings/aim", "1"},
                                                       {"settings/bindings", "1"},
                                                       {"settings/visible_shots", "1"},
                                                       {"settings/frame_limit", "-1"},
                                                       {"settings/pause_on_focus_loss", "1"},
                                                       {"settings/master_volume", "100"},
                                                       {"settings/shot_sounds", "1"},
                                                       {"settings/mouse_sensitivity", "1"},
                                                       {"settings/invert_mouse", "0"},
                                                       {"settings/settings_page", "1"},
                                                       {"settings/window_frame", "1"},
                                                       {"settings/ui_scale", "100"},
                                                       {"settings/keymap_walk_forward", "87"},
                                                       {"settings/keymap_walk_back", "83"},
                                                       {"settings/keymap_walk_left", "65"},
                                                       {"settings/keymap_walk_right", "68"},
                                                       {"settings/keymap_run", "160"},
                                                       {"settings/keymap_inventory", "69"},
                                                       {"settings/keymap_workshop_up", "69"},
                                                       {"settings/keymap_workshop_down", "81"},
                                                       {"settings/keymap_turn_left", "37"},
                                                       {"settings/keymap_turn_right", "39"},
                                                       {"settings/keymap_part_up", "38"},
                                                       {"settings/keymap_part_down", "40"},
                                                       {"settings/keymap_slot_back", "162"},
                                                       {"settings/keymap_slot_forward", "163"},
                                                       {"settings/build_figures", "1"},
                                                       {"settings/frame_weapon", "1"},
                                                       {"global/version", "v0.9 P.ALPHA"}};
  EXPECT_EQ(values, expected);

  // The README's settings table has one row for each key with the shipped value.
  std::istringstream readme(
      ReadAll((std::filesystem::path(CINDER_TEST_DATA).parent_path().parent_path() / "README.md")
                  .string()));
  std::map<std::string, std::string> documented;
  bool inTable = false;
  while (std::getline(readme, line)) {
    if (line.rfind("| section | key | missing | shipped |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    // The first line that does not start with a bar ends the table, so later tables are not read.
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    std::istringstream row(line.substr(1));
    for (std::string cell; std::getline(row, cell, '|');) {
      const size_t b = cell.find_first_not_of(' '), e = cell.find_last_not_of(' ');
      cells.push_back(b == std::string::npos ? "" : cell.substr(b, e - b + 1));
    }
    // "| settings | log | 1 | 1 |" splits into four trimmed cells, and cells[3] is the shipped
    // value. The row of dashes under the heading is skipped.
    if (cells.size() >= 4 && cells[0] != "---") documented[cells[0] + "/" + cells[1]] = cells[3];
  }
  EXPECT_EQ(documented, expected);
}

}  // namespace
