// Fonts through FreeType, faces found with fontconfig, glyphs cached in the device's glyph atlas,
// which all its fonts share (so that text in several fonts, and the lines about it, can be one
// draw).
// The height asked for is the character cell height (ascent plus descent), as the original font
// objects use it; text is laid out with whole-pixel hinted advances and no kerning.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/desktop/cp1252.h"
#include "platform/desktop/gl_device.h"

namespace gl {
namespace {

#ifdef CINDER_SMALL_FONT_FILE
const char* const kSmallFontFile = CINDER_SMALL_FONT_FILE;
#else
const char* const kSmallFontFile = "/usr/share/fonts/X11/misc/8x13.pcf.gz";
#endif
int liveFonts = 0;  // fontconfig is shut down with the last font, which keeps leak checks clean

int Clamp32(int64_t v) {
  return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

struct Glyph {
  bool loaded = false;
  bool inAtlas = false;
  int advance = 0;
  int left = 0, top = 0, width = 0, height = 0;  // bitmap placement from the pen and baseline
  int ax = 0, ay = 0;                            // atlas position
  std::vector<uint8_t> bitmap;                   // packed rows until uploaded
};

// fontconfig's best face for a name, asked with or without the monospace spacing; with
// needMono, a face that is not fixed-pitch is refused.
bool MatchFace(FT_Library lib, const char* name, bool askMono, bool needMono, FT_Face* face,
               std::string* file) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name && *name ? name : "sans"));
  if (!pat) return false;
  if (askMono) FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* path = nullptr;
  int index = 0;
  int spacing = FC_PROPORTIONAL;
  bool ok = false;
  FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
  if ((!needMono || spacing == FC_MONO) &&
      FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    ok = FT_New_Face(lib, reinterpret_cast<const char*>(path), index, face) == 0;
    if (ok) *file = reinterpret_cast<const char*>(path);
  }
  FcPatternDestroy(match);
  return ok;
}

// fontconfig's choice for a face name. Fixed pitch takes the name's own match (its metric alias,
// Liberation Mono for "Courier") when that face is monospace, and only otherwise asks for any
// monospace face: asking for the spacing up front lets the generic monospace preference (DejaVu
// where it is installed) outrank the alias, so the choice would depend on which other fonts the
// machine has. Falls back to any face fontconfig lists that FreeType can open.
bool OpenFace(FT_Library lib, const char* name, bool fixedPitch, FT_Face* face, std::string* file) {
  if (fixedPitch && MatchFace(lib, name, false, true, face, file)) return true;
  if (MatchFace(lib, name, fixedPitch, false, face, file)) return true;
  FcPattern* any = FcPatternCreate();
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = any && os ? FcFontList(nullptr, any, os) : nullptr;
  bool ok = false;
  for (int i = 0; set && i < set->nfont && !ok; ++i) {
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    ok = FT_New_Face(lib, reinterpret_cast<const char*>(path), index, face) == 0;
    if (ok) *file = reinterpret_cast<const char*>(path);
  }
  if (set) FcFontSetDestroy(set);
  if (os) FcObjectSetDestroy(os);
  if (any) FcPatternDestroy(any);
  return ok;
}

class FreeTypeFont : public Font {
 public:
  FreeTypeFont(DeviceLink link, const char* name, int height, bool fixedPitch)
      : link_(std::move(link)), height_(std::max(height, 1)) {
    ++liveFonts;
    if (link_.Alive()) HoldGlyphAtlas(link_.device);
    ascent_ = height_;  // until a face says otherwise
    if (FT_Init_FreeType(&lib_) != 0) {
      lib_ = nullptr;
      std::fprintf(stderr, "Cinder Hollow: FreeType does not start; no text is drawn\n");
      return;
    }
    std::string file;
    if (!OpenFace(lib_, name, fixedPitch, &face_, &file)) {
      face_ = nullptr;
      std::fprintf(stderr, "Cinder Hollow: no font face for \"%s\"; no text is drawn\n",
                   name ? name : "");
      return;
    }
    if (fixedPitch && name && strcasecmp(name, "Courier") == 0) {
      SetRasterCourierCell();
    } else {
      SetCellHeight();
    }
  }

  ~FreeTypeFont() override {
    if (link_.Alive()) ReleaseGlyphAtlas(link_.device);
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
    if (--liveFonts == 0) FcFini();
  }

