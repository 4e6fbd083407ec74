// The application icon: one drawing on a 256-unit square, written as the hicolor theme's PNGs
// (16 to 256 pixels) and as its scalable SVG. Unlike the game's textures, the PNGs store straight
// (not premultiplied) alpha, as desktops expect of icon files.
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "generator.h"
#include "png_io.h"

namespace assets {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The side of the square the drawing is laid out on; IconImage scales from it and the SVG takes it
// as its size.
constexpr double kUnits = 256;

// Adds the outline to the path without painting it. Cairo joins the four corner arcs with straight
// sides, and the new sub-path keeps a line from being drawn from an earlier current point. r must
// not exceed side / 2.
void RoundedSquare(cairo_t* cr, double x, double y, double side, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + side - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + side - r, y + side - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + side - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

void FillLinear(cairo_t* cr, double y0, double y1, double r0, double g0, double b0, double r1,
                double g1, double b1) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, r0, g0, b0);
  cairo_pattern_add_color_stop_rgb(p, 1, r1, g1, b1);
  cairo_set_source(cr, p);
  // The path is kept so that the caller can stroke the same outline next; that stroke then clears
  // it for the following shape.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
}

// A night-blue plate with an ember rim; in it a hollow with a glowing cinder, and above it the
// workshop's hammer striking sparks off it.
void DrawIcon(cairo_t* cr) {
  RoundedSquare(cr, 10, 10, 236, 46);
  FillLinear(cr, 10, 246, 0.18, 0.26, 0.45, 0.06, 0.07, 0.12);
  cairo_set_line_width(cr, 9);
  cairo_set_source_rgb(cr, 0.96, 0.55, 0.18);
  cairo_stroke(cr);

  // The hollow and the glow of the cinder in it.
  cairo_save(cr);
  cairo_translate(cr, 128, 196);
  cairo_scale(cr, 1, 0.34);
  cairo_arc(cr, 0, 0, 92, 0, 2 * kPi);
  // Points are transformed as they are added, so the circle is already an ellipse about 92 by 31
  // here. Restoring before the fill leaves the shape as it is.
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 0.03, 0.03, 0.05);
  cairo_fill(cr);
  cairo_pattern_t* glow = cairo_pattern_create_radial(128, 186, 4, 128, 186, 84);
  cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.86, 0.45, 1.0);
  cairo_pattern_add_color_stop_rgba(glow, 0.35, 1.0, 0.48, 0.1, 0.85);
  // Alpha reaches zero at radius 84, the same as the arc filled below, so the glow ends without a
  // visible rim.
  cairo_pattern_add_color_stop_rgba(glow, 1, 0.9, 0.2, 0.05, 0.0);
  cairo_set_source(cr, glow);
  cairo_arc(cr, 128, 186, 84, 0, 2 * kPi);
  cairo_fill(cr);
  cairo_pattern_destroy(glow);
  // The cinder: a rough lump, hot at its heart.
  cairo_move_to(cr, 98, 200);
  cairo_line_to(cr, 106, 176);
  cairo_line_to(cr, 124, 166);
  cairo_line_to(cr, 146, 170);
  cairo_line_to(cr, 160, 186);
  cairo_line_to(cr, 156, 202);
  cairo_close_path(cr);
  FillLinear(cr, 166, 204, 1.0, 0.93, 0.6, 0.85, 0.3, 0.05);
  cairo_set_line_width(cr, 4);
  cairo_set_source_rgb(cr, 0.45, 0.12, 0.03);
  cairo_stroke(cr);

  // The hammer, its head on the cinder.
  cairo_save(cr);
  cairo_translate(cr, 152, 98);
  // A turn of -135 degrees sends local +y, along the handle, up and to the right, and the head
  // down to the left. Its corner (-34, -66) lands near (129, 169), at the cinder's top edge.
  cairo_rotate(cr, -3 * kPi / 4);
  cairo_rectangle(cr, -11, -30, 22, 122);
  FillLinear(cr, -30, 92, 0.78, 0.55, 0.3, 0.48, 0.3, 0.14);
  cairo_set_line_width(cr, 5);
  cairo_set_source_rgb(cr, 0.24, 0.14, 0.06);
  cairo_stroke(cr);
  // Drawn after the handle, so the head covers the handle's end between -30 and -24.
  cairo_move_to(cr, -34, -66);
  cairo_line_to(cr, 44, -66);
  cairo_line_to(cr, 44, -24);
  cairo_line_to(cr, -34, -24);
  cairo_close_path(cr);
  FillLinear(cr, -66, -24, 0.9, 0.92, 0.96, 0.48, 0.52, 0.6);
  cairo_set_line_width(cr, 5);
  cairo_set_source_rgb(cr, 0.1, 0.11, 0.15);
  cairo_stroke(cr);
  cairo_restore(cr);

  // Sparks off the head.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 8);
  cairo_set_source_rgb(cr, 1.0, 0.78, 0.25);
  for (int k = 0; k < 3; ++k) {
    // The angles are about -67.5, -36 and -4.5 degrees; negative ones point upwards because y
    // grows down. Each spark runs from radius 30 to 54 around (150, 166).
    const double a = -kPi / 5 + 0.55 * (k - 1);
    cairo_move_to(cr, 150 + 30 * std::cos(a), 166 + 30 * std::sin(a));
    cairo_line_to(cr, 150 + 54 * std::cos(a), 166 + 54 * std::sin(a));
  }
  cairo_stroke(cr);
}

