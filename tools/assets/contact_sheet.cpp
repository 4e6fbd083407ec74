// One labelled sheet of every texture in a laid-out game folder, each over a checker so that
// its transparency shows. The PNGs are read back from the folder, so the sheet shows the files.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "content_list.h"
#include "generator.h"
#include "png_io.h"

namespace assets {

namespace {

// A cairo surface holding the premultiplied pixels of `img`.
cairo_surface_t* ToSurface(const Image& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
      uint32_t v = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
      *reinterpret_cast<uint32_t*>(data + y * stride + x * 4) = v;
    }
  cairo_surface_mark_dirty(s);
  return s;
}

void Checker(cairo_t* cr, double x, double y, double w, double h) {
  const double c = 8;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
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

bool WriteContactSheet(const std::string& gameDir, const std::string& pngPath) {
  const int cols = 6, cellW = 220, cellH = 190, imgBox = 150, title = 40;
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
    const int cx = (index % cols) * cellW, cy = title + (index / cols) * cellH;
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
    if (scale >= 1) scale = std::max(1.0, std::floor(std::min(scale, 6.0)));
    double w = img.width * scale, h = img.height * scale;
    double x = cx + (cellW - w) / 2, y = cy + 8 + (imgBox - h) / 2;
    Checker(cr, x, y, w, h);
    cairo_surface_t* s = ToSurface(img);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, s, 0, 0);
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
