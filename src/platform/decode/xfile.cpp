/*
 * Reads the text form of an X file into one merged triangle mesh. The Lexer cuts the text into
 * tokens, and the Parser walks them by recursive descent, twice: the first pass gathers the named
 * top-level materials, so that a mesh in the second may refer to one defined after it. Each mesh
 * is read into a ParsedMesh of its own, which Merge appends to the output; when a frame closes, it
 * moves the vertices added since it opened. A failure records its message, returns false up
 * through the callers and leaves the output empty.
 */
#include "platform/decode/xfile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/content_budget.h"

namespace {

enum class Tok { End, Word, String, Open, Close, Guid, Bad };

// The text is a view into the input and not terminated, so it must not outlive the input. For Bad
// it is the error message instead. The line is the one where the token starts.
struct Token {
  Tok type = Tok::End;
  std::string_view text;
  int line = 1;
};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
bool IsSeparator(char c) {
  return c == ',' || c == ';';
}
// These characters end a word even without a blank before them: "Mesh{" gives a word and an
// opening brace. The two-character "//" is tested in Scan, since a single '/' may be part of a
// word.
bool EndsWord(char c) {
  return IsSpace(c) || IsSeparator(c) || c == '{' || c == '}' || c == '<' || c == '>' || c == '"' ||
         c == '#';
}

// For the type words of the format, whose ASCII case is ignored. Names of materials are compared
// exactly, through the map.
bool SameWord(std::string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Splits X text into words, strings, braces and GUIDs. Commas and semicolons separate values and
// carry no meaning of their own here; comments run from // or # to the end of the line.
class Lexer {
 public:
  Lexer(const char* text, size_t size, size_t start) : text_(text), size_(size), pos_(start) {}

  // Looks one token ahead. The reference is to the single slot next_, which the next scan
  // overwrites; Next returns a copy for that reason.
  const Token& Peek() {
    if (!peeked_) {
      next_ = Scan();
      peeked_ = true;
    }
    return next_;
  }
  Token Next() {
    Peek();
    peeked_ = false;
    return next_;
  }
  // Bytes not yet read: every value still to come needs at least one of them.
  size_t Remaining() const { return size_ - pos_; }
  int line() const { return line_; }

 private:
  Token Scan() {
    // Loops because a comment may be followed by blanks and by further comments.
    for (;;) {
      while (pos_ < size_ && (IsSpace(text_[pos_]) || IsSeparator(text_[pos_]))) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (pos_ >= size_) return Token{Tok::End, {}, line_};
      char c = text_[pos_];
      bool comment = c == '#' || (c == '/' && pos_ + 1 < size_ && text_[pos_ + 1] == '/');
      if (!comment) break;
      while (pos_ < size_ && text_[pos_] != '\n') ++pos_;
    }
    Token t;
    t.line = line_;
    size_t start = pos_;
    char c = text_[pos_];
    if (c == '{' || c == '}') {
      ++pos_;
      t.type = c == '{' ? Tok::Open : Tok::Close;
      t.text = std::string_view(text_ + start, 1);
      return t;
    }
    // There are no escapes: a backslash in a string is an ordinary character and the next quote
    // ends it. A string may span lines, which are counted here while t.line keeps the first one.
    if (c == '"' || c == '<') {
      char close = c == '"' ? '"' : '>';
      ++pos_;
      while (pos_ < size_ && text_[pos_] != close) {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
      }
      if (pos_ >= size_) {
        t.type = Tok::Bad;
        t.text = c == '"' ? "unterminated string" : "unterminated GUID";
        return t;
      }
      t.type = c == '"' ? Tok::String : Tok::Guid;
      t.text = std::string_view(text_ + start + 1, pos_ - start - 1);
      ++pos_;
      return t;
    }
    if (c == '>') {
      ++pos_;
      t.type = Tok::Bad;
      t.text = "stray '>'";
      return t;
    }
    // Takes at least one character, because all that could end a word at once was handled above.
    // Without that the lexer would return empty words forever.
    while (pos_ < size_ && !EndsWord(text_[pos_]) &&
           !(text_[pos_] == '/' && pos_ + 1 < size_ && text_[pos_ + 1] == '/'))
      ++pos_;
    t.type = Tok::Word;
    t.text = std::string_view(text_ + start, pos_ - start);
    return t;
  }

  const char* text_;
  size_t size_;
  size_t pos_;
  int line_ = 1;
  bool peeked_ = false;
  Token next_;
};

// Bounds the recursion of FrameBody, so that a deeply nested file ends in a message and not in a
// stack overflow. Depth 64 is still read, 65 is refused.
constexpr int kMaxFrameDepth = 64;
// What a corner costs in the map that finds the vertex of a (position, normal) pair.
constexpr uint64_t kCornerMapBytes = 48;

uint64_t MaterialBytes(const MeshMaterial& m) {
  return sizeof(MeshMaterial) + m.textureFile.size();
}

// One mesh as the file gives it, before corners become vertices. The corners of face f are
// corners[faceStart[f]] up to, but without, corners[faceStart[f + 1]]: a triangle and a quad give
// faceStart 0, 3, 7. normalCorners runs parallel to corners.
struct ParsedMesh {
  std::vector<Vec3> positions;
  std::vector<uint32_t> faceStart;  // offset of each face's corners in corners; one extra at end
  std::vector<uint32_t> corners;    // position indices
  std::vector<Vec3> normals;
  std::vector<uint32_t> normalCorners;  // normal index of each corner, empty without normals
  std::vector<float> uv;                // two per position, empty without coordinates
  std::vector<uint32_t> faceMaterial;   // empty without a material list
  std::vector<MeshMaterial> materials;
};

// Meant for one Run, as named_ and held_ are not reset. A method that reads a body starts after
// the opening brace and consumes the closing one. A method that returns false has already set
// error_, so callers just pass the false on.
class Parser {
 public:
  Parser(const char* text, size_t size, const char* name, MeshData* out)
      : text_(text), size_(size), name_(name ? name : "(x file)"), out_(out) {}

  bool Run(std::string* error) {
    *out_ = MeshData{};
    // The order matters: the second pass resolves material references in the map the first one
    // fills. A mesh without faces parses well, but a file that yields no triangle at all is
    // refused.
    bool ok = Header() && Pass(true) && Pass(false);
    if (ok && out_->indices.empty()) ok = Fail(0, "no mesh with faces in the file");
    if (!ok) {
      *out_ = MeshData{};
      if (error) *error = error_;
    }
    return ok;
  }

 private:
  // The attribute lets the compiler check the arguments; the numbers are 3 and 4, not 2 and 3,
  // because the hidden this counts as the first.
  bool Fail(int line, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    char buf[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    error_ = name_;
    if (line > 0) error_ += ":" + std::to_string(line);
    error_ += ": ";
    error_ += buf;
    return false;
  }
  // Turns an unwanted token into a message: the end of the file and lexer faults have their own
  // wording, and other tokens are quoted up to 40 characters.
  bool FailAt(const Token& t, const char* what) {
    if (t.type == Tok::End) return Fail(t.line, "unexpected end of file, expected %s", what);
    if (t.type == Tok::Bad)
      return Fail(t.line, "%.*s", static_cast<int>(t.text.size()), t.text.data());
    return Fail(t.line, "expected %s, found '%.*s'", what,
                static_cast<int>(std::min<size_t>(t.text.size(), 40)), t.text.data());
  }

  bool Header() {
    // The header is 16 bytes. The groups at 4 and at 12 are not looked at.
    if (size_ < 16 || std::memcmp(text_, "xof ", 4) != 0)
      return Fail(1, "not an X file (no \"xof\" header)");
    if (std::memcmp(text_ + 8, "txt ", 4) != 0)
      return Fail(1, "only the text form of the X format is read");
    return true;
  }

  // One walk over the top-level objects: the first collects named materials, the second reads
  // frames and meshes.
  bool Pass(bool materialsOnly) {
    // Each pass starts afresh behind the header, with the line count back at 1.
    lex_ = Lexer(text_, size_, 16);
    for (;;) {
      Token t = lex_.Next();
      if (t.type == Tok::End) return true;
      if (t.type != Tok::Word) return FailAt(t, "an object");
      // Template definitions are passed over: the layouts of the objects read here are fixed in
      // the code.
      if (SameWord(t.text, "template")) {
        Token n = lex_.Next();
        if (n.type != Tok::Word) return FailAt(n, "a template name");
        if (!Expect(Tok::Open, "'{'") || !SkipBody()) return false;
        continue;
      }
      std::string_view objName;
      if (!ObjectHeader(&objName)) return false;
      if (materialsOnly && SameWord(t.text, "Material")) {
        MeshMaterial m;
        if (!MaterialBody(&m)) return false;
        // A name defined again stands for its last definition.
        if (!objName.empty()) named_.insert_or_assign(objName, std::move(m));
      } else if (!materialsOnly && SameWord(t.text, "Frame")) {
        if (!FrameBody(1)) return false;
      } else if (!materialsOnly && SameWord(t.text, "Mesh")) {
        if (!MeshBody()) return false;
      } else if (!SkipBody()) {
        return false;
      }
    }
  }

  bool Expect(Tok type, const char* what) {
    Token t = lex_.Next();
    if (t.type != type) return FailAt(t, what);
    return true;
  }

  // After an object's type word: an optional name, the opening brace, an optional GUID.
  bool ObjectHeader(std::string_view* name) {
    if (lex_.Peek().type == Tok::Word) *name = lex_.Next().text;
    if (!Expect(Tok::Open, "'{'")) return false;
    if (lex_.Peek().type == Tok::Guid) lex_.Next();
    return true;
  }

  // Skips to the brace that closes the object whose opening brace was just read.
  bool SkipBody() {
    // For "a { b } }" the depth goes 1, 2, 1, 0. A brace inside a string does not count, as the
    // lexer delivers the string as one token.
    int depth = 1;
    while (depth > 0) {
      Token t = lex_.Next();
      if (t.type == Tok::End || t.type == Tok::Bad) return FailAt(t, "'}'");
      if (t.type == Tok::Open) ++depth;
      if (t.type == Tok::Close) --depth;
    }
    return true;
  }

  // The plus sign is removed because from_chars does not accept one. The whole word must be used
  // up, so "1.5x" fails, and the isfinite test refuses "inf" and "nan", which from_chars would
  // take.
  bool ReadFloat(float* out) {
    Token t = lex_.Next();
    if (t.type != Tok::Word) return FailAt(t, "a number");
    std::string_view s = t.text;
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    float v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v))
      return FailAt(t, "a number");
    *out = v;
    return true;
  }

  // Reads an unsigned number below limit, which is itself excluded; a sign or a trailing character
  // is an error. With a limit of 0 no value passes.
  bool ReadIndex(uint32_t* out, uint32_t limit, const char* what) {
    Token t = lex_.Next();
    if (t.type != Tok::Word) return FailAt(t, what);
    uint32_t v = 0;
    auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (r.ec != std::errc() || r.ptr != t.text.data() + t.text.size()) return FailAt(t, what);
    if (v >= limit) return Fail(t.line, "%s %u out of range (%u)", what, v, limit);
    *out = v;
    return true;
  }

  // A count of elements of `per` values each. Every value takes at least two bytes (a digit and
  // the separator before the next one), so no count may promise more values than the bytes left
  // in the file can hold.
  bool ReadCount(uint32_t* out, uint32_t per, const char* what) {
    // Taken before the count is consumed, so that the message names the count's own line.
    int line = lex_.Peek().line;
    if (!ReadIndex(out, UINT32_MAX, what)) return false;
    // The + 1 allows for the last value, which needs no separator after it. Three vertices of 3
    // values count as 18 bytes, so at least 17 must remain. The 64-bit product cannot wrap for the
    // small factors used here.
    if (2 * static_cast<uint64_t>(*out) * per > lex_.Remaining() + 1)
      return Fail(line, "%s %u is more than the file holds", what, *out);
    return true;
  }

  // Counts what the records about to be made will take; a file that would need more than the
  // reader may hold is refused before the memory is taken.
  bool Hold(uint64_t bytes, int line) {
    // A running total for the whole file: it is not lowered when a mesh is finished and its
    // ParsedMesh freed.
    held_ += bytes;
    if (held_ > kMaxMeshReadBytes)
      return Fail(line, "the mesh needs more than %u MiB", unsigned(kMaxMeshReadBytes / kMiB));
    return true;
  }

  // Without alpha in the file the colour is opaque, and just three numbers are consumed.
  bool ReadColour(ColorF* c, bool alpha) {
    if (!ReadFloat(&c->r) || !ReadFloat(&c->g) || !ReadFloat(&c->b)) return false;
    c->a = 1.0f;
    return !alpha || ReadFloat(&c->a);
  }

  // The numbers come in a fixed order: diffuse with alpha, power, then specular and emissive
  // without alpha. Child objects follow; all but the texture file name are skipped, and if there
  // are several of those the last one stands.
  bool MaterialBody(MeshMaterial* m) {
    *m = MeshMaterial{};
    Material& mat = m->material;
    if (!ReadColour(&mat.diffuse, true) || !ReadFloat(&mat.power) ||
        !ReadColour(&mat.specular, false) || !ReadColour(&mat.emissive, false))
      return false;
    mat.ambient = ColorF{0, 0, 0, 0};
    for (;;) {
      Token t = lex_.Next();
      if (t.type == Tok::Close) return true;
      if (t.type == Tok::Open) {
        if (!SkipBody()) return false;
        continue;
      }
      if (t.type != Tok::Word) return FailAt(t, "'}'");
      std::string_view n;
      if (!ObjectHeader(&n)) return false;
      if (SameWord(t.text, "TextureFilename")) {
        Token s = lex_.Next();
        if (s.type != Tok::String) return FailAt(s, "a file name string");
        m->textureFile = std::string(s.text);
        if (!Expect(Tok::Close, "'}'")) return false;
      } else if (!SkipBody()) {
        return false;
      }
    }
  }

  bool FrameBody(int depth) {
    if (depth > kMaxFrameDepth) return Fail(lex_.line(), "frames nested too deeply");
    // Vertices from this index on belong to this frame or its children; the ones before it must
    // not be moved by this matrix.
    size_t first = out_->vertices.size();
    Matrix local = MatrixIdentity();
    for (;;) {
      Token t = lex_.Next();
      if (t.type == Tok::Close) break;
      if (t.type == Tok::Open) {  // a reference to an object elsewhere: not drawn twice
        if (!SkipBody()) return false;
        continue;
      }
      if (t.type != Tok::Word) return FailAt(t, "'}'");
      std::string_view n;
      if (!ObjectHeader(&n)) return false;
      if (SameWord(t.text, "FrameTransformMatrix")) {
        // Row by row: value 13, counted from 0, goes to m[3][1].
        for (int i = 0; i < 16; ++i)
          if (!ReadFloat(&local.m[i / 4][i % 4])) return false;
        if (!Expect(Tok::Close, "'}'")) return false;
      } else if (SameWord(t.text, "Frame")) {
        if (!FrameBody(depth + 1)) return false;
      } else if (SameWord(t.text, "Mesh")) {
        if (!MeshBody()) return false;
      } else if (!SkipBody()) {
        return false;
      }
    }
    // Everything read inside this frame, its child frames already placed, moves by its matrix.
    Matrix normalMatrix = local;
    Matrix inverse;
    // Normals take the transposed inverse, so that they stay perpendicular under uneven scaling:
    // where x is scaled by 2, the normal's x is scaled by 0.5. A matrix without an inverse is used
    // as it is.
    if (MatrixInverse(&inverse, nullptr, local)) {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) normalMatrix.m[r][c] = inverse.m[c][r];
    }
    // Waits for the closing brace because the matrix may stand after the meshes it moves. A mesh
    // two frames deep is moved by the inner matrix first, then by the outer one.
    for (size_t i = first; i < out_->vertices.size(); ++i) {
      MeshVertex& v = out_->vertices[i];
      v.position = Vec3TransformCoord(v.position, local);
      v.normal = Vec3Normalize(Vec3TransformNormal(v.normal, normalMatrix));
    }
    return true;
  }

