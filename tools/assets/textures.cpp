// Every texture of the game folder, drawn with cairo or computed per pixel. Colours are stored
// multiplied by alpha (cairo's own image format already is), so the game's blend of
// source + destination x (1 - source alpha) shows them as drawn.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "generator.h"
#include "mesh.h"
#include "content/manifest.h"
#include "png_io.h"
#include "rng.h"

namespace assets {

namespace {

// ---- pixel helpers ----

Image Blank(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  // Zero bytes mean fully transparent black, so a painter that skips a pixel leaves it invisible.
  // The cast comes first so that the multiplication runs in size_t and not in int.
  img.rgba.assign(static_cast<size_t>(w) * h * 4, 0);
  return img;
}

uint8_t Byte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Stores a straight colour with its alpha, premultiplied.
void Put(Image& img, int x, int y, double r, double g, double b, double a) {
  // Alpha is clamped before it multiplies the colours, otherwise an alpha above 1 would brighten
  // them. x and y are not checked, so callers must stay inside the image.
  a = std::clamp(a, 0.0, 1.0);
  uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
  uint8_t ab = Byte(a);
  // The cap at ab keeps each colour byte no larger than alpha, which IsPremultiplied later
  // demands. A red of 1.2 at alpha 0.5 gives 0.6, or 153, and is cut to the alpha byte 128.
  p[0] = std::min(Byte(r * a), ab);
  p[1] = std::min(Byte(g * a), ab);
  p[2] = std::min(Byte(b * a), ab);
  p[3] = ab;
}

// Eases 0..1 with a zero slope at both ends, so neighbouring noise cells join without a visible
// crease; 0.25 becomes 0.15625. Input outside 0..1 is not clamped.
double Smooth(double t) {
  return t * t * (3 - 2 * t);
}
double Clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}
// Linear blend that returns a at t = 0 and b at t = 1. It extrapolates outside that range, so
// callers clamp t where it could stray.
double Mix(double a, double b, double t) {
  return a + (b - a) * t;
}

// Value noise that wraps every `period` lattice cells, for tiling textures.
class TileNoise {
 public:
  // Fills one period x period table from the seed, so the same seed gives the same texture on each
  // run. The table is the whole state; At only reads it.
  TileNoise(int period, uint64_t seed) : p_(period), v_(period * period) {
    Rng rng(seed);
    for (double& x : v_) x = rng.Uniform();
  }
  // x, y in lattice units.
  double At(double x, double y) const {
    // floor, not a plain cast, picks the lower cell for negative input too: x = -0.25 gives cell
    // -1 and a fraction of 0.75, where truncation would give cell 0 and a negative fraction.
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    double fx = Smooth(x - x0), fy = Smooth(y - y0);
    // Both neighbours go through Wrap, and that is what makes the noise tile: with a period of 4,
    // x = 3.5 blends column 3 with column 0.
    auto v = [&](int i, int j) { return v_[Wrap(j) * p_ + Wrap(i)]; };
    return Mix(Mix(v(x0, y0), v(x0 + 1, y0), fx), Mix(v(x0, y0 + 1), v(x0 + 1, y0 + 1), fx), fy);
  }

 private:
  // C++'s % keeps the sign of the dividend, so the period is added and the remainder taken again:
  // with a period of 4, -1 becomes 3 and 4 becomes 0.
  int Wrap(int i) const { return ((i % p_) + p_) % p_; }
  int p_;
  std::vector<double> v_;
};

// Fractal noise over [0,1)^2 that tiles: octave k has 4 * 2^k cells across.
double Fbm(const std::vector<TileNoise>& oct, double u, double v) {
  // Each octave weighs half as much as the one before, and dividing by the summed weights keeps
  // the result within the range of the table values. Three octaves weigh 0.5, 0.25 and 0.125, so
  // the sum is divided by 0.875. At least one octave is needed, or this divides zero by zero.
  double s = 0, amp = 0.5, norm = 0;
  for (size_t k = 0; k < oct.size(); ++k) {
    double cells = 4.0 * (1 << k);
    s += amp * oct[k].At(u * cells, v * cells);
    norm += amp;
    amp *= 0.5;
  }
  return s / norm;
}

// The period 4 << k must equal the cell count Fbm uses for octave k, or the octave would not close
// at the tile's edge. Five octaves give 4, 8, 16, 32 and 64 cells. The seed step gives each octave
// its own table, so the layers do not repeat one pattern.
std::vector<TileNoise> Octaves(int n, uint64_t seed) {
  std::vector<TileNoise> o;
  for (int k = 0; k < n; ++k) o.emplace_back(4 << k, seed + 7919 * k);
  return o;
}

// ---- cairo helpers ----

class Canvas {
 public:
  // Members are initialised in declaration order, so surface_ has to stay declared before cr_,
  // which is created from it. A new cairo image surface starts fully transparent.
  Canvas(int w, int h)
      : w_(w),
        h_(h),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
        cr_(cairo_create(surface_)) {}
  // The context holds its own reference to the surface, so both references have to be dropped
  // before cairo frees the pixels.
  ~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  // A copy would hold the same two handles and destroy them a second time.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  cairo_t* cr() { return cr_; }
  int w() const { return w_; }
  int h() const { return h_; }
  Image ToImage() {
    // Cairo may still hold pending drawing; it must be flushed before the pixels are read
    // directly.
    cairo_surface_flush(surface_);
    Image img = Blank(w_, h_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    // Rows can be padded, so they are stepped by cairo's stride and not by w * 4.
    int stride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        // ARGB32 is a native-endian 32-bit word with alpha in the top byte. Reading it whole and
        // shifting gives R, G, B, A on either byte order. The colours are already multiplied by
        // alpha and are copied as they are; passing them through Put would multiply them again.
        uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        uint8_t* p = &img.rgba[(static_cast<size_t>(y) * w_ + x) * 4];
        p[0] = (px >> 16) & 0xff;
        p[1] = (px >> 8) & 0xff;
        p[2] = px & 0xff;
        p[3] = px >> 24;
      }
    return img;
  }

