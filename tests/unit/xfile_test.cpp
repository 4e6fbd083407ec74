/*
 * Feeds X-format text to ParseXText and to the loaders above it, then compares what comes out with
 * hand-worked results. Two tables drive the parser tests: good bodies checked by counts and an
 * optional callback, and malformed files checked by a fragment of the error and an emptied mesh.
 * Further tests cover the memory budget, truncated input, and fixtures loaded through a
 * RecordingDevice. The last test loads a mixed set of files twice, before and after DecodeAhead,
 * and requires identical results and messages. It depends on a current platform being set first
 * and removed only after decoding ahead has finished.
 */
#include "platform/decode/xfile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/assets.h"
#include "platform/platform.h"
#include "state/sound.h"
#include "support/wav_bytes.h"
#include "testkit/recording_device.h"
#include "testkit/scripted_platform.h"

namespace {

const char* const kHeader = "xof 0303txt 0032\n";

// Puts the header in front of body, so the good cases hold only objects. A caller that does not
// want the message may leave error null.
bool Parse(const std::string& body, MeshData* out, std::string* error = nullptr) {
  std::string text = kHeader + body;
  return ParseXText(text.data(), text.size(), "t.x", out, error);
}

// Compares within an absolute 1e-5 because transformed and renormalised components, such as
// 0.894427, are rounded and would not match exactly.
void ExpectVec(const Vec3& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
}

// One mesh in its shortest form: a vertex count, the positions, a face count, then each face as
// its corner count and indices. The first 40 characters stop after "3;0", inside the face, which
// one of the truncation cases relies on.
const char* const kTriangle = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }\n";

// A body that must parse, with the sizes expected afterwards. The materials count includes the
// default material that a mesh without a material list receives, so the plain triangle expects 1.
struct GoodCase {
  const char* name;
  std::string body;
  size_t vertices, triangles, materials;
  // May be null when the counts alone settle the case; the loop tests it before calling.
  std::function<void(const MeshData&)> check;
};

