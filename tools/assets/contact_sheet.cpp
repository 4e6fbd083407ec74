// One labelled sheet of every texture in a laid-out game folder, each over a checker so that
// its transparency shows. The PNGs are read back from the folder, so the sheet shows the files.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "generator.h"
#include "content/manifest.h"
#include "png_io.h"

namespace assets {

namespace {

// A cairo surface holding the premultiplied pixels of `img`.
cairo_surface_t* ToSurface(const Image& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  // Cairo asks for a flush before the pixels are touched directly and for cairo_surface_mark_dirty
  // afterwards, so that it doesn't draw from stale contents.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
      // ARGB32 is a native-endian 32-bit word with alpha on top, so the bytes are packed by
      // shifts: R, G, B, A of 16, 32, 48, 255 give 0xFF102030. Nothing is multiplied by alpha
      // here; `img` must already be premultiplied.
      uint32_t v = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = v;
    }
  cairo_surface_mark_dirty(s);
  // The caller owns the surface and must destroy it.
  return s;
}

// Tiles the rectangle from its top left corner with 8-unit squares. The clip trims the squares
// that overhang, and the save/restore pair keeps that clip from reaching later drawing.
void Checker(cairo_t* cr, double x, double y, double w, double h) {
  const double c = 8;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  // For h = 150 this gives 19 rows; the last starts at 144 and loses 2 units to the clip.
  for (int j = 0; j * c < h; ++j)
    for (int i = 0; i * c < w; ++i) {
      bool dark = (i + j) % 2;
      cairo_set_source_rgb(cr, dark ? 0.55 : 0.75, dark ? 0.55 : 0.75, dark ? 0.58 : 0.78);
      cairo_rectangle(cr, x + i * c, y + j * c, c, c);
      cairo_fill(cr);
    }
  cairo_restore(cr);
}

}  // namespace

// A texture that can't be read makes the result false but doesn't stop the sheet: the remaining
// textures are drawn and the PNG is still written.
bool WriteContactSheet(const std::string& gameDir, const std::string& pngPath) {
  const int cols = 6, cellW = 220, cellH = 190, imgBox = 150, title = 40;
  // Rounds up, so a partly filled last row gets its full height: 13 textures give (13 + 5) / 6 = 3
  // rows.
  const int rows = (static_cast<int>(content::kTextures.size()) + cols - 1) / cols;
  const int W = cols * cellW, H = rows * cellH + title;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.13, 0.14, 0.17);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 18);
  cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
  cairo_move_to(cr, 12, 27);
  cairo_show_text(cr, "Cinder Hollow textures (Materials/Textures), shown over a checker");
  bool ok = true;
  int index = 0;
  for (const content::TextureFile& t : content::kTextures) {
    // Cells fill row by row below the title strip: index 8 is column 2, row 1, so cx = 440 and cy
    // = 40 + 190 = 230.
    const int cx = (index % cols) * cellW, cy = title + (index / cols) * cellH;
    // Advanced before the read, so a texture that fails leaves its own cell empty and the later
    // ones keep their places.
    ++index;
    std::string path =
        gameDir + "/" + std::string(content::kTexturesDir) + "/" + std::string(t.name);
    Image img;
    if (!ReadPng(path, &img)) {
      ok = false;
      continue;
    }
    // Small images are enlarged by a whole factor so their pixels stay crisp.
    double scale =
        std::min(static_cast<double>(imgBox) / img.width, static_cast<double>(imgBox) / img.height);
    // A 32 x 32 image could grow 4.69 times and gets 4 (128 x 128); a 16 x 16 one could grow 9.4
    // times and is held to 6. A 300 x 200 image keeps its fraction, 0.5, to fit the box.
    if (scale >= 1) scale = std::max(1.0, std::floor(std::min(scale, 6.0)));
    double w = img.width * scale, h = img.height * scale;
    double x = cx + (cellW - w) / 2, y = cy + 8 + (imgBox - h) / 2;
    Checker(cr, x, y, w, h);
    cairo_surface_t* s = ToSurface(img);
    cairo_save(cr);
    // Translate comes before scale so that x and y stay in sheet pixels; the other way round they
    // would be multiplied by the scale too.
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the current source pattern, so it must be set after
    // cairo_set_source_surface, which installs a new one.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
    char label[160];
    std::snprintf(label, sizeof label, "%s  %dx%d", std::string(t.name).c_str(), img.width,
                  img.height);
    cairo_set_font_size(cr, 12);
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, label, &ext);
    // Centres the label by its advance width, with the baseline at cy + 180, which leaves 10 units
    // of the 190-unit cell for descenders.
    cairo_move_to(cr, cx + (cellW - ext.x_advance) / 2, cy + imgBox + 30);
    cairo_show_text(cr, label);
  }
  cairo_destroy(cr);
  cairo_surface_flush(sheet);
  if (cairo_surface_write_to_png(sheet, pngPath.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "%s: cannot write the contact sheet\n", pngPath.c_str());
    ok = false;
  }
  cairo_surface_destroy(sheet);
  return ok;
}

}  // namespace assets