 private:
  int w_, h_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // A radius over half the shorter side would make the corner arcs overlap, so it is cut: a 10 x 4
  // box asked for radius 5 gets 2.
  r = std::min({r, w / 2, h / 2});
  // Without a new sub-path, cairo would draw a line from the current point to the first arc. The
  // function only builds the path; the caller fills or strokes it.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

struct Rgb {
  double r, g, b;
};
// Moves each channel a share t of the way to white, as Darker does towards black: at t = 0.25 a
// channel of 0.2 becomes 0.4 here and 0.15 there.
Rgb Lighter(Rgb c, double t) {
  return {Mix(c.r, 1, t), Mix(c.g, 1, t), Mix(c.b, 1, t)};
}
Rgb Darker(Rgb c, double t) {
  return {c.r * (1 - t), c.g * (1 - t), c.b * (1 - t)};
}
// Takes straight colour; cairo does the multiplication by alpha itself, so callers must not do it
// first.
void Source(cairo_t* cr, Rgb c, double a = 1.0) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// A vertical gradient fill of the current path.
void FillVertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double a0 = 1.0,
                  double a1 = 1.0, bool preserve = false) {
  // y0 and y1 are in the current user space, so the gradient follows any rotation or scale in
  // force. Beyond them cairo extends the end colours.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, a0);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, a1);
  cairo_set_source(cr, p);
  // A plain fill clears the path. Callers that outline the same shape afterwards pass preserve =
  // true, or their stroke would have nothing to draw.
  if (preserve)
    cairo_fill_preserve(cr);
  else
    cairo_fill(cr);
  // The context keeps its own reference to the pattern, so dropping this one does not disturb the
  // source.
  cairo_pattern_destroy(p);
}

// Bevelled button plate: rounded rectangle with a light top edge and a dark rim.
void Plate(cairo_t* cr, double x, double y, double w, double h, double r, Rgb base, double alpha,
           bool pressed = false) {
  RoundRect(cr, x, y, w, h, r);
  // Light comes from above: a raised plate runs from light to dark, while a pressed one is darkest
  // at the top and looks sunk in.
  Rgb top = pressed ? Darker(base, 0.35) : Lighter(base, 0.25);
  Rgb bottom = pressed ? Darker(base, 0.1) : Darker(base, 0.35);
  FillVertical(cr, y, y + h, top, bottom, alpha, alpha, true);
  cairo_set_line_width(cr, 1.0);
  Source(cr, Darker(base, 0.6), alpha);
  cairo_stroke(cr);
  // The highlight sits 1.5 px inside the rim and fades out at half height. Plates 6 px high or
  // less skip it because the inset, which takes 3 px from the height, would leave almost nothing
  // to outline.
  if (!pressed && h > 6) {
    RoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, std::max(r - 1.5, 0.5));
    cairo_set_line_width(cr, 1.0);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.45 * alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.0);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
  }
}

// ---- the textures ----

Image SunGlow(int w, int h) {
  Image img = Blank(w, h);
  const double cx = w / 2.0, cy = h / 2.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Pixel centres are mapped to -1..1 on both axes, so r is 1 at the middle of each side and
      // about 1.41 in the corners.
      double dx = (x + 0.5 - cx) / (w / 2.0), dy = (y + 0.5 - cy) / (h / 2.0);
      double r = std::sqrt(dx * dx + dy * dy), ang = std::atan2(dy, dx);
      // The solid disc has full alpha up to r = 0.17 and is gone at 0.2; the narrow ramp smooths
      // its rim.
      double core = Clamp01((0.2 - r) / 0.03);
      double halo = std::exp(-r * r / 0.05) * 0.75 + std::exp(-r * r / 0.3) * 0.35;
      // |cos(4 * ang)| peaks eight times in a turn, which gives eight rays 45 degrees apart. The
      // power of 40 makes them thin, and the exponential shortens them.
      double rays = std::pow(std::fabs(std::cos(ang * 4)), 40) * std::exp(-r / 0.3) * 0.35;
      double edge = Clamp01((1.0 - r) / 0.25);  // nothing at the square's border
      double a = Clamp01(std::max(core, (halo + rays) * edge));
      double warm = Clamp01(r * 1.6);
      Put(img, x, y, 1.0, Mix(0.98, 0.78, warm), Mix(0.9, 0.45, warm), a);
    }
  return img;
}

Image Ground(int w, int h) {
  Image img = Blank(w, h);
  // The three layers have separate seeds, so grain, grit and damp patches do not line up.
  auto base = Octaves(5, 101), grit = Octaves(3, 202), damp = Octaves(3, 303);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w, v = (y + 0.5) / h;
      // The fractional part of u * 4 repeats the grit tile four times across. The noise itself
      // wraps, so these inner repeats join without a seam, as do the outer edges.
      double n = Fbm(base, u, v),
             g = Fbm(grit, u * 4 - std::floor(u * 4), v * 4 - std::floor(v * 4));
      double d = Fbm(damp, u, v);
      double l = 0.32 + 0.38 * n + 0.12 * (g - 0.5);
      // Patches begin where d passes 0.45 and reach full strength at about 0.78. Blue is reduced
      // more than red there, which turns the grey towards brown.
      double t = Clamp01((d - 0.45) * 3);  // darker, browner patches
      Put(img, x, y, l * Mix(1.0, 0.82, t) * 1.05, l * Mix(0.95, 0.74, t), l * Mix(0.86, 0.62, t),
          1.0);
    }
  // Pebbles, cracks and a few embers drawn over the noise, each repeated across the edges so the
  // tile wraps.
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  // Cracks, pebbles and embers draw from this one generator in turn, so adding or removing a draw
  // changes everything placed after it.
  Rng rng(404);
  // Calls draw for the tile and its eight neighbours; whatever crosses one edge reappears at the
  // opposite one. Random values must be picked before the call and captured, because draws made
  // inside would give nine different shapes and break the wrap.
  auto wrapped = [&](const std::function<void(double, double)>& draw) {
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) draw(ox * w, oy * h);
  };
  for (int k = 0; k < 9; ++k) {  // cracks
    double x = rng.Range(0, w), y = rng.Range(0, h), a = rng.Range(0, 2 * kPi);
    std::vector<std::array<double, 2>> pts = {{x, y}};
    int n = 4 + rng.Below(6);
    // Each crack is a walk of 7 px steps whose heading turns by up to 0.7 radians at a time, so it
    // bends without doubling back sharply. Points may leave the tile, and the wrapped copies bring
    // them back in.
    for (int i = 0; i < n; ++i) {
      a += rng.Range(-0.7, 0.7);
      x += 7 * std::cos(a);
      y += 7 * std::sin(a);
      pts.push_back({x, y});
    }
    wrapped([&](double ox, double oy) {
      cairo_move_to(cr, pts[0][0] + ox, pts[0][1] + oy);
      for (auto& p : pts) cairo_line_to(cr, p[0] + ox, p[1] + oy);
      cairo_set_line_width(cr, 1.6);
      cairo_set_source_rgba(cr, 0.06, 0.05, 0.04, 0.4);
      cairo_stroke(cr);
    });
  }
  for (int k = 0; k < 110; ++k) {  // pebbles with a lit top-left and a shadow
    double x = rng.Range(0, w), y = rng.Range(0, h);
    // The first 80 pebbles are small and the last 30 large, so the large ones lie on top.
    double r = k < 80 ? rng.Range(1.0, 3.0) : rng.Range(3.0, 6.5);
    double sq = rng.Range(0.6, 1.0), rot = rng.Range(0, kPi), l = rng.Range(0.35, 0.7);
    wrapped([&](double ox, double oy) {
      // The pebble is drawn as a unit circle that is moved, turned and stretched into an ellipse.
      // Save and restore stop those transforms from piling up over the nine copies.
      cairo_save(cr);
      cairo_translate(cr, x + ox, y + oy);
      cairo_rotate(cr, rot);
      cairo_scale(cr, r, r * sq);
      // The shadow goes first, offset by a fraction of the pebble's radius, so that the stone
      // covers all but a sliver of it.
      cairo_arc(cr, 0.25, 0.35, 1.0, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 0.05, 0.04, 0.03, 0.5);
      cairo_fill(cr);
      cairo_arc(cr, 0, 0, 1.0, 0, 2 * kPi);
      cairo_pattern_t* p = cairo_pattern_create_radial(-0.35, -0.35, 0.1, 0, 0, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 0, l + 0.2, l + 0.17, l + 0.13, 1);
      cairo_pattern_add_color_stop_rgba(p, 1, l * 0.6, l * 0.55, l * 0.5, 1);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      cairo_restore(cr);
    });
  }
  for (int k = 0; k < 12; ++k) {  // embers in the ash
    double x = rng.Range(0, w), y = rng.Range(0, h), r = rng.Range(0.6, 1.3);
    wrapped([&](double ox, double oy) {
      cairo_arc(cr, x + ox, y + oy, r, 0, 2 * kPi);
      cairo_set_source_rgba(cr, 0.95, 0.45, 0.12, 0.8);
      cairo_fill(cr);
    });
  }
  Image over = c.ToImage();
  // The overlay is already multiplied by alpha, so its colour is added as it stands and only the
  // base is scaled by 1 - a. An overlay of 100 at alpha 128 over a base of 200 gives 100 + 99.6,
  // or 200. The base's alpha byte stays 255.
  for (size_t i = 0; i < img.rgba.size(); i += 4) {  // composite over the opaque base
    double a = over.rgba[i + 3] / 255.0;
    for (int k = 0; k < 3; ++k)
      img.rgba[i + k] = Byte(over.rgba[i + k] / 255.0 + img.rgba[i + k] / 255.0 * (1 - a));
  }
  return img;
}