  bool MeshBody() {
    ParsedMesh m;
    uint32_t nv = 0, nf = 0;
    int line = lex_.Peek().line;
    // The count is checked against the file and the memory limit before resize takes any memory.
    // The sum covers the position and the merged vertex made from it.
    if (!ReadCount(&nv, 3, "vertex count") ||
        !Hold(uint64_t{nv} * (sizeof(Vec3) + sizeof(MeshVertex)), line))
      return false;
    m.positions.resize(nv);
    for (Vec3& p : m.positions)
      if (!ReadFloat(&p.x) || !ReadFloat(&p.y) || !ReadFloat(&p.z)) return false;
    line = lex_.Peek().line;
    // Four values a face: its own corner count and at least three indices.
    if (!ReadCount(&nf, 4, "face count") || !Hold(uint64_t{nf + 1} * sizeof(uint32_t), line))
      return false;
    m.faceStart.reserve(nf + 1);
    for (uint32_t f = 0; f < nf; ++f) {
      uint32_t n = 0;
      line = lex_.Peek().line;
      if (!ReadCount(&n, 1, "face vertex count")) return false;
      // A face of fewer than three corners has no triangle, and n - 2 below would wrap.
      if (n < 3) return Fail(line, "face %u has %u vertices", f, n);
      // Each corner: its index and its merged vertex; each fan triangle: three indices and an
      // attribute.
      if (!Hold(uint64_t{n} * 2 * sizeof(uint32_t) + uint64_t{n - 2} * 4 * sizeof(uint32_t), line))
        return false;
      // Pushed before the face's corners, so it is their start; the extra entry after the loop
      // closes the last face.
      m.faceStart.push_back(static_cast<uint32_t>(m.corners.size()));
      for (uint32_t k = 0; k < n; ++k) {
        uint32_t idx = 0;
        if (!ReadIndex(&idx, nv, "vertex index")) return false;
        m.corners.push_back(idx);
      }
    }
    m.faceStart.push_back(static_cast<uint32_t>(m.corners.size()));
    // The optional parts may come in any order, but only after the faces, whose corners and starts
    // they are checked against.
    for (;;) {
      Token t = lex_.Next();
      if (t.type == Tok::Close) break;
      if (t.type == Tok::Open) {
        if (!SkipBody()) return false;
        continue;
      }
      if (t.type != Tok::Word) return FailAt(t, "'}'");
      std::string_view n;
      if (!ObjectHeader(&n)) return false;
      bool ok = true;
      if (SameWord(t.text, "MeshNormals")) {
        ok = Normals(&m, nf);
      } else if (SameWord(t.text, "MeshTextureCoords")) {
        ok = TextureCoords(&m, nv);
      } else if (SameWord(t.text, "MeshMaterialList")) {
        ok = MaterialList(&m, nf);
      } else {
        ok = SkipBody();
      }
      if (!ok) return false;
    }
    // Runs after the closing brace, when normals, coordinates and materials are all known.
    Merge(m);
    return true;
  }