// The drawing at side x side pixels, with straight alpha.
Image IconImage(int side) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
  cairo_t* cr = cairo_create(surface);
  // Maps the 256-unit drawing onto the bitmap: at side 16 the factor is 1/16, so the 9-unit rim is
  // about half a pixel wide.
  cairo_scale(cr, side / kUnits, side / kUnits);
  DrawIcon(cr);
  cairo_destroy(cr);
  // Pending drawing must reach the memory before the pixels are read below.
  cairo_surface_flush(surface);
  Image img;
  img.width = img.height = side;
  img.rgba.assign(static_cast<size_t>(side) * side * 4, 0);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      uint32_t px;
      std::memcpy(&px, data + y * stride + x * 4, 4);
      const uint32_t a = px >> 24;
      uint8_t* p = &img.rgba[(static_cast<size_t>(y) * side + x) * 4];
      p[3] = static_cast<uint8_t>(a);
      // A fully transparent pixel keeps the zero colour from assign, and the division by alpha
      // below is avoided.
      if (a == 0) continue;
      for (int k = 0; k < 3; ++k) {
        const uint32_t c = (px >> (16 - 8 * k)) & 0xff;
        // Undoes the premultiplication, rounding to nearest: c = 64 at a = 128 gives (16320 + 64)
        // / 128 = 128. The cap keeps the result within a byte.
        p[k] = static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
      }
    }
  cairo_surface_destroy(surface);
  return img;
}

// A folder that already exists counts as success, which is why the error code is tested and not
// the return value of create_directories.
bool MakeFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    std::fprintf(stderr, "%s: cannot create the folder: %s\n", folder.c_str(),
                 ec.message().c_str());
  return !ec;
}

}  // namespace

bool WriteIcons(const std::string& themeDir, const std::string& name) {
  namespace fs = std::filesystem;
  bool ok = true;
  for (int side : {16, 32, 48, 64, 128, 256}) {
    const std::string size = std::to_string(side) + "x" + std::to_string(side);
    const fs::path folder = fs::path(themeDir) / size / "apps";
    // The && chain stops the work at the first failure: later sizes are neither drawn nor written,
    // and the SVG is skipped as well.
    ok = ok && MakeFolder(folder) && WritePng((folder / (name + ".png")).string(), IconImage(side));
  }
  const fs::path scalable = fs::path(themeDir) / "scalable" / "apps";
  if (!ok || !MakeFolder(scalable)) return false;
  const std::string svg = (scalable / (name + ".svg")).string();
  // The surface is kUnits on each side, so DrawIcon runs here without a scale.
  cairo_surface_t* surface = cairo_svg_surface_create(svg.c_str(), kUnits, kUnits);
  cairo_t* cr = cairo_create(surface);
  DrawIcon(cr);
  cairo_destroy(cr);
  // Finishing writes out the rest of the document, so the status is read after it, to catch late
  // write errors, and before the surface is destroyed.
  cairo_surface_finish(surface);
  const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!written) std::fprintf(stderr, "%s: cannot write the file\n", svg.c_str());
  return written;
}

}  // namespace assets