// The menu bar, scroll pieces and footer are built on kPanel; kSteel supplies rims and seams, and
// kAmber marks what is active or hovered. A change here recolours all the pieces that share the
// tone.
const Rgb kPanel{0.16, 0.19, 0.24};
const Rgb kSteel{0.36, 0.42, 0.5};
const Rgb kAmber{1.0, 0.66, 0.18};

Image MenuBar(int w, int h) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  // Hangs from the top edge: square top corners, rounded bottom ones.
  const double r = 16;
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, w, 0);
  cairo_line_to(cr, w, h - r);
  cairo_arc(cr, w - r, h - r, r, 0, kPi / 2);
  cairo_line_to(cr, r, h);
  cairo_arc(cr, r, h - r, r, kPi / 2, kPi);
  cairo_close_path(cr);
  // The same outline serves as fill, stroke and clip region, so both this call and the stroke keep
  // the path alive until cairo_clip consumes it.
  FillVertical(cr, 0, h, Darker(kPanel, 0.3), kPanel, 0.92, 0.92, true);
  cairo_set_line_width(cr, 2);
  Source(cr, kSteel, 0.9);
  cairo_stroke_preserve(cr);
  // Brushed streaks across the plate.
  cairo_save(cr);
  // Streaks may start 40 px left of the bar or run past its right end; the clip trims them to the
  // plate, rounded corners included. The restore after the loop lifts the clip for the seam and
  // rivets.
  cairo_clip(cr);
  Rng rng(77);
  for (int k = 0; k < 60; ++k) {
    double y = rng.Range(2, h - 2), x = rng.Range(-40, w), len = rng.Range(30, 120);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + len, y);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, rng.Range(0.02, 0.06));
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_new_path(cr);
  // A light seam along the bottom and rivets in the corners.
  cairo_move_to(cr, r, h - 5.5);
  // At h - 5.5 the 1 px line covers exactly one pixel row; on a whole coordinate it would blur
  // over two.
  cairo_line_to(cr, w - r, h - 5.5);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
  cairo_stroke(cr);
  for (double x : {10.0, w - 10.0}) {
    cairo_arc(cr, x, 10, 2.5, 0, 2 * kPi);
    Source(cr, Lighter(kSteel, 0.2));
    cairo_fill(cr);
  }
  // A divider between the two tab buttons.
  cairo_move_to(cr, w / 2.0, 14);
  cairo_line_to(cr, w / 2.0, h - 14);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_stroke(cr);
  return c.ToImage();
}

Image CarouselBack(int w, int h) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  // Half disc whose centre sits on the left screen edge (the image starts 10 px off screen).
  const double cx = 0, cy = h / 2.0, R = h / 2.0 - 1;
  // The arc runs from straight up through the right to straight down, and closing the path adds
  // the flat side along x = 0.
  cairo_arc(cr, cx, cy, R, -kPi / 2, kPi / 2);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R);
  // Alpha rises from 0.2 at the hub to 0.8 at the rim, so the middle of the wheel stays nearly
  // clear.
  cairo_pattern_add_color_stop_rgba(p, 0, 0.1, 0.12, 0.16, 0.2);
  cairo_pattern_add_color_stop_rgba(p, 0.75, 0.12, 0.15, 0.2, 0.65);
  cairo_pattern_add_color_stop_rgba(p, 1, 0.16, 0.19, 0.25, 0.8);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // One loop draws both rings and tells them apart by radius: for h = 200, R is 99, so 97.5 passes
  // the R * 0.9 test of 89.1 and gets the heavy line, while 61.4 gets the faint one.
  for (double rr : {R - 1.5, R * 0.62}) {
    cairo_arc(cr, cx, cy, rr, -kPi / 2, kPi / 2);
    cairo_set_line_width(cr, rr > R * 0.9 ? 2.5 : 1.5);
    Source(cr, kSteel, rr > R * 0.9 ? 0.9 : 0.45);
    cairo_stroke(cr);
  }
  // Notches for the wheel positions, the front one highlighted.
  for (int k = -2; k <= 2; ++k) {
    // Ten positions make a full turn, so notches are 36 degrees apart. k from -2 to 2 gives -72 to
    // 72 degrees, which all lie on the visible half; k = 0 points right.
    double a = k * 2 * kPi / 10;
    double x0 = cx + (R - 9) * std::cos(a), y0 = cy + (R - 9) * std::sin(a);
    double x1 = cx + (R - 2) * std::cos(a), y1 = cy + (R - 2) * std::sin(a);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, k == 0 ? 4 : 2);
    if (k == 0)
      Source(cr, kAmber, 0.95);
    else
      Source(cr, Lighter(kSteel, 0.3), 0.7);
    cairo_stroke(cr);
  }
  return c.ToImage();
}