  bool Normals(ParsedMesh* m, uint32_t nf) {
    uint32_t nn = 0, nfn = 0;
    int line = lex_.Peek().line;
    // The normals, each corner's normal index and, at worst, a vertex of its own per corner.
    if (!ReadCount(&nn, 3, "normal count") ||
        !Hold(uint64_t{nn} * sizeof(Vec3) +
                  m->corners.size() * (sizeof(uint32_t) + sizeof(MeshVertex) + kCornerMapBytes),
              line))
      return false;
    m->normals.assign(nn, Vec3{});
    for (Vec3& n : m->normals)
      if (!ReadFloat(&n.x) || !ReadFloat(&n.y) || !ReadFloat(&n.z)) return false;
    line = lex_.Peek().line;
    if (!ReadCount(&nfn, 4, "normal face count")) return false;
    // The normal faces must mirror the mesh's faces in number and, below, in corner count, since
    // both lists are later read with the same corner index.
    if (nfn != nf) return Fail(line, "%u normal faces for %u faces", nfn, nf);
    m->normalCorners.assign(m->corners.size(), 0);
    for (uint32_t f = 0; f < nf; ++f) {
      uint32_t n = 0;
      line = lex_.Peek().line;
      if (!ReadCount(&n, 1, "normal face vertex count")) return false;
      // With faceStart 0, 3, 7 face 1 wants 4 normal indices, stored at 3 to 6.
      uint32_t want = m->faceStart[f + 1] - m->faceStart[f];
      if (n != want) return Fail(line, "normal face %u has %u vertices, the face %u", f, n, want);
      for (uint32_t k = 0; k < n; ++k)
        if (!ReadIndex(&m->normalCorners[m->faceStart[f] + k], nn, "normal index")) return false;
    }
    return Expect(Tok::Close, "'}'");
  }