namespace assets {

// The inventory screens' textures composed where the game draws them at 1024 x 768 (rectangles
// given by their bottom-left corner, as the game gives them), over a dim scene, for judging how
// the pieces fit together.
bool WriteScreenMock(const std::string& gameDir, const std::string& pngPath) {
  const int W = 1024, H = 768;
  cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
  cairo_t* cr = cairo_create(screen);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, H);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.3, 0.35, 0.45);
  // Two stops at the same offset make a hard edge instead of a blend: the horizon, at y = 384.
  cairo_pattern_add_color_stop_rgb(sky, 0.5, 0.55, 0.58, 0.62);
  cairo_pattern_add_color_stop_rgb(sky, 0.5, 0.42, 0.36, 0.3);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.35, 0.3, 0.25);
  cairo_set_source(cr, sky);
  cairo_paint(cr);
  cairo_pattern_destroy(sky);
  bool ok = true;
  // Stretches one texture over a w x h rectangle, each axis by its own factor. A failed read
  // clears `ok` and leaves a gap, while the other pieces are still drawn.
  auto quad = [&](const char* name, double x, double bottom, double w, double h) {
    Image img;
    if (!ReadPng(gameDir + "/" + std::string(content::kTexturesDir) + "/" + name, &img)) {
      ok = false;
      return;
    }
    cairo_surface_t* s = ToSurface(img);
    cairo_save(cr);
    // Cairo's y grows downwards, so the top edge is bottom - h: the carousel background, with
    // bottom 524 and height 280, starts at 244.
    cairo_translate(cr, x, bottom - h);
    cairo_scale(cr, w / img.width, h / img.height);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
  };
  // A horizontal stroke used as a translucent black bar; y is its middle, so it covers y - width /
  // 2 to y + width / 2.
  auto band = [&](double x0, double x1, double y, double width, double a) {
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgba(cr, 0, 0, 0, a);
    cairo_stroke(cr);
  };
  auto text = [&](const char* t, double x, double y, double size, double r, double g, double b) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, t);
  };
  const int hw = W / 2;
  // Carousel background (held-item page), shown here with the chest view for the record.
  quad("bg_circle.png", -10, H / 2 + 140, 140, 280);
  // Player list with rows, one hovered with its buttons.
  auto list = [&](double x, double bottom, double h, double upX, double downY, bool chest) {
    // The chest panel reaches 10 units lower while its top stays at bottom - h: the calls below
    // give 200 to 700 for the player and 200 to 650 for the chest.
    band(x, x + 330, bottom + (chest ? 10 : 0) - (h + (chest ? 10 : 0)) / 2, h + (chest ? 10 : 0),
         112.0 / 255);
    quad(chest ? "scroll_down2.png" : "scroll_down.png", upX, downY, 19, 35);
    // The height shrinks with downY so that the top stays at 232 for either list, tucked under
    // scroll_up.png, which covers 200 to 235.
    quad("scroll_middle.png", upX, downY - 30, 19, downY - 222 - 40);
    quad("scroll_up.png", upX, 222 + 13, 19, 35);
    const char* names[] = {"Wrenchy(TM) 5001", "Pickaxe",    "Test weapon", "Weapon body 01",
                           "Weapon body 02",   "Rifle kick", "Sniper scope"};
    for (int k = 0; k < 7; ++k) {
      // The bottom edge of row k. Both calls have bottom - h = 200, so the rows start at 220 and
      // step by 20; the 18-unit bars leave gaps of 2.
      double rb = bottom - h + 20 + k * 20;
      band(x + 2, x + 318, rb - 10, 18, 68.0 / 255);
      text(names[k], x + 3, rb - 4, 15, k < 3 ? 0.0 : 1.0, k < 3 ? 0.87 : 0.6, k < 3 ? 0.07 : 0.0);
      if (k == 1) {
        if (chest) {
          // The button positions count from the screen's middle, not from the list's x, so moving
          // a list in the calls below means changing these too.
          quad("loot_2.png", hw + 310, rb - 2, 20, 20);
        } else {
          quad("store_1.png", hw - 93, rb - 2, 20, 20);
          quad("abandon_2.png", hw - 72, rb - 2, 20, 20);
        }
      }
    }
    quad("slider_1.png", upX, 247, 19, 25);
    quad("arrowup_1.png", upX, 222, 19, 22);
    quad(chest ? "arrowdown_3.png" : "arrowdown_1.png", upX, downY, 19, 22);
  };
  list(hw - 360, 700, 500, hw - 39, 700, false);
  list(hw + 20, 640, 440, hw + 341, 640, true);
  // The three menu pieces overlap by one unit (695 to 700, 646 to 696, 640 to 647), so no seam
  // shows between them.
  quad("invmenu_down.png", hw + 20, 700, 340, 5);
  quad("invmenu_middle.png", hw + 20, 696, 340, 50);
  quad("invmenu_up.png", hw + 20, 647, 340, 7);
  text("Chest: 3/50", hw + 25, 658, 14, 1, 1, 1);
  quad("store_1.png", hw + 63, 692, 30, 30);
  quad("loot_1.png", hw + 28, 692, 30, 30);
  // Menu bar with the two tabs (inventory current, grown by its pulse) and the money.
  quad("bg_flip.png", hw - 150, 94, 300, 95);
  // A 100-unit square at hw - 110 with its bottom at 120, grown by 2 on each side; the backpack's
  // is grown by 10 in the same way.
  quad("hammer.png", hw - 110 - 2, 120 + 2, 104, 104);
  quad("backpack2.png", hw + 10 - 10, 120 + 10, 120, 120);
  band(W - 135, W + 10, 41, 18, 68.0 / 255);
  quad("coin.png", W - 150, 51, 30, 30);
  text("500", W - 120, 48, 20, 1, 1, 1);
  // Workshop markers at their usual size.
  quad("pips/pip03.png", 120, 160, 28, 28);
  quad("pips/pip00.png", 160, 160, 28, 28);
  quad("pips/pip02.png", 200, 160, 28, 28);
  cairo_destroy(cr);
  if (cairo_surface_write_to_png(screen, pngPath.c_str()) != CAIRO_STATUS_SUCCESS) ok = false;
  cairo_surface_destroy(screen);
  return ok;
}

}  // namespace assets