// Marker icons, read at about 25 px over the blue workshop background and the weapon.
Image Pip(int w, int h, int code) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  const double cx = w / 2.0, cy = h / 2.0, R = w * 0.42;
  // The icons are layered back to front with these two helpers: usually a translucent black disc
  // slightly larger than the icon, for contrast, and then the coloured parts. Both change the
  // context's source, and ring also changes its line width, so later strokes set their own.
  auto disc = [&](double r, Rgb fill, double a) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    Source(cr, fill, a);
    cairo_fill(cr);
  };
  auto ring = [&](double r, double lw, Rgb col, double a) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_set_line_width(cr, lw);
    Source(cr, col, a);
    cairo_stroke(cr);
  };
  switch (code) {
    case 0:  // taken: a solid grey stud, "something is fixed here"
      disc(R + 1, {0, 0, 0}, 0.55);
      disc(R - 1, {0.82, 0.84, 0.88}, 1);
      ring(R - 1, 1.5, {0.3, 0.32, 0.36}, 1);
      disc(R * 0.4, {0.32, 0.34, 0.38}, 1);
      break;
    case 1:  // unused code: a hollow grey diamond
      cairo_move_to(cr, cx, cy - R);
      cairo_line_to(cr, cx + R, cy);
      cairo_line_to(cr, cx, cy + R);
      cairo_line_to(cr, cx - R, cy);
      cairo_close_path(cr);
      cairo_set_line_width(cr, 3);
      cairo_set_source_rgba(cr, 0.75, 0.75, 0.78, 0.9);
      cairo_stroke(cr);
      break;
    case 2: {  // muzzle: a red-orange reticle
      Rgb red{1.0, 0.32, 0.12};
      disc(R + 1, {0, 0, 0}, 0.35);
      ring(R * 0.72, 3, red, 1);
      // Four spokes run from 0.35 R to just beyond R and cross the ring at 0.72 R. They form one
      // path with a single stroke, and the gap inside 0.35 R leaves room for the centre dot.
      for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2;
        cairo_move_to(cr, cx + R * 0.35 * std::cos(a), cy + R * 0.35 * std::sin(a));
        cairo_line_to(cr, cx + (R + 1) * std::cos(a), cy + (R + 1) * std::sin(a));
      }
      cairo_set_line_width(cr, 2.5);
      Source(cr, red, 1);
      cairo_stroke(cr);
      disc(2.2, {1, 0.9, 0.7}, 1);
      break;
    }
    // Besides 3, this takes any code without a case of its own.
    default: {  // free slot: a green disc with a plus, "attach here"
      Rgb green{0.2, 0.85, 0.3};
      disc(R + 1, {0, 0, 0}, 0.55);
      disc(R - 1, green, 1);
      ring(R - 1, 1.5, Darker(green, 0.5), 1);
      const double arm = R * 0.55, t = R * 0.2;
      // The two bars of the plus overlap in the middle. Both rectangles run in the same direction,
      // so cairo's default winding rule fills the overlap; an even-odd rule would leave a hole
      // there.
      cairo_rectangle(cr, cx - arm, cy - t, 2 * arm, 2 * t);
      cairo_rectangle(cr, cx - t, cy - arm, 2 * t, 2 * arm);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
      break;
    }
  }
  return c.ToImage();
}

// Button looks: 1 normal, 2 disabled, 3 hovered, 4 pressed.
Rgb LookBase(Rgb base, int look) {
  switch (look) {
    // The disabled look ignores the base colour, so disabled buttons of different colours share
    // one grey.
    case 2:
      return {0.3, 0.3, 0.32};
    case 3:
      return Lighter(base, 0.25);
    case 4:
      return Darker(base, 0.2);
    default:
      return base;
  }
}

Image PlainButton(int w, int h, Rgb base, int look) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  // The half-pixel inset puts the centre of the 1 px rim in the outermost pixels, so it is neither
  // cut off nor blurred. Look 4 is darkened by LookBase and also gets the reversed gradient.
  Plate(cr, 0.5, 0.5, w - 1, h - 1, h * 0.3, LookBase(base, look), look == 2 ? 0.6 : 1.0,
        look == 4);
  return c.ToImage();
}

Image Arrow(int w, int h, bool up, int look) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  Plate(cr, 0.5, 0.5, w - 1, h - 1, 4, LookBase(kSteel, look), look == 2 ? 0.75 : 1.0, look == 4);
  // The pressed arrow moves down by 1 px along with its plate.
  double cx = w / 2.0, cy = h / 2.0 + (look == 4 ? 1 : 0);
  // y grows downwards, so s = 1 puts the tip at cy + 5 and the base at cy - 3.5, a down arrow. s =
  // -1 mirrors both for the up arrow.
  double s = up ? -1 : 1;
  cairo_move_to(cr, cx, cy + s * 5);
  cairo_line_to(cr, cx - 5.5, cy - s * 3.5);
  cairo_line_to(cr, cx + 5.5, cy - s * 3.5);
  cairo_close_path(cr);
  if (look == 2)
    cairo_set_source_rgba(cr, 0.62, 0.62, 0.65, 0.9);
  else if (look == 3)
    Source(cr, kAmber);
  else
    cairo_set_source_rgb(cr, 0.95, 0.96, 1.0);
  cairo_fill(cr);
  return c.ToImage();
}

// Small row action icons (20 x 20, also shown at 30 x 30): 2 is the hovered look.
enum class Action { kLoot, kStore, kAbandon };