  bool TextureCoords(ParsedMesh* m, uint32_t nv) {
    uint32_t nt = 0;
    int line = lex_.Peek().line;
    if (!ReadCount(&nt, 2, "texture coordinate count") ||
        !Hold(uint64_t{nt} * 2 * sizeof(float), line))
      return false;
    // Coordinates belong to positions, not corners, so Merge can find those of position p at 2 * p
    // and 2 * p + 1.
    if (nt != nv) return Fail(line, "%u texture coordinates for %u vertices", nt, nv);
    m->uv.assign(2 * static_cast<size_t>(nt), 0.0f);
    for (float& f : m->uv)
      if (!ReadFloat(&f)) return false;
    return Expect(Tok::Close, "'}'");
  }

  bool MaterialList(ParsedMesh* m, uint32_t nf) {
    uint32_t nm = 0, ni = 0;
    // The face indices are checked against this count before any material is read; the comparison
    // at the end of the method makes sure that many materials really follow.
    if (!ReadCount(&nm, 1, "material count")) return false;
    int line = lex_.Peek().line;
    if (!ReadCount(&ni, 1, "material face count") || !Hold(uint64_t{nf} * sizeof(uint32_t), line))
      return false;
    if (ni > nf) return Fail(line, "%u material faces for %u faces", ni, nf);
    // With no index at all there would be no last one to repeat for the remaining faces.
    if (ni == 0 && nf > 0) return Fail(line, "no material faces for %u faces", nf);
    m->faceMaterial.assign(ni, 0);
    for (uint32_t& a : m->faceMaterial)
      if (!ReadIndex(&a, nm, "material index")) return false;
    // Fewer indices than faces: the last index holds for the rest.
    if (ni > 0) m->faceMaterial.resize(nf, m->faceMaterial.back());
    m->materials.clear();
    for (;;) {
      Token t = lex_.Next();
      if (t.type == Tok::Close) break;
      if (t.type == Tok::Open) {
        // Braces without a type word hold a reference by name, with a GUID allowed before or after
        // it. Only top-level materials can be found this way.
        Token ref = lex_.Next();
        if (ref.type == Tok::Guid) ref = lex_.Next();
        if (ref.type != Tok::Word) return FailAt(ref, "a material name");
        if (lex_.Peek().type == Tok::Guid) lex_.Next();
        if (!Expect(Tok::Close, "'}'")) return false;
        auto found = named_.find(ref.text);
        if (found == named_.end())
          return Fail(ref.line, "unknown material '%.*s'", static_cast<int>(ref.text.size()),
                      ref.text.data());
        if (m->materials.size() >= nm) return Fail(ref.line, "more than %u materials", nm);
        // Counted twice because the material stands in this mesh's list and again in the merged
        // one, where Merge copies it.
        if (!Hold(2 * MaterialBytes(found->second), ref.line)) return false;
        m->materials.push_back(found->second);
        continue;
      }
      if (t.type != Tok::Word) return FailAt(t, "'}'");
      std::string_view n;
      if (!ObjectHeader(&n)) return false;
      if (SameWord(t.text, "Material")) {
        if (m->materials.size() >= nm) return Fail(t.line, "more than %u materials", nm);
        m->materials.emplace_back();
        if (!MaterialBody(&m->materials.back()) ||
            !Hold(2 * MaterialBytes(m->materials.back()), t.line))
          return false;
      } else if (!SkipBody()) {
        return false;
      }
    }
    if (m->materials.size() != nm)
      return Fail(lex_.line(), "material list names %zu of %u materials", m->materials.size(), nm);
    return true;
  }