TEST(XFileReader, ReadsGoodFiles) {
  const GoodCase cases[] = {
      {"plain triangle: zero normals and coordinates, one default material", kTriangle, 3, 1, 1,
       [](const MeshData& m) {
         EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
         EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0}));
         ExpectVec(m.vertices[1].position, 1, 0, 0);
         ExpectVec(m.vertices[2].normal, 0, 0, 0);
         // Exact comparison is fine here: the value is a plain zero filled in for absent
         // coordinates, not the result of arithmetic.
         EXPECT_EQ(m.vertices[2].u, 0.0f);
         EXPECT_EQ(m.materials[0].material.diffuse.r, 1.0f);
       }},
      {"templates, header object and comments are skipped",
       "// comment with a { brace\n"
       "template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; [...] }\n"
       "Header { 1; 0; 1; }\n"
       "# another comment }\n" +
           std::string(kTriangle),
       3, 1, 1, nullptr},
      {"a quad and a pentagon become fans",
       "Mesh { 5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, -1;0.5;0;; 2; 4;0,1,2,3;, 5;0,1,2,3,4;; }", 5, 5,
       1,
       [](const MeshData& m) {
         // Both fans start from their face's first corner. The quad 0,1,2,3 gives (0,1,2) and
         // (0,2,3), the pentagon gives three more, so 2 + 3 = 5 triangles, while the five
         // positions stay shared between the faces.
         EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3, 0, 3, 4}));
       }},
      {"normals with their own face indices split shared positions",
       "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
       " MeshNormals { 2; 0;0;-1;, 0;1;0;; 2; 3;0,0,0;, 3;1,1,1;; } }",
       6, 2, 1,
       [](const MeshData& m) {
         // Positions 0 and 2 appear with both normals.
         EXPECT_NE(m.indices[0], m.indices[3]);
         // The faces are 0,1,2 and 0,2,3, so slots 0 and 3 both mean position 0, and slots 2 and 4
         // both mean position 2. Those two positions need a second vertex for the second normal: 4
         // + 2 = 6 vertices.
         EXPECT_NE(m.indices[2], m.indices[4]);
         ExpectVec(m.vertices[m.indices[0]].normal, 0, 0, -1);
         ExpectVec(m.vertices[m.indices[3]].normal, 0, 1, 0);
         ExpectVec(m.vertices[m.indices[3]].position, 0, 0, 0);
       }},
      {"texture coordinates follow the positions",
       "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
       " MeshTextureCoords { 3; 0.25;0.5;, 1;0;, 0;1;; } }",
       3, 1, 1,
       [](const MeshData& m) {
         EXPECT_FLOAT_EQ(m.vertices[0].u, 0.25f);
         EXPECT_FLOAT_EQ(m.vertices[0].v, 0.5f);
         EXPECT_FLOAT_EQ(m.vertices[2].v, 1.0f);
       }},
      {"inline materials: values, texture name, ambient 0, attribute per face",
       "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
       " MeshMaterialList { 2; 2; 1, 0;;\n"
       "  Material { 0.1;0.2;0.3;0.4;; 12.5; 0.5;0.6;0.7;; 0.01;0.02;0.03;; }\n"
       "  Material Tex { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"pips\\pip00.png\"; } }\n"
       " } }",
       4, 2, 2,
       [](const MeshData& m) {
         EXPECT_EQ(m.attributes, (std::vector<uint32_t>{1, 0}));
         const Material& a = m.materials[0].material;
         // Values are read in the order diffuse with alpha, power, specular, emissive. The inputs
         // all differ, so a shifted or swapped field would show up in these checks.
         EXPECT_FLOAT_EQ(a.diffuse.g, 0.2f);
         EXPECT_FLOAT_EQ(a.diffuse.a, 0.4f);
         EXPECT_FLOAT_EQ(a.power, 12.5f);
         EXPECT_FLOAT_EQ(a.specular.b, 0.7f);
         EXPECT_FLOAT_EQ(a.emissive.r, 0.01f);
         // The text has no ambient entry. Alpha is part of the sum, so it has to be zero as well.
         EXPECT_EQ(a.ambient.r + a.ambient.g + a.ambient.b + a.ambient.a, 0.0f);
         EXPECT_EQ(m.materials[0].textureFile, "");
         // After C++ unescaping, both the input and the expected name hold a single backslash. The
         // reader must keep it as it is and not treat it as the start of an escape.
         EXPECT_EQ(m.materials[1].textureFile, "pips\\pip00.png");
       }},
      {"materials referenced by name, defined before and after the mesh",
       "Material Early { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }\n"
       "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
       " MeshMaterialList { 2; 2; 0, 1;; { Late } { Early } } }\n"
       "Material Late { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; }\n",
       4, 2, 2,
       [](const MeshData& m) {
         // Slots follow the order of the references, not of the definitions: Late comes first
         // although it is defined last. Its definition also follows the mesh, so the name cannot
         // be settled from the text read up to the reference.
         EXPECT_EQ(m.materials[0].material.diffuse.g, 1.0f);
         EXPECT_EQ(m.materials[1].material.diffuse.r, 1.0f);
       }},
      {"fewer material indices than faces: the last one holds",
       "Mesh { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 3; 3;0,1,2;, 3;0,2,3;, 3;1,2,3;;\n"
       " MeshMaterialList { 2; 2; 0, 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n"
       " Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       4, 3, 2,
       [](const MeshData& m) {
         // Three faces but only the indices 0 and 1: the third face repeats the 1.
         EXPECT_EQ(m.attributes, (std::vector<uint32_t>{0, 1, 1}));
       }},
      {"nested frames: the inner transform first, then the outer",
       "Frame Outer {\n"
       " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n"
       " Frame Inner {\n"
       "  Mesh { 3; 1;0;0;, 0;1;0;, 0;0;1;; 1; 3;0,1,2;; }\n"
       "  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 0,0,0,1;; }\n"
       " }\n"
       "}",
       3, 1, 1,
       [](const MeshData& m) {
         // (1,0,0) is doubled to (2,0,0) and then moved by 10 to x = 12; the opposite order would
         // give (1 + 10) * 2 = 22. The inner matrix stands after its mesh in the text, so a
         // frame's transform has to reach meshes read before it.
         ExpectVec(m.vertices[0].position, 12, 0, 0);
         ExpectVec(m.vertices[1].position, 10, 2, 0);
       }},
      {"normals move with the inverse transpose of the frame (rotation, unequal scale)",
       "Frame {\n"
       " FrameTransformMatrix { 0,0,-1,0, 0,1,0,0, 1,0,0,0, 0,0,0,1;; }\n"  // rotation Y pi/2
       " Frame { FrameTransformMatrix { 2,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
       "  Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
       "   MeshNormals { 2; 1;0;0;, 0.70710678;0.70710678;0;; 1; 3;0,1,1;; } } } }",
       3, 1, 1,
       [](const MeshData& m) {
         // (1,0,0) scaled by 2 then turned to (0,0,-2).
         ExpectVec(m.vertices[m.indices[1]].position, 0, 0, -2);
         // Halving x and renormalising leaves (1,0,0) unchanged, so this normal shows the rotation
         // alone; the next one shows the unequal scale too.
         ExpectVec(m.vertices[m.indices[0]].normal, 0, 0, -1);
         // (1,1,0)/sqrt2 through diag(1/2,1,1): (0.5,1,0)/|..| = (0.4472, 0.8944, 0), then
         // turned about Y: (x,y,z) -> (z,y,-x).
         ExpectVec(m.vertices[m.indices[1]].normal, 0, 0.894427f, -0.447214f);
       }},
      {"two meshes merge: indices and attributes continue after the first",
       "Frame A { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }\n"
       " Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
       "  MeshMaterialList { 2; 1; 1;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }\n"
       "   Material { 0;1;0;1;; 0; 0;0;0;; 0;0;0;; } } } }\n"
       "Mesh { 3; 0;0;1;, 1;0;1;, 0;1;1;; 1; 3;2,1,0;;\n"
       " MeshMaterialList { 1; 1; 0;; Material { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       6, 2, 3,
       [](const MeshData& m) {
         // The second mesh's 2,1,0 is shifted by the first mesh's three vertices to 5,4,3. This
         // also shows that vertices stay in the order of the positions and not in the order the
         // faces first use them.
         EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 5, 4, 3}));
         // The second mesh's material index 0 is shifted by the two materials of the first mesh
         // and becomes 2.
         EXPECT_EQ(m.attributes, (std::vector<uint32_t>{1, 2}));
         ExpectVec(m.vertices[0].position, 0, 5, 0);  // only the first is in the frame
         ExpectVec(m.vertices[3].position, 0, 0, 1);
         EXPECT_EQ(m.materials[2].material.diffuse.b, 1.0f);
       }},
      {"a material name defined again stands for its last definition",
       "Material Twice { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; }\n"
       "Material Twice { 0;0;1;1;; 0; 0;0;0;; 0;0;0;; }\n"
       "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
       " MeshMaterialList { 1; 1; 0;; { Twice } } }\n",
       3, 1, 1,
       [](const MeshData& m) {
         EXPECT_EQ(m.materials[0].material.diffuse.r, 0.0f);
         EXPECT_EQ(m.materials[0].material.diffuse.b, 1.0f);
       }},
      {"unknown objects inside a mesh and a frame are skipped",
       "Frame { AnimationKey { 1; 2; { x } } Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
       " VertexDuplicationIndices { 3; 3; 0, 1, 2; } } }",
       3, 1, 1, nullptr},
  };
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData m;
    std::string error;
    // A failed parse ends the whole test at this case, because the callbacks below index into the
    // result.
    ASSERT_TRUE(Parse(c.body, &m, &error)) << error;
    EXPECT_EQ(m.vertices.size(), c.vertices);
    EXPECT_EQ(m.indices.size(), 3 * c.triangles);
    EXPECT_EQ(m.attributes.size(), c.triangles);
    EXPECT_EQ(m.materials.size(), c.materials);
    if (c.check) c.check(m);
  }
}