Image ActionIcon(int w, int h, Action act, int look) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  Rgb base = act == Action::kLoot    ? Rgb{0.2, 0.6, 0.25}
             : act == Action::kStore ? Rgb{0.2, 0.42, 0.75}
                                     : Rgb{0.75, 0.18, 0.15};
  if (look == 2) base = Lighter(base, 0.25);
  Plate(cr, 0.5, 0.5, w - 1, h - 1, 4, base, 1.0);
  // The plate is drawn in real pixels first, so its rim stays 1 px wide. From here on the symbol
  // uses a 20 x 20 grid that stretches with the image: at 30 x 30 a line of 1.6 comes out 2.4 px
  // wide.
  cairo_scale(cr, w / 20.0, h / 20.0);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 1.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (act == Action::kAbandon) {
    // A bin: lid with handle, body with ribs.
    cairo_move_to(cr, 5, 6);
    cairo_line_to(cr, 15, 6);
    cairo_move_to(cr, 8.5, 6);
    cairo_line_to(cr, 8.5, 4.5);
    cairo_line_to(cr, 11.5, 4.5);
    cairo_line_to(cr, 11.5, 6);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, 7.5);
    cairo_line_to(cr, 7, 16);
    cairo_line_to(cr, 13, 16);
    cairo_line_to(cr, 14, 7.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.1);
    for (double x : {8.6, 10.0, 11.4}) {
      cairo_move_to(cr, x, 9);
      cairo_line_to(cr, x, 14.5);
    }
    cairo_stroke(cr);
  } else {
    // A chest (box with lid line) and an arrow going in (store) or coming out (loot).
    cairo_rectangle(cr, 4.5, 11, 11, 5.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 4.5, 13);
    cairo_line_to(cr, 15.5, 13);
    cairo_stroke(cr);
    bool in = act == Action::kStore;
    // dir flips one arrow for both uses. Storing runs the shaft from 3.2 down to 10.5, with the
    // head's point at 11.3 and its base at 7.9, inside the chest. Looting runs it up to 3.2, with
    // the point at 2.4 and the base at 5.8.
    double tip = in ? 10.5 : 3.2, tail = in ? 3.2 : 10.5, dir = in ? 1 : -1;
    cairo_move_to(cr, 10, tail);
    cairo_line_to(cr, 10, tip);
    cairo_stroke(cr);
    cairo_move_to(cr, 10, tip + dir * 0.8);
    cairo_line_to(cr, 6.8, tip - dir * 2.6);
    cairo_line_to(cr, 13.2, tip - dir * 2.6);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  return c.ToImage();
}

Image Slider(int w, int h, bool hovered) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  Plate(cr, 1.5, 0.5, w - 3, h - 1, 4, hovered ? Lighter(kSteel, 0.3) : kSteel, 1.0);
  for (int k = -1; k <= 1; ++k) {
    // The three grip lines are 4 px apart. With an even height the extra 0.5 centres each on a
    // pixel row: h = 30 gives 11.5, 15.5 and 19.5.
    double y = h / 2.0 + k * 4 + 0.5;
    cairo_move_to(cr, 5.5, y);
    cairo_line_to(cr, w - 5.5, y);
    cairo_set_line_width(cr, 1);
    if (hovered)
      Source(cr, kAmber);
    else
      cairo_set_source_rgba(cr, 0.1, 0.12, 0.15, 0.9);
    cairo_stroke(cr);
  }
  return c.ToImage();
}

// Scroll track pieces: a dark housing with a groove. end: -1 rounded top, +1 rounded bottom,
// 0 straight, 2 square bottom (chest side, meets the footer).
Image ScrollPiece(int w, int h, int end) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  const double r = 7;
  Rgb housing = end == 2 ? Darker(kPanel, 0.05) : Darker(kPanel, 0.15);
  // An end that must join another piece runs r + 2 = 9 px past the image, so its rounded corners
  // fall outside and only straight sides show. With h = 40 the straight piece spans -9 to 49, and
  // the top piece 0 to 49.
  double top = end == -1 ? 0 : -r - 2, bottom = (end == 1) ? h : h + r + 2;
  RoundRect(cr, 1, top, w - 2, bottom - top, r);
  FillVertical(cr, 0, h, housing, housing, 0.9, 0.9, true);
  cairo_set_line_width(cr, 1);
  Source(cr, kSteel, 0.8);
  cairo_stroke(cr);
  const double gw = 7;
  // The groove follows the same idea: it stops 16 px from a rounded end and 4 px above the footer,
  // and elsewhere overruns by 10 px to hide its own 3.5 px corners.
  double gtop = end == -1 ? 16 : -10, gbottom = end == 1 ? h - 16 : (end == 2 ? h - 4 : h + 10);
  RoundRect(cr, (w - gw) / 2, gtop, gw, gbottom - gtop, 3.5);
  cairo_set_source_rgba(cr, 0.02, 0.03, 0.05, 0.95);
  cairo_fill(cr);
  return c.ToImage();
}

// Chest footer: part 0 top rim (7 px), 1 body (50 px), 2 bottom rim (5 px).
Image FooterPiece(int w, int h, int part) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  if (part == 1) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, kPanel, Darker(kPanel, 0.3), 0.92, 0.92);
    // Only the sides are outlined. A line along the top or bottom would show as a seam against the
    // two rims. The 2 px stroke at x = 1 fills the two outermost columns.
    for (double x : {1.0, w - 1.0}) {
      cairo_move_to(cr, x, 0);
      cairo_line_to(cr, x, h);
    }
    cairo_set_line_width(cr, 2);
    Source(cr, kSteel, 0.9);
    cairo_stroke(cr);
  } else if (part == 0) {
    cairo_rectangle(cr, 0, 0, w, h);
    FillVertical(cr, 0, h, Lighter(kSteel, 0.2), kSteel, 0.95, 0.95);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
  } else {
    // The shape starts 6 px above the image, which hides its 5 px top corners and leaves just the
    // bottom ones rounded.
    RoundRect(cr, 0, -6, w, h + 6, 5);
    FillVertical(cr, 0, h, kSteel, Darker(kSteel, 0.4), 0.95, 0.95);
  }
  return c.ToImage();
}

// Tab plate for the menu bar; `current` is the look of the tab being shown.
void TabPlate(cairo_t* cr, int w, int h, bool current) {
  // The 4 px margin leaves room for the outline, of which up to 2 px lies outside the path. No
  // transform is left behind, so callers start their symbol in plain pixels.
  RoundRect(cr, 4, 4, w - 8, h - 8, 14);
  Rgb base = current ? Rgb{0.3, 0.26, 0.2} : Rgb{0.2, 0.24, 0.3};
  FillVertical(cr, 4, h - 4, Lighter(base, 0.12), Darker(base, 0.3), 0.95, 0.95, true);
  cairo_set_line_width(cr, current ? 4 : 2.5);
  if (current)
    Source(cr, kAmber, 1);
  else
    Source(cr, kSteel, 0.95);
  cairo_stroke(cr);
}