  // Appends a mesh to the merged one: one vertex per distinct (position, normal) corner, fan
  // triangles, attributes after the materials of the meshes before it. A mesh without a
  // material list gets one default material of its own (opaque white).
  void Merge(const ParsedMesh& m) {
    // Both bases are taken before anything is appended: they turn indices within this mesh into
    // indices of the merged arrays.
    uint32_t base = static_cast<uint32_t>(out_->vertices.size());
    uint32_t attrBase = static_cast<uint32_t>(out_->materials.size());
    if (m.faceMaterial.empty()) {
      MeshMaterial def;
      def.material.diffuse = ColorF{1, 1, 1, 1};
      def.material.specular = ColorF{0, 0, 0, 1};
      def.material.emissive = ColorF{0, 0, 0, 1};
      out_->materials.push_back(def);
    } else {
      out_->materials.insert(out_->materials.end(), m.materials.begin(), m.materials.end());
    }
    bool hasNormals = !m.normalCorners.empty();
    // Used only with normals. It joins corners that share both position and normal, while a
    // position with two normals, as at a hard edge, becomes two vertices.
    std::unordered_map<uint64_t, uint32_t> seen;
    if (hasNormals) seen.reserve(m.corners.size());
    std::vector<uint32_t> cornerVertex(m.corners.size());
    for (size_t c = 0; c < m.corners.size(); ++c) {
      uint32_t p = m.corners[c];
      uint32_t n = hasNormals ? m.normalCorners[c] : 0;
      // The position fills the upper half and the normal the lower, so different pairs never share
      // a key: position 2 with normal 5 gives 0x200000005.
      uint64_t key = (static_cast<uint64_t>(p) << 32) | n;
      uint32_t index;
      if (!hasNormals) {
        index = base + p;
      } else {
        // The size before the push is the index the new vertex will get; if the pair is known,
        // emplace keeps the old entry and its index.
        auto [it, fresh] = seen.emplace(key, static_cast<uint32_t>(out_->vertices.size()));
        index = it->second;
        if (fresh) {
          MeshVertex v;
          v.position = m.positions[p];
          v.normal = m.normals[n];
          if (!m.uv.empty()) v.u = m.uv[2 * p], v.v = m.uv[2 * p + 1];
          out_->vertices.push_back(v);
        }
      }
      cornerVertex[c] = index;
    }
    // Every position is appended in file order, even one no face uses, because the corners above
    // were given base + p.
    if (!hasNormals) {
      for (size_t p = 0; p < m.positions.size(); ++p) {
        MeshVertex v;
        v.position = m.positions[p];
        if (!m.uv.empty()) v.u = m.uv[2 * p], v.v = m.uv[2 * p + 1];
        out_->vertices.push_back(v);
      }
    }
    size_t faces = m.faceStart.size() - 1;
    // A face of n corners makes n - 2 triangles: a triangle and a quad have 7 corners, so 7 - 4 =
    // 3.
    const size_t triangles = m.corners.size() - 2 * faces;
    // The merged arrays grow geometrically: reserving exactly what each mesh adds reallocated
    // them for every mesh, quadratic in the meshes of a file.
    Grow(&out_->indices, 3 * triangles);
    Grow(&out_->attributes, triangles);
    for (size_t f = 0; f < faces; ++f) {
      uint32_t s = m.faceStart[f], e = m.faceStart[f + 1];
      uint32_t attr = attrBase + (m.faceMaterial.empty() ? 0 : m.faceMaterial[f]);
      // Each triangle joins the face's first corner to two neighbours: corners 0, 1, 2, 3 give 0 1
      // 2 and 0 2 3, in the file's winding.
      for (uint32_t k = s + 1; k + 1 < e; ++k) {
        out_->indices.push_back(cornerVertex[s]);
        out_->indices.push_back(cornerVertex[k]);
        out_->indices.push_back(cornerVertex[k + 1]);
        out_->attributes.push_back(attr);
      }
    }
  }

  template <class T>
  static void Grow(std::vector<T>* v, size_t more) {
    // At least doubles the capacity when it must grow: a full array of 300 that needs 30 more gets
    // room for 600, not 330.
    if (v->size() + more > v->capacity()) v->reserve(std::max(v->size() + more, 2 * v->capacity()));
  }

  // The caller's text, not copied; the tokens and the keys of named_ point into it.
  const char* text_;
  size_t size_;
  std::string name_;
  MeshData* out_;
  Lexer lex_{nullptr, 0, 0};
  std::string error_;
  uint64_t held_ = 0;
  // The top-level named materials by name (case-sensitive); the names point into the text.
  std::unordered_map<std::string_view, MeshMaterial> named_;
};

}  // namespace

// The text needs no terminator, as size bounds the reading. A null name is replaced in messages
// and a null error is allowed, but out must be given.
bool ParseXText(const char* text, size_t size, const char* name, MeshData* out,
                std::string* error) {
  Parser p(text, size, name, out);
  return p.Run(error);
}