// Unlike GoodCase, the text carries its own header, so that an empty file and a wrong header can
// be cases too.
struct BadCase {
  const char* name;
  std::string text;  // whole file
  const char* message;
};

TEST(XFileReader, RefusesMalformedFilesWithFileAndLine) {
  std::string deep = kHeader;
  // As many frames are closed as are opened, so the text is not cut short and the nesting depth is
  // what has to be refused.
  for (int i = 0; i < 200; ++i) deep += "Frame {\n";
  for (int i = 0; i < 200; ++i) deep += "}\n";
  const std::string h = kHeader;
  const BadCase cases[] = {
      {"empty", "", "t.x:1: not an X file"},
      {"binary form", "xof 0303bin 0032 ....", "t.x:1: only the text form"},
      {"no mesh", h + "Header { 1; 0; 1; }", "t.x: no mesh"},
      {"truncated in the vertices", h + "Mesh {\n3;\n0;0;0;,\n1;0", "t.x:5: unexpected end"},
      {"truncated before the closing brace", h + std::string(kTriangle).substr(0, 40),
       "unexpected end"},
      {"index beyond the vertex count", h + "Mesh {\n2; 0;0;0;, 1;0;0;;\n1;\n3;0,1,2;; }",
       "t.x:5: vertex index 2"},
      {"huge vertex count", h + "Mesh {\n4000000000;\n0;0;0;; }", "t.x:3: vertex count"},
      {"huge face vertex count", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;;\n1;\n99999999;0,1,2;; }",
       "t.x:4: face vertex count"},
      {"more vertices than the bytes left could spell", h + "Mesh {\n4;\n0;0;0;,1;0;0;,1;1 }",
       "t.x:3: vertex count 4 is more than the file holds"},
      {"face of two vertices", h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1;\n2;0,1;; }",
       "t.x:3: face 0 has 2"},
      {"normal faces do not match the faces",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\nMeshNormals { 1; 0;0;1;;\n2; "
           "3;0,0,0;, 3;0,0,0;; } }",
       "t.x:4: 2 normal faces for 1"},
      {"texture coordinates do not match the vertices",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\nMeshTextureCoords {\n2; 0;0;, 1;1;; } "
           "}",
       "t.x:4: 2 texture coordinates"},
      {"material index beyond the list",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\nMeshMaterialList { 1; 1;\n3;; "
           "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       "t.x:4: material index 3"},
      {"material list short of materials",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\nMeshMaterialList { 2; 1; 0;; "
           "Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }",
       "names 1 of 2 materials"},
      {"unknown material reference",
       h + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\nMeshMaterialList { 1; 1; 0;;\n{ Nope "
           "} } }",
       "t.x:4: unknown material 'Nope'"},
      {"garbage in a number", h + "Mesh {\n3;\n0;0;0;, 1;zz;0;, 0;1;0;; }",
       "t.x:4: expected a number"},
      {"not a finite number", h + "Mesh { 3; nan;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }", "number"},
      {"unterminated string",
       h + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"x.png; } }",
       "unterminated string"},
      {"stray closing brace", h + "}\n", "t.x:2: expected an object"},
      {"frames nested without end", deep, "frames nested too deeply"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshData m;
    m.indices = {1, 2, 3};  // must be cleared
    std::string error;
    EXPECT_FALSE(ParseXText(c.text.data(), c.text.size(), "t.x", &m, &error));
    // A search and not an equality test, as some cases name just the words and leave out the
    // position.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(m.Empty());
    EXPECT_TRUE(m.vertices.empty() && m.materials.empty() && m.attributes.empty());
  }
}

// Honest files that would take more memory than one mesh may: refused before the memory is
// taken. A face of n corners makes n - 2 triangles, a reference of three bytes a whole material.
TEST(XFileReader, RefusesMeshesLargerThanTheBudgetAllows) {
  // At two bytes a corner this is about 12 MB of text, yet it stands for 5,999,998 triangles,
  // whose 32-bit indices alone take about 72 MB.
  const int n = 6'000'000;
  std::string fan =
      std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; " + std::to_string(n) + ";";
  fan.reserve(fan.size() + 2 * n + 8);
  // The corners cycle through 0, 1 and 2, so each index is valid and the size remains the only
  // ground for refusal.
  for (int i = 0; i < n; ++i) fan += i % 3 == 0 ? "0," : i % 3 == 1 ? "1," : "2,";
  fan += ";; }";
  std::string list = std::string(kHeader) + "Mesh { 2500000;";
  // Six bytes a position make 15,000,000 bytes, still below the 16 MiB (16,777,216 bytes) asserted
  // further down.
  for (int i = 0; i < 2'500'000; ++i) list += "0,0,0,";
  list += "; 1; 3;0,1,2;; }";
  std::string materials = std::string(kHeader) + "Material a { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n" +
                          kTriangle + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n" +
                          "MeshMaterialList { 1000000; 1; 0;;";
  // Three bytes a reference make only 3 MB of text for a million materials, all naming the one
  // definition at the top.
  for (int i = 0; i < 1'000'000; ++i) materials += "{a}";
  materials += "} }";
  for (const std::string* text : {&fan, &list, &materials}) {
    ASSERT_LT(text->size(), 16u << 20);  // each file is within the size the reader reads
    MeshData m;
    std::string error;
    EXPECT_FALSE(ParseXText(text->data(), text->size(), "big.x", &m, &error));
    EXPECT_NE(error.find("the mesh needs more than 96 MiB"), std::string::npos) << error;
    EXPECT_TRUE(m.Empty() && m.vertices.empty() && m.materials.empty());
  }
}

// Every prefix of a good file either parses or is refused cleanly (no crash, empty result).
TEST(XFileReader, EveryTruncationIsHandled) {
  // Binary mode keeps line endings untouched, so the prefixes are cut from the bytes as stored.
  FILE* f = std::fopen(CINDER_TEST_DATA "/xfiles/cube.x", "rb");
  ASSERT_NE(f, nullptr);
  std::string text(4096, '\0');
  // At most 4096 bytes are taken, and the string shrinks to the number actually read, so no zero
  // padding is parsed.
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  int refused = 0;
  // The buffer stays whole and only the length passed changes, so the reader must stop at n and
  // cannot count on a terminator there. The complete text is left out, since n stops one short of
  // it.
  for (size_t n = 0; n < text.size(); ++n) {
    MeshData m;
    std::string error;
    if (!ParseXText(text.data(), n, "cube.x", &m, &error)) {
      ++refused;
      EXPECT_TRUE(m.Empty() && m.vertices.empty());
      // rfind with start position 0 can match only at the beginning, so this asks whether the
      // message starts with the file name.
      EXPECT_EQ(error.rfind("cube.x", 0), 0u);
    }
  }
  // Allows at most 19 prefixes to parse. Without it the loop would also pass if the reader
  // accepted nearly everything, as accepted prefixes are not looked at.
  EXPECT_GT(refused, static_cast<int>(text.size()) - 20);  // only the last bytes are optional
}

TEST(XFileReader, LoadsFixtureFilesThroughTheRecordingDevice) {
  RecordingDevice device;
  auto cube = LoadMeshFile(device, CINDER_TEST_DATA "/xfiles/cube.x");
  const MeshData& m = cube->Data();
  ASSERT_FALSE(cube->Empty());
  EXPECT_EQ(m.vertices.size(), 24u);  // eight corners, three normals each
  // Six sides of two triangles with three indices each.
  EXPECT_EQ(m.indices.size(), 36u);
  ASSERT_EQ(cube->Materials().size(), 2u);
  EXPECT_EQ(cube->Materials()[0].material.diffuse.r, 1.0f);  // the referenced "Red"
  EXPECT_FLOAT_EQ(cube->Materials()[0].material.power, 10.0f);
  EXPECT_EQ(cube->Materials()[1].textureFile, "blue.png");
  EXPECT_FLOAT_EQ(cube->Materials()[1].material.diffuse.a, 0.5f);
  // The frame lifts the cube by one: its top face (subset 1) is at y = 1.5.
  float d = 0;
  EXPECT_TRUE(cube->IntersectSubset(1, {0, 10, 0}, {0, -1, 0}, &d));
  // The ray starts at y = 10 and meets the top at 1.5, hence 8.5.
  EXPECT_NEAR(d, 8.5f, 1e-5f);
  // The same ray finds nothing in subset 0, so a hit has to come from the subset asked for and not
  // from the mesh as a whole.
  EXPECT_FALSE(cube->IntersectSubset(0, {0, 10, 0}, {0, -1, 0}, &d));
  EXPECT_TRUE(cube->IntersectSubset(0, {0, 1, -10}, {0, 0, 1}, &d));
  // From z = -10 to the near side at z = -0.5 is 9.5.
  EXPECT_NEAR(d, 9.5f, 1e-5f);

  for (const char* bad : {"/xfiles/truncated.x", "/xfiles/garbage.x", "/xfiles/missing.x"}) {
    SCOPED_TRACE(bad);
    testing::internal::CaptureStderr();
    auto mesh = LoadMeshFile(device, (std::string(CINDER_TEST_DATA) + bad).c_str());
    std::string err = testing::internal::GetCapturedStderr();
    // A failed load still returns a mesh object, only an empty one; the reason goes to stderr and
    // must name the path.
    EXPECT_TRUE(mesh->Empty());
    EXPECT_NE(err.find(bad), std::string::npos) << err;
  }
}

// Decoded ahead, every file gives what its loader gives alone, messages included, at the point
// it is loaded: meshes good, broken and missing, PNG headers (the test platform decodes their
// size), one over what is left of the budget, one that is no PNG, a missing one; sounds good,
// unplayable, without samples, missing and unreadable (a folder); a PNG past the pixels allowed
// ahead is left to its loader, and a path not asked for is read as usual.
TEST(DecodeAhead, GivesWhatTheLoadersGiveAlone) {
  ScriptedPlatform platform;
  // The platform is a local of this test, so the pointer set here has to be taken back before the
  // test returns.
  SetCurrentPlatform(&platform);
  const std::string dir = std::string(CINDER_TEST_OUTPUT) + "/decode_ahead";
  std::filesystem::create_directories(dir);
  auto png = [&](const char* name, uint32_t w, uint32_t h) {
    // Only the start of a PNG: the 8-byte signature, the length 13 and type of the IHDR chunk,
    // then width at offset 16 and height at offset 20. No pixel data follows.
    uint8_t header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                          0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (int k = 0; k < 4; ++k) {
      // PNG stores sizes with the high byte first: a width of 64 becomes 0, 0, 0, 64.
      header[16 + k] = static_cast<uint8_t>(w >> (24 - 8 * k));
      header[20 + k] = static_cast<uint8_t>(h >> (24 - 8 * k));
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is handed out.
    std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<char*>(header), 24);
    return dir + "/" + name;
  };
  std::ofstream(dir + "/junk.png") << "no image here";
  auto wave = [&](const char* name, const std::string& bytes) {
    // Writing a std::string sends its full length, so zero bytes inside the wave data do not cut
    // it short.
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return dir + "/" + name;
  };
  // A directory under a sound's name exists but cannot be read as a file, which gives a different
  // failure from a missing path.
  std::filesystem::create_directories(dir + "/folder.wav");
  const std::string data = CINDER_TEST_DATA;
  struct File {
    std::string path;
    // Passed on only for textures; meshes and sounds carry a 0 that is not used.
    uint64_t budget;  // what is left for this texture's pixels
  };
  // With a budget of 1000 bytes at four bytes a pixel, the 8 x 4 image needs 128 and fits, while
  // the 64 x 64 one needs 16384 and does not.
  const std::vector<File> files = {
      {data + "/xfiles/cube.x", 0},
      {data + "/xfiles/garbage.x", 0},
      {data + "/xfiles/missing.x", 0},
      {png("small.png", 8, 4), 1000},
      {png("large.png", 64, 64), 1000},
      {png("allowed.png", 16, 16), UINT64_MAX},
      {dir + "/junk.png", UINT64_MAX},
      {dir + "/missing.png", UINT64_MAX},
      {data + "/xfiles/quad.x", 0},
      {wave("good.wav", wav::File(wav::Format(1, 1, 22050, 16), wav::Pcm16({1, 2, 3}))), 0},
      {wave("eleven_bits.wav", wav::File(wav::Format(1, 1, 22050, 11), "")), 0},
      {wave("no_data.wav", wav::Riff(wav::Chunk("fmt ", wav::Format(1, 1, 22050, 16)))), 0},
      {dir + "/missing.wav", 0},
      {dir + "/folder.wav", 0},
  };
  RecordingDevice device;
  // Each file's result in words, and what it said.
  auto loadAll = [&] {
    std::string out;
    for (const File& f : files) {
      // Capturing separately for each file ties a message to the file that caused it, so the
      // comparison also notices one that moved to another file.
      testing::internal::CaptureStderr();
      // The length test comes first because size() - 2 would wrap around for a shorter path and
      // compare would throw.
      if (f.path.size() > 2 && f.path.compare(f.path.size() - 2, 2, ".x") == 0) {
        auto mesh = LoadMeshFile(device, f.path.c_str());
        out += std::to_string(mesh->Data().vertices.size()) + " vertices";
      } else if (f.path.size() > 4 && f.path.compare(f.path.size() - 4, 4, ".wav") == 0) {
        SoundSlot slot;
        LoadSoundFile(f.path.c_str(), 1.0f, &slot);
        out += std::to_string(slot.samples.size()) + " bytes of samples";
      } else {
        auto texture = LoadTextureFile(device, f.path.c_str(), f.budget);
        out += std::to_string(texture->Width()) + "x" + std::to_string(texture->Height());
      }
      out += " | " + testing::internal::GetCapturedStderr() + "\n";
    }
    return out;
  };
  // Must run before DecodeAhead, as it is the reference for what the loaders do without help.
  const std::string alone = loadAll();
  // These searches make sure the reference holds the outcomes of interest; two runs that failed
  // alike would otherwise compare equal and prove nothing.
  EXPECT_NE(alone.find("24 vertices"), std::string::npos) << alone;  // the cube
  EXPECT_NE(alone.find("more than"), std::string::npos) << alone;    // the large one's budget
  EXPECT_NE(alone.find("6 bytes of samples"), std::string::npos) << alone;  // the good sound
  EXPECT_NE(alone.find("folder.wav skipped: it cannot be read (error 0x80070015)"),
            std::string::npos)
      << alone;
  std::vector<std::string> paths;
  // quad.x is held back from the list but still loaded in both runs, which covers a path that was
  // not asked for.
  for (const File& f : files)
    if (f.path.find("quad.x") == std::string::npos) paths.push_back(f.path);
  // 16 x 16 x 4 bytes fit ahead, 64 x 64 x 4 do not.
  DecodeAhead(paths, 2048);
  EXPECT_EQ(loadAll(), alone);
  // Decoding ahead uses the current platform, so it is ended while that platform is still set and
  // alive.
  FinishDecodingAhead();
  SetCurrentPlatform(nullptr);
}

}  // namespace