Image HammerTab(int w, int h, bool current) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  TabPlate(cr, w, h, current);
  cairo_save(cr);
  // Cairo applies the last transform to the points first: the hammer is drawn upright round the
  // origin, tilted 45 degrees anticlockwise, enlarged and then moved to the middle.
  cairo_translate(cr, w / 2.0 + 2, h / 2.0 + 2);
  cairo_scale(cr, 1.35, 1.35);
  cairo_rotate(cr, -kPi / 4);
  // Handle.
  RoundRect(cr, -5.5, -12, 11, 46, 4);
  FillVertical(cr, -12, 34, {0.72, 0.5, 0.28}, {0.5, 0.32, 0.16}, 1, 1, true);
  cairo_set_line_width(cr, 1.5);
  cairo_set_source_rgb(cr, 0.25, 0.15, 0.07);
  cairo_stroke(cr);
  // Head: a striking face on one side, a split claw on the other.
  cairo_move_to(cr, -8, -28);
  cairo_line_to(cr, 13, -28);
  cairo_line_to(cr, 13, -14);
  cairo_line_to(cr, -8, -14);
  cairo_close_path(cr);
  cairo_move_to(cr, -8, -27);
  // The claw starts and ends on x = -8, the head's left side, so the two sub-paths meet there and
  // share one gradient.
  cairo_curve_to(cr, -18, -27, -26, -22, -30, -13);
  cairo_line_to(cr, -25, -12);
  cairo_curve_to(cr, -21, -18, -15, -19, -8, -15);
  cairo_close_path(cr);
  FillVertical(cr, -28, -12, {0.85, 0.88, 0.92}, {0.45, 0.48, 0.54}, 1, 1, true);
  cairo_set_line_width(cr, 1.5);
  cairo_set_source_rgb(cr, 0.12, 0.13, 0.16);
  cairo_stroke(cr);
  cairo_rectangle(cr, 13, -29, 4, 16);
  cairo_set_source_rgb(cr, 0.65, 0.68, 0.74);
  cairo_fill(cr);
  cairo_restore(cr);
  if (current) {  // sparks off the head
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Source(cr, kAmber);
    for (int k = 0; k < 3; ++k) {
      // The rays point at -76.5, -45 and -13.5 degrees, up and to the right. They are drawn after
      // the restore, at fixed pixel positions, so they do not follow a change of tab size or of
      // the hammer's transform.
      double a = -kPi / 4 + 0.55 * (k - 1);
      cairo_move_to(cr, 74 + 6 * std::cos(a), 26 + 6 * std::sin(a));
      cairo_line_to(cr, 74 + 14 * std::cos(a), 26 + 14 * std::sin(a));
    }
    cairo_stroke(cr);
  }
  return c.ToImage();
}

Image BackpackTab(int w, int h, bool current) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  TabPlate(cr, w, h, current);
  cairo_translate(cr, w / 2.0, h / 2.0);
  cairo_scale(cr, 1.25, 1.25);
  // Together with the two calls above, this enlarges about the middle: the point (w / 2, h / 2 +
  // 1) lands on the image's centre. The transform is never undone because everything drawn after
  // it belongs to the pack.
  cairo_translate(cr, -w / 2.0, -h / 2.0 - 1);
  const double cx = w / 2.0;
  Rgb canvas{0.55, 0.48, 0.3}, dark{0.28, 0.22, 0.12};
  // Carry loop.
  cairo_arc(cr, cx, 26, 8, kPi, 2 * kPi);
  cairo_set_line_width(cr, 4);
  Source(cr, dark);
  cairo_stroke(cr);
  // Body.
  RoundRect(cr, cx - 24, 24, 48, 54, 12);
  FillVertical(cr, 24, 78, Lighter(canvas, 0.15), Darker(canvas, 0.2), 1, 1, true);
  cairo_set_line_width(cr, 2);
  Source(cr, dark);
  cairo_stroke(cr);
  // Flap with buckle.
  cairo_move_to(cr, cx - 24, 38);
  cairo_curve_to(cr, cx - 24, 26, cx + 24, 26, cx + 24, 38);
  cairo_line_to(cr, cx + 24, 46);
  cairo_curve_to(cr, cx + 10, 52, cx - 10, 52, cx - 24, 46);
  cairo_close_path(cr);
  Source(cr, Darker(canvas, 0.25));
  // This outline is still 2 wide, as set for the body; changing that width changes the flap too.
  cairo_fill_preserve(cr);
  Source(cr, dark);
  cairo_stroke(cr);
  cairo_rectangle(cr, cx - 4, 45, 8, 7);
  cairo_set_source_rgb(cr, 0.85, 0.75, 0.35);
  cairo_fill(cr);
  // Front pocket.
  RoundRect(cr, cx - 15, 56, 30, 17, 5);
  Source(cr, Darker(canvas, 0.12));
  cairo_fill_preserve(cr);
  Source(cr, dark);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (current) {
    cairo_arc(cr, cx, 50, 40, 0, 2 * kPi);
    // The gradient spans only radii 30 to 40. Inside 30 the first stop's zero alpha continues, so
    // the pack is not tinted; the glow peaks at 37.5 and fades out again at 40.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, 50, 30, cx, 50, 40);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.7, 0.2, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 0.75, 1, 0.7, 0.2, 0.12);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.7, 0.2, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }
  return c.ToImage();
}

Image Coin(int w, int h) {
  Canvas c(w, h);
  cairo_t* cr = c.cr();
  const double cx = w / 2.0, cy = h / 2.0, R = w / 2.0 - 1;
  cairo_arc(cr, cx, cy, R, 0, 2 * kPi);
  // The bright spot lies up and to the left of the centre, which makes the flat disc look domed
  // and lit from that side.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - R * 0.4, cy - R * 0.4, 1, cx, cy, R);
  cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.6);
  cairo_pattern_add_color_stop_rgb(p, 0.6, 0.95, 0.72, 0.15);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.4, 0.05);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // With a width of 1.2, a radius of R - 0.6 puts the line's outer side exactly on the coin's
  // edge.
  cairo_arc(cr, cx, cy, R - 0.6, 0, 2 * kPi);
  cairo_set_line_width(cr, 1.2);
  cairo_set_source_rgb(cr, 0.45, 0.28, 0.02);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, R * 0.72, 0, 2 * kPi);
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.55, 0.35, 0.03, 0.8);
  cairo_stroke(cr);
  // A five-pointed star struck in the middle.
  for (int k = 0; k < 10; ++k) {
    // Ten corners 36 degrees apart, starting at the top: even ones lie at 0.55 R as points and odd
    // ones at 0.24 R as notches.
    double a = -kPi / 2 + k * kPi / 5, r = (k % 2 ? 0.24 : 0.55) * R;
    if (k == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0.62, 0.4, 0.04);
  cairo_fill(cr);
  return c.ToImage();
}