  int DrawText(const char* text, int count, Rect* rect, uint32_t flags, uint32_t colour) override {
    if (!rect) return 0;
    std::string s = text ? (count < 0 ? std::string(text) : std::string(text, count)) : "";
    // Lines and their widths; a single-line text keeps its line feeds in the line.
    std::vector<std::pair<size_t, size_t>> lines;  // start, end
    size_t start = 0;
    const bool singleLine = (flags & kTextSingleLine) != 0;
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || (s[i] == '\n' && !singleLine)) {
        size_t end = i;
        if (end > start && s[end - 1] == '\r') --end;
        lines.emplace_back(start, end);
        start = i + 1;
      }
    }
    // The layout is worked out in 64 bits (any rectangle, any length of text) and given back
    // clamped to the 32-bit range.
    const int64_t lineHeight = ascent_ + descent_;
    const int totalHeight = Clamp32(static_cast<int64_t>(lines.size()) * lineHeight);
    auto lineWidth = [&](const std::pair<size_t, size_t>& l) {
      int64_t w = 0;
      for (size_t i = l.first; i < l.second; ++i)
        w += Load(static_cast<unsigned char>(s[i])).advance;
      return w;
    };
    if (flags & kTextCalcRect) {
      int64_t widest = 0;
      for (const auto& l : lines) widest = std::max(widest, lineWidth(l));
      rect->right = Clamp32(int64_t{rect->left} + widest);
      rect->bottom = Clamp32(int64_t{rect->top} + totalHeight);
      return totalHeight;
    }
    if (!face_ || !link_.Alive() || s.empty()) return totalHeight;

    const int64_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    int64_t y = top;
    const bool single = lines.size() == 1;
    if (single && (flags & kTextVCenter))
      y = top + (bottom - top - lineHeight) / 2;
    else if (single && (flags & kTextBottom))
      y = bottom - lineHeight;
    const Viewport vp = DeviceViewport(link_.device);
    OverlayBatch batch;
    batch.texture = GlyphAtlas(link_.device);
    batch.texMode = TexMode::Coverage;
    batch.nearest = true;
    // A text drawn as it was drawn lately (most of a screen's texts, frame after frame) is drawn
    // from the quads built then: the glyphs stay where they are in the atlas while this font
    // holds it, so the same arguments give the same quads.
    if (const LaidOut* kept = FindLaidOut(s, *rect, flags, colour, vp)) {
      SubmitOverlay(link_.device, batch, kept->quads.data(), kept->quads.size());
      return totalHeight;
    }
    const bool clip = !(flags & kTextNoClip);
    quads_.clear();
    for (const auto& l : lines) {
      const int64_t w = lineWidth(l);
      int64_t x = left;
      if (flags & kTextCenter)
        x = left + (right - left - w) / 2;
      else if (flags & kTextRight)
        x = right - w;
      const int64_t baseline = y + ascent_;
      for (size_t i = l.first; i < l.second; ++i) {
        Glyph& g = Load(static_cast<unsigned char>(s[i]));
        if (g.width > 0 && g.height > 0 && OnViewport(vp, x + g.left, baseline - g.top, g) &&
            Upload(&g))
          Quad(vp, g, static_cast<int>(x + g.left), static_cast<int>(baseline - g.top), clip, *rect,
               colour);
        x += g.advance;
      }
      y += lineHeight;
    }
    SubmitOverlay(link_.device, batch, quads_.data(), quads_.size());
    KeepLaidOut(std::move(s), *rect, flags, colour, vp);
    return totalHeight;
  }

 private:
  // A text as drawn, with its arguments: what the font keeps of its latest texts.
  struct LaidOut {
    std::string text;
    Rect rect;
    uint32_t flags = 0, colour = 0;
    Viewport vp;
    std::vector<StreamVertex> quads;
    uint64_t used = 0;
    bool Same(const std::string& t, const Rect& r, uint32_t f, uint32_t c,
              const Viewport& v) const {
      return flags == f && colour == c && rect.left == r.left && rect.top == r.top &&
             rect.right == r.right && rect.bottom == r.bottom && vp.x == v.x && vp.y == v.y &&
             vp.width == v.width && vp.height == v.height && text == t;
    }
  };
  static constexpr size_t kLaidOutKept = 48;

  const LaidOut* FindLaidOut(const std::string& t, const Rect& r, uint32_t f, uint32_t c,
                             const Viewport& v) {
    ++uses_;
    for (LaidOut& k : laidOut_)
      if (k.Same(t, r, f, c, v)) {
        k.used = uses_;
        return &k;
      }
    return nullptr;
  }

  // Keeps quads_ as the layout of these arguments, in place of the one used longest ago once
  // the font keeps its most.
  void KeepLaidOut(std::string t, const Rect& r, uint32_t f, uint32_t c, const Viewport& v) {
    LaidOut* slot = nullptr;
    if (laidOut_.size() < kLaidOutKept) {
      slot = &laidOut_.emplace_back();
    } else {
      slot = &*std::min_element(laidOut_.begin(), laidOut_.end(),
                                [](const LaidOut& a, const LaidOut& b) { return a.used < b.used; });
    }
    slot->text = std::move(t);
    slot->rect = r;
    slot->flags = f;
    slot->colour = c;
    slot->vp = v;
    slot->quads.assign(quads_.begin(), quads_.end());
    slot->used = uses_;
  }

  void SetCellHeight() {
    const double upem = face_->units_per_EM > 0 ? face_->units_per_EM : 2048;
    double asc = face_->ascender, desc = -face_->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    if (asc + desc <= 0) asc = upem * 0.8, desc = upem * 0.2;
    const double ppem = height_ * upem / (asc + desc);
    if (FT_IS_SCALABLE(face_)) {
      FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
    } else if (face_->num_fixed_sizes > 0) {
      FT_Select_Size(face_, 0);
    }
    ascent_ = static_cast<int>(std::lround(asc * ppem / upem));
    descent_ = height_ - ascent_;
  }

  // "Courier" names a bitmap face on the original system, with cells of 8 x 13, 9 x 16 and
  // 12 x 20 pixels: a height gets the largest cell not above it, or the smallest. The game's
  // layouts count on those cells (the console's caret steps 8 pixels a character), and its strokes
  // are one pixel wide at full colour. The 8 x 13 cell is xfonts-base's "fixed" face of exactly
  // that cell; the other cells, or a machine without that file, get the monospace face scaled to
  // the cell's width, hinted and drawn in one bit per pixel.
  void SetRasterCourierCell() {
    struct Cell {
      int height, width;
    };
    const Cell cells[] = {{13, 8}, {16, 9}, {20, 12}};
    Cell cell = cells[0];
    for (const Cell& c : cells)
      if (c.height <= height_) cell = c;
    height_ = cell.height;
    monochrome_ = true;
    if (OpenBitmapCell(kSmallFontFile, cell.width, cell.height)) return;
    const double upem = face_->units_per_EM > 0 ? face_->units_per_EM : 1000;
    const double advance = face_->max_advance_width > 0 ? face_->max_advance_width : 0.6 * upem;
    const double ppem = cell.width * upem / advance;
    if (FT_IS_SCALABLE(face_))
      FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
    double asc = face_->ascender, desc = -face_->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    if (asc + desc <= 0) asc = 0.8, desc = 0.2;
    ascent_ = static_cast<int>(std::lround(cell.height * asc / (asc + desc)));
    descent_ = height_ - ascent_;
  }

  // Takes the bitmap face in file when it has a strike of exactly width x height pixels; the face
  // found so far stays otherwise. A missing file is said once per run.
  bool OpenBitmapCell(const char* file, int width, int height) {
    static bool reported = false;
    FT_Face bitmap = nullptr;
    if (FT_New_Face(lib_, file, 0, &bitmap) != 0) {
      if (width == 8 && height == 13 && !reported) {
        reported = true;
        std::fprintf(stderr,
                     "Cinder Hollow: the small font's face %s cannot be read (xfonts-base); the "
                     "small text is drawn with a scaled face\n",
                     file);
      }
      return false;
    }
    for (int i = 0; i < bitmap->num_fixed_sizes; ++i) {
      const FT_Bitmap_Size& size = bitmap->available_sizes[i];
      if (size.width != width || size.height != height || FT_Select_Size(bitmap, i) != 0) continue;
      const int asc = static_cast<int>(bitmap->size->metrics.ascender >> 6);
      if (asc <= 0 || asc > height) break;
      FT_Done_Face(face_);
      face_ = bitmap;
      ascent_ = asc;
      descent_ = height - asc;
      return true;
    }
    FT_Done_Face(bitmap);
    return false;
  }

  Glyph& Load(unsigned char c) {
    Glyph& g = glyphs_[c];
    if (g.loaded || !face_) return g;
    g.loaded = true;
    const FT_Int32 target = monochrome_ ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    if (FT_Load_Char(face_, Cp1252CodePoint(c), FT_LOAD_RENDER | target) != 0) return g;
    FT_GlyphSlot slot = face_->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    const FT_Bitmap& bm = slot->bitmap;
    const bool mono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((!mono && bm.pixel_mode != FT_PIXEL_MODE_GRAY) || bm.width == 0 || bm.rows == 0) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.bitmap.resize(static_cast<size_t>(g.width) * g.height);
    for (int row = 0; row < g.height; ++row) {
      const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
      uint8_t* dst = g.bitmap.data() + static_cast<ptrdiff_t>(row) * g.width;
      if (mono) {
        // One bit a pixel, the leftmost in the top bit: full coverage or none.
        for (int x = 0; x < g.width; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      } else {
        std::copy(src, src + g.width, dst);
      }
    }
    return g;
  }

  // Places a glyph's bitmap in the atlas. False when it is full.
  bool Upload(Glyph* g) {
    if (g->inAtlas) return true;
    if (!PlaceInGlyphAtlas(link_.device, g->width, g->height, g->bitmap.data(), &g->ax, &g->ay))
      return false;
    g->inAtlas = true;
    g->bitmap.clear();
    g->bitmap.shrink_to_fit();
    return true;
  }

  // A glyph placed at (x, y), in pixels from the viewport's corner, shows on it. (A glyph that
  // does lies within 32-bit pixels; the others are neither uploaded nor drawn.)
  static bool OnViewport(const Viewport& vp, int64_t x, int64_t y, const Glyph& g) {
    return x + g.width > 0 && x < vp.width && y + g.height > 0 && y < vp.height;
  }

  void Quad(const Viewport& vp, const Glyph& g, int x, int y, bool clip, const Rect& r,
            uint32_t colour) {
    float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
    float x1 = x0 + g.width, y1 = y0 + g.height;
    const float inv = 1.0f / kGlyphAtlasSize;
    float u0 = g.ax * inv, v0 = g.ay * inv;
    float u1 = (g.ax + g.width) * inv, v1 = (g.ay + g.height) * inv;
    if (clip) {
      auto cut = [](float* a0, float* a1, float* t0, float* t1, float lo, float hi) {
        if (*a1 <= lo || *a0 >= hi) return false;
        float span = *a1 - *a0, ts = *t1 - *t0;
        if (*a0 < lo) *t0 += ts * (lo - *a0) / span, *a0 = lo;
        if (*a1 > hi) *t1 -= ts * (*a1 - hi) / span, *a1 = hi;
        return true;
      };
      if (!cut(&x0, &x1, &u0, &u1, static_cast<float>(r.left), static_cast<float>(r.right)) ||
          !cut(&y0, &y1, &v0, &v1, static_cast<float>(r.top), static_cast<float>(r.bottom)))
        return;
    }
    StreamVertex a = ScreenVertex(vp, x0, y0, u0, v0, colour);
    StreamVertex b = ScreenVertex(vp, x1, y0, u1, v0, colour);
    StreamVertex c = ScreenVertex(vp, x1, y1, u1, v1, colour);
    StreamVertex d = ScreenVertex(vp, x0, y1, u0, v1, colour);
    for (const StreamVertex& v : {a, b, c, a, c, d}) quads_.push_back(v);
  }

  DeviceLink link_;
  int height_;
  int ascent_ = 0, descent_ = 0;
  bool monochrome_ = false;  // glyphs drawn in one bit per pixel
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  Glyph glyphs_[256];
  std::vector<StreamVertex> quads_;
  std::vector<LaidOut> laidOut_;
  uint64_t uses_ = 0;
};

}  // namespace

std::unique_ptr<Font> CreateFreeTypeFont(DeviceLink link, const char* face, int height,
                                         bool fixedPitch) {
  return std::make_unique<FreeTypeFont>(std::move(link), face, height, fixedPitch);
}

}  // namespace gl