// The range target's face: painted rings on a steel plate, the disc filling the square. Rings
// white and black, a red bullseye, the outer band bare weathered steel (the plate's rim and back
// use that band). Opaque everywhere.
Image TargetFace(int w, int h) {
  Image img = Blank(w, h);
  // The periods match the sampling below: (u + 1) * 4 runs over 0..8 and (u + 1) * 8 over 0..16,
  // so each table is crossed once without repeating.
  TileNoise grain(8, 0x7A26E7ull), scuff(16, 0x5C0FF5ull);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w * 2 - 1, v = (y + 0.5) / h * 2 - 1;
      double r = std::sqrt(u * u + v * v);
      double wear = 0.85 + 0.15 * grain.At((u + 1) * 4, (v + 1) * 4);
      double dirt = 0.9 + 0.1 * scuff.At((u + 1) * 8, (v + 1) * 8);
      double cr, cg, cb;
      // This also covers the corners beyond the disc, where r exceeds 1, which keeps the whole
      // square opaque.
      if (r > 0.9) {
        cr = 0.46 * wear, cg = 0.48 * wear, cb = 0.5 * wear;  // bare steel band
      } else if (r < 0.18) {
        cr = 0.85, cg = 0.12, cb = 0.08;  // bullseye
      } else {
        // Rings 0.18 wide from the bullseye out: white, black, white, black.
        int ring = static_cast<int>((r - 0.18) / 0.18);
        bool dark = ring % 2 == 1;
        // r = 0.5 lies 0.14 into its ring, which gives |0.14 - 0.09| / 0.09 = 0.56 and so no seam.
        // Seams darken the white rings only, since black ones ignore line.
        double edge = std::fabs(std::fmod(r - 0.18, 0.18) - 0.09) / 0.09;  // 1 at a ring's edge
        double line = edge > 0.93 ? 0.6 : 1.0;                             // thin seams
        double c = dark ? 0.1 : 0.93 * line;
        cr = cg = c, cb = c * (dark ? 1.0 : 0.96);
      }
      Put(img, x, y, cr * dirt, cg * dirt, cb * dirt, 1.0);
    }
  return img;
}

// Rifle spark: the head (the shot's front, v = 0) at the top row, the tail fading downwards.
Image Sparkle(int w, int h) {
  Image img = Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w - 0.5, v = (y + 0.5) / h;
      // Brightness climbs from 0 to 1 over the first 6 % so that the head is not cut off hard,
      // then decays: at v = 0.53 it is 0.5 to the power 1.6, about 0.33.
      double along = v < 0.06 ? v / 0.06 : std::pow(1 - (v - 0.06) / 0.94, 1.6);
      double width = 0.06 + 0.16 * (1 - v);
      // A bell curve across the streak with a standard deviation of half of width: about 0.11 of
      // the image at the head, narrowing to 0.03 at the tail.
      double across = std::exp(-u * u / (2 * width * width * 0.25));
      double a = Clamp01(along * across * 1.2);
      // The colour turns from orange to near white only where the product passes 0.2, and is
      // whitest from about 0.87, so the hot part is smaller than the visible spark.
      double hot = Clamp01(along * across * 1.5 - 0.3);
      Put(img, x, y, 1.0, Mix(0.62, 1.0, hot), Mix(0.2, 0.85, hot), a);
    }
  return img;
}

// Laser: a white core across u with a red glow, even along the beam.
Image LaserBeam(int w, int h) {
  Image img = Blank(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w - 0.5;
      // Exactly three sine cycles fit the height, so the beam can repeat lengthwise without a
      // seam. Brightness swings between 0.84 and 1.
      double shimmer = 0.92 + 0.08 * std::sin(2 * kPi * 3 * (y + 0.5) / h);
      double core = std::exp(-u * u / 0.004), glow = std::exp(-u * u / 0.03);
      double a = Clamp01((core + 0.7 * glow) * shimmer);
      double white = Clamp01(core * 1.2);
      Put(img, x, y, 1.0, Mix(0.18, 1.0, white), Mix(0.16, 0.95, white), a);
    }
  return img;
}

// Colour of fire by heat 0..1: dark red, orange, yellow, white.
Rgb Fire(double t) {
  // The clamp keeps the last band from overshooting white. Neighbouring bands end and start on the
  // same colour, (1, 0.35, 0.02) at 0.4 and (1, 0.8, 0.2) at 0.75, so a change to one stop must be
  // made on both sides. Heat 0.575 gives (1, 0.575, 0.11).
  t = Clamp01(t);
  if (t < 0.4) return {Mix(0.6, 1.0, t / 0.4), Mix(0.08, 0.35, t / 0.4), 0.02};
  if (t < 0.75) return {1.0, Mix(0.35, 0.8, (t - 0.4) / 0.35), Mix(0.02, 0.2, (t - 0.4) / 0.35)};
  return {1.0, Mix(0.8, 1.0, (t - 0.75) / 0.25), Mix(0.2, 0.8, (t - 0.75) / 0.25)};
}

// Soft, billowing fireball for the flame shot: hot core, ragged orange rim, alpha reaching 0
// before the square's border.
Image Fireball(int w, int h, uint64_t seed, double lobes) {
  Image img = Blank(w, h);
  auto n = Octaves(5, seed);
  auto puff = Octaves(3, seed + 99);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w, v = (y + 0.5) / h;
      double dx = u - 0.5, dy = v - 0.5;
      double r = std::sqrt(dx * dx + dy * dy) * 2, ang = std::atan2(dy, dx);
      double wob = Fbm(n, u, v), big = Fbm(puff, u, v);
      // Noise moves the rim in and out, and the sine adds a ripple. lobes must be a whole number:
      // atan2 jumps from pi to -pi on the left, and a fraction would show as a step there.
      double edge = 0.78 + 0.35 * (big - 0.5) + 0.05 * std::sin(ang * lobes);
      // Density is 1 in the middle and falls to 0 over the 0.55 inside the rim: with edge at 0.78
      // it is full up to r = 0.23.
      double body = Clamp01((edge - r) / 0.55);
      double grain = 0.75 + 0.5 * wob;
      double heat = Clamp01(body * 1.35 * grain - 0.1);
      Rgb c = Fire(heat);
      // The second factor forces alpha to 0 from r = 0.98 outwards, even where noise pushes the
      // rim past the border; otherwise the sprite's square would show.
      double a = Clamp01(std::pow(body, 1.4) * grain * 1.1) * Clamp01((0.98 - r) / 0.1);
      Put(img, x, y, c.r, c.g, c.b, a);
    }
  return img;
}

// Muzzle jet: root (v = 1, at the muzzle) at the bottom row, tapering to a tip at the top.
Image Jet(int w, int h, uint64_t seed, double fork) {
  Image img = Blank(w, h);
  auto n = Octaves(3, seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double u = (x + 0.5) / w - 0.5, v = (y + 0.5) / h;  // v: 0 tip, 1 root
      double s = 1 - v;                                   // distance from the root
      // 1 - s is v again. The half width is about 0.11 at the root, 0.32 halfway and 0.06 at the
      // tip, so the jet bulges after leaving the muzzle and then tapers.
      double width = 0.46 * std::pow(std::sin(kPi * std::min(1.0, (1 - s) * 0.92 + 0.05)), 0.6) *
                     (1 - 0.6 * s);
      double wob = Fbm(n, (x + 0.5) / w, (y + 0.5) / h);
      // Pushes the left and right halves apart by the square of the distance, so a fork of 1
      // splits the jet towards its tip and leaves the root whole. A fork of 0 keeps it single.
      double off = fork * s * s * 0.18 * (u > 0 ? 1 : -1);
      // du is 0 on the centre line and 1 at the flame's ragged side. The floor of 1e-3 prevents a
      // division by zero if the width vanishes.
      double du = std::fabs(u - off) / std::max(width * (0.8 + 0.4 * wob), 1e-3);
      // Besides the sideways falloff, the jet fades in over the first 4 % from the root and out
      // over the last 12 % at the tip, so neither end shows a hard cut.
      double body = Clamp01(1 - du) * Clamp01(s / 0.04) * Clamp01((1 - s) / 0.12);
      double heat = Clamp01(body * (1.25 - s * 0.8));
      Rgb c = Fire(heat);
      Put(img, x, y, c.r, c.g, c.b, Clamp01(body * 1.2));
    }
  return img;
}

using Painter = std::function<Image(int, int)>;

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. Keys must match the names in content::kTextures exactly, subfolder included; a
// listed name missing here makes WriteTextures fail.
const std::map<std::string, Painter>& Painters() {
  static const std::map<std::string, Painter> painters = [] {
    std::map<std::string, Painter> p;
    p["lit1.png"] = SunGlow;
    p["gr01.png"] = Ground;
    p["bg_flip.png"] = MenuBar;
    p["bg_circle.png"] = CarouselBack;
    for (int k = 0; k < 4; ++k)
      p["pips/pip0" + std::to_string(k) + ".png"] = [k](int w, int h) { return Pip(w, h, k); };
    // The lambdas capture look by value because they run long after the loop has ended; a
    // reference would dangle.
    for (int look = 1; look <= 4; ++look) {
      std::string n = std::to_string(look);
      p["button00_" + n + ".png"] = [look](int w, int h) {
        return PlainButton(w, h, {0.15, 0.35, 0.8}, look);
      };
      p["button01_" + n + ".png"] = [look](int w, int h) {
        return PlainButton(w, h, {0.4, 0.44, 0.5}, look);
      };
      p["arrowup_" + n + ".png"] = [look](int w, int h) { return Arrow(w, h, true, look); };
      p["arrowdown_" + n + ".png"] = [look](int w, int h) { return Arrow(w, h, false, look); };
    }
    for (int look = 1; look <= 2; ++look) {
      std::string n = std::to_string(look);
      p["loot_" + n + ".png"] = [look](int w, int h) {
        return ActionIcon(w, h, Action::kLoot, look);
      };
      p["store_" + n + ".png"] = [look](int w, int h) {
        return ActionIcon(w, h, Action::kStore, look);
      };
      p["abandon_" + n + ".png"] = [look](int w, int h) {
        return ActionIcon(w, h, Action::kAbandon, look);
      };
      p["slider_" + n + ".png"] = [look](int w, int h) { return Slider(w, h, look == 2); };
    }
    p["scroll_up.png"] = [](int w, int h) { return ScrollPiece(w, h, -1); };
    p["scroll_down.png"] = [](int w, int h) { return ScrollPiece(w, h, 1); };
    p["scroll_middle.png"] = [](int w, int h) { return ScrollPiece(w, h, 0); };
    p["scroll_down2.png"] = [](int w, int h) { return ScrollPiece(w, h, 2); };
    p["invmenu_up.png"] = [](int w, int h) { return FooterPiece(w, h, 0); };
    p["invmenu_middle.png"] = [](int w, int h) { return FooterPiece(w, h, 1); };
    p["invmenu_down.png"] = [](int w, int h) { return FooterPiece(w, h, 2); };
    p["hammer.png"] = [](int w, int h) { return HammerTab(w, h, false); };
    p["hammer2.png"] = [](int w, int h) { return HammerTab(w, h, true); };
    p["backpack.png"] = [](int w, int h) { return BackpackTab(w, h, false); };
    p["backpack2.png"] = [](int w, int h) { return BackpackTab(w, h, true); };
    p["coin.png"] = Coin;
    p["sparkle.png"] = Sparkle;
    p["beam.png"] = LaserBeam;
    // The number after the size is the noise seed. Fireball also uses seed + 99, so 500 takes up
    // 599 as well and ends just short of the next jet's 600.
    p["flame0.png"] = [](int w, int h) { return Fireball(w, h, 500, 5); };
    p["flame2.png"] = [](int w, int h) { return Jet(w, h, 600, 0.0); };
    p["flame3.png"] = [](int w, int h) { return Jet(w, h, 700, 1.0); };
    p["flame4.png"] = [](int w, int h) { return Jet(w, h, 800, 0.0); };
    p["flame5.png"] = [](int w, int h) { return Fireball(w, h, 900, 7); };
    p["target.png"] = TargetFace;
    return p;
  }();
  return painters;
}

// Checks that no colour byte exceeds its pixel's alpha, since such a pixel would blend too bright.
// An image without pixels passes.
bool IsPremultiplied(const Image& img) {
  for (size_t i = 0; i < img.rgba.size(); i += 4)
    for (int k = 0; k < 3; ++k)
      if (img.rgba[i + k] > img.rgba[i + 3]) return false;
  return true;
}

}  // namespace

// The size comes from the manifest and the drawing from Painters, so a name has to be in both;
// otherwise an empty Image is returned. Unlike WriteTextures, this does not check the result or
// report an error.
Image TextureImage(const std::string& name) {
  for (const content::TextureFile& t : content::kTextures)
    if (t.name == name) {
      auto it = Painters().find(name);
      if (it != Painters().end()) return it->second(t.width, t.height);
    }
  return Image{};
}

bool WriteTextures(const std::string& texturesDir) {
  bool ok = true;
  // A failure is noted and the loop goes on, so one run reports all the bad textures and still
  // writes the good ones.
  for (const content::TextureFile& t : content::kTextures) {
    std::string name(t.name);
    std::string path = texturesDir + "/" + name;
    auto it = Painters().find(name);
    if (it == Painters().end()) {
      std::fprintf(stderr, "%s: no drawing for this texture\n", path.c_str());
      ok = false;
      continue;
    }
    Image img = it->second(t.width, t.height);
    // Checked before writing, so a drawing that breaks the rules leaves no new file on disk.
    if (img.width != t.width || img.height != t.height || !IsPremultiplied(img)) {
      std::fprintf(stderr, "%s: drawn at the wrong size or not premultiplied\n", path.c_str());
      ok = false;
      continue;
    }
    // &= still calls WritePng after an earlier failure, where ok && WritePng(...) would skip it.
    ok &= WritePng(path, img);
  }
  return ok;
}

}  // namespace assets
