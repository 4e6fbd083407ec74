// Review renders of the meshes, drawn by a small software rasteriser that follows the game's
// rules: left-handed look-at and perspective, counter-clockwise faces culled, per-vertex lighting
// with the sun's colour and the grey ambient, texture times lit colour. Faces that point the
// wrong way simply vanish here, as they would in the game.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "generator.h"
#include "models.h"
#include "png_io.h"

namespace assets {

namespace {

// The direction need not be unit length, as Draw normalises it. Colour factors above 1 make
// surfaces saturate early: a 0.6 grey has red 0.118 from ambient plus 1.02 times the cosine, so it
// reaches full red at a cosine of about 0.865.
struct Light {
  Vec3 dir{-100, -50, 5};  // direction the light travels
  double r = 1.7, g = 1.6, b = 1.5;
  double ambient = 50.0 / 255.0;
};

// Collects one picture at ss times the wanted width and height. Draw lights, projects and clips
// triangles, Fill depth-tests them into the sample buffers, and Resolve averages these down. Depth
// is set only at construction, so each picture needs a new Raster.
class Raster {
 public:
  Raster(int w, int h, int ss = 2)
      : ss_(ss), w_(w * ss), h_(h * ss), depth_(w_ * h_, 1e30), rgb_(w_ * h_ * 3, 0.0) {}

  // Blends from the first colour at the top row to the second at the bottom. It overwrites colour
  // but leaves depth alone, so it has to run before Draw. The height must exceed one sample, or
  // the division gives 0/0.
  void Gradient(double r0, double g0, double b0, double r1, double g1, double b1) {
    for (int y = 0; y < h_; ++y) {
      double t = static_cast<double>(y) / (h_ - 1);
      for (int x = 0; x < w_; ++x) {
        double* p = &rgb_[(y * w_ + x) * 3];
        p[0] = r0 + (r1 - r0) * t;
        p[1] = g0 + (g1 - g0) * t;
        p[2] = b0 + (b1 - b0) * t;
      }
    }
  }

  // Draws one subset (or all with -1) with the mesh's own material colours, or `plain` if set.
  void Draw(const Mesh& mesh, int subset, const Mat4& world, const Mat4& view, const Mat4& proj,
            const Light& light, const Image* texture = nullptr, const Material* plain = nullptr) {
    // Points are row vectors, so the leftmost matrix applies first.
    Mat4 wvp = world * view * proj;
    // Normals go through the transpose of the inverse, which keeps them perpendicular to the
    // surface under uneven scaling. The world matrix must therefore be invertible.
    Mat4 inv = Inverse(world);
    Vec3 L = Normalize(-light.dir);
    for (size_t t = 0; t < mesh.tris().size(); ++t) {
      int attr = mesh.attrs()[t];
      if (subset >= 0 && attr != subset) continue;
      const Material& m = plain ? *plain : mesh.materials()[attr];
      // Clip-space vertices with their lit colour and texture coordinates.
      struct CV {
        double x, y, z, w, r, g, b, u, v;
      };
      std::vector<CV> poly;
      for (int k = 0; k < 3; ++k) {
        const Vertex& vx = mesh.verts()[mesh.tris()[t][k]];
        Vec3 p = vx.p;
        Vec3 n = vx.n;
        Vec3 wn = Normalize({n.x * inv.m[0][0] + n.y * inv.m[0][1] + n.z * inv.m[0][2],
                             n.x * inv.m[1][0] + n.y * inv.m[1][1] + n.z * inv.m[1][2],
                             n.x * inv.m[2][0] + n.y * inv.m[2][1] + n.z * inv.m[2][2]});
        // A vertex turned away from the light gets 0 here and keeps only the ambient share.
        // Colours are capped at 1 per vertex, before they are interpolated across the face.
        double d = std::max(0.0, Dot(wn, L));
        poly.push_back({p.x * wvp.m[0][0] + p.y * wvp.m[1][0] + p.z * wvp.m[2][0] + wvp.m[3][0],
                        p.x * wvp.m[0][1] + p.y * wvp.m[1][1] + p.z * wvp.m[2][1] + wvp.m[3][1],
                        p.x * wvp.m[0][2] + p.y * wvp.m[1][2] + p.z * wvp.m[2][2] + wvp.m[3][2],
                        p.x * wvp.m[0][3] + p.y * wvp.m[1][3] + p.z * wvp.m[2][3] + wvp.m[3][3],
                        std::min(1.0, m.r * light.ambient + m.r * light.r * d),
                        std::min(1.0, m.g * light.ambient + m.g * light.g * d),
                        std::min(1.0, m.b * light.ambient + m.b * light.b * d), vx.u, vx.v});
      }
      // Clip against the near plane (z >= 0).
      std::vector<CV> clipped;
      // Walks the edges, keeping vertices in front and adding a point where an edge crosses the
      // plane. With z = 1 and z = -3 the crossing is at f = 1/4. One vertex behind gives four
      // points, two behind give three, and three behind give none. The screen sides are left to
      // the bounding box in Fill.
      for (size_t k = 0; k < poly.size(); ++k) {
        const CV& a = poly[k];
        const CV& b = poly[(k + 1) % poly.size()];
        if (a.z >= 0) clipped.push_back(a);
        if ((a.z >= 0) != (b.z >= 0)) {
          double f = a.z / (a.z - b.z);
          auto mix = [f](double p, double q) { return p + (q - p) * f; };
          clipped.push_back({mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w),
                             mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.u, b.u),
                             mix(a.v, b.v)});
        }
      }
      // Splits the convex outline into a fan that keeps the winding, which the culling in Fill
      // depends on. Four points give triangles 0-1-2 and 0-2-3; an empty outline gives none.
      for (size_t k = 1; k + 1 < clipped.size(); ++k)
        Fill(std::array<CV, 3>{clipped[0], clipped[k], clipped[k + 1]}, texture);
    }
  }

 private:
  // A template because the vertex type is local to Draw and cannot be named here.
  template <typename CV>
  void Fill(std::array<CV, 3> cv, const Image* texture) {
    // Screen position, depth, and attributes divided by w for perspective-correct interpolation.
    struct SV {
      double x, y, z, iw, r, g, b, u, v;
    } sv[3];
    for (int k = 0; k < 3; ++k) {
      const CV& c = cv[k];
      // Drops the whole triangle rather than divide by a w near zero or below it.
      if (c.w < 1e-6) return;
      double iw = 1.0 / c.w;
      sv[k] = {(c.x * iw + 1) * 0.5 * w_,
               (1 - c.y * iw) * 0.5 * h_,
               c.z * iw,
               iw,
               c.r * iw,
               c.g * iw,
               c.b * iw,
               c.u * iw,
               c.v * iw};
    }
    // Twice the signed area. Screen y grows downwards, so clockwise triangles come out positive.
    // Rejecting zero as well removes edge-on triangles and keeps the divisions below valid.
    double area =
        (sv[1].x - sv[0].x) * (sv[2].y - sv[0].y) - (sv[2].x - sv[0].x) * (sv[1].y - sv[0].y);
    if (area <= 0) return;  // counter-clockwise on screen: culled
    // The box is cut to the buffer, so a triangle wholly off screen leaves an empty loop.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({sv[0].x, sv[1].x, sv[2].x}))));
    int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(std::max({sv[0].x, sv[1].x, sv[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({sv[0].y, sv[1].y, sv[2].y}))));
    int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(std::max({sv[0].y, sv[1].y, sv[2].y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        double px = x + 0.5, py = y + 0.5;
        // Weights of the three corners at the sample's centre. For corners (0,0), (4,0), (0,4) the
        // area is 16, and the sample at (0.5, 0.5) gets 0.75, 0.125 and 0.125. A zero weight
        // counts as inside, so neighbouring triangles leave no gap along a shared edge.
        double w0 = ((sv[1].x - px) * (sv[2].y - py) - (sv[2].x - px) * (sv[1].y - py)) / area;
        double w1 = ((sv[2].x - px) * (sv[0].y - py) - (sv[0].x - px) * (sv[2].y - py)) / area;
        double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        double z = w0 * sv[0].z + w1 * sv[1].z + w2 * sv[2].z;
        size_t i = static_cast<size_t>(y) * w_ + x;
        // At equal depth the triangle drawn first stays.
        if (z >= depth_[i]) continue;
        depth_[i] = z;
        auto at = [&](double SV::*f) { return w0 * sv[0].*f + w1 * sv[1].*f + w2 * sv[2].*f; };
        // Attributes over w are linear on screen, so dividing by the interpolated 1/w restores
        // them. Halfway between w = 1, u = 0 and w = 2, u = 1 this gives 0.25 / 0.75 = 0.33, not
        // 0.5.
        double wv = 1.0 / at(&SV::iw);
        double c[3] = {at(&SV::r) * wv, at(&SV::g) * wv, at(&SV::b) * wv};
        // An empty texture, as returned for an unknown name, leaves the plain lit colour.
        if (texture && texture->width > 0) {
          double u = at(&SV::u) * wv, v = at(&SV::v) * wv;
          // Nearest texel with wrapping: u = -0.25 becomes 0.75, column 192 of 256. The clamp
          // below catches a tiny negative u whose wrapped value rounds up to 1.
          int tx = static_cast<int>(std::floor((u - std::floor(u)) * texture->width));
          int ty = static_cast<int>(std::floor((v - std::floor(v)) * texture->height));
          tx = std::clamp(tx, 0, texture->width - 1);
          ty = std::clamp(ty, 0, texture->height - 1);
          const uint8_t* tp = &texture->rgba[(static_cast<size_t>(ty) * texture->width + tx) * 4];
          for (int k = 0; k < 3; ++k) c[k] *= tp[k] / 255.0;
        }
        for (int k = 0; k < 3; ++k) rgb_[i * 3 + k] = c[k];
      }
  }

 public:
  // Averages each block of ss by ss samples into one opaque pixel. With ss = 2, two samples at 1
  // and two at 0 give 0.5, stored as 128.
  Image Resolve() const {
    Image img;
    img.width = w_ / ss_;
    img.height = h_ / ss_;
    img.rgba.assign(static_cast<size_t>(img.width) * img.height * 4, 255);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        for (int k = 0; k < 3; ++k) {
          double s = 0;
          for (int j = 0; j < ss_; ++j)
            for (int i = 0; i < ss_; ++i)
              s += rgb_[((static_cast<size_t>(y) * ss_ + j) * w_ + x * ss_ + i) * 3 + k];
          s /= ss_ * ss_;
          img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + k] =
              static_cast<uint8_t>(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
    return img;
  }

 private:
  // Must stay declared before the buffers: members are initialised in declaration order, and the
  // buffer sizes use w_ and h_.
  int ss_, w_, h_;
  std::vector<double> depth_;
  std::vector<double> rgb_;
};

// Pastes `src` into `dst` at (x, y).
void Blit(Image& dst, const Image& src, int x, int y) {
  // There is no bounds check, so src must fit wholly inside dst at this position.
  for (int j = 0; j < src.height; ++j)
    for (int i = 0; i < src.width; ++i)
      for (int k = 0; k < 4; ++k)
        dst.rgba[((static_cast<size_t>(y) + j) * dst.width + x + i) * 4 + k] =
            src.rgba[(static_cast<size_t>(j) * src.width + i) * 4 + k];
}

Image Sheet(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  img.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
  return img;
}

const double kFov = kPi / 4;

// The starting weapon drawn whole; `world` places the root.
void DrawWeapon(Raster& r, const Mesh& parts, const Mat4& world, const Mat4& view, const Mat4& proj,
                const Light& light, const Material* plain = nullptr) {
  const auto& pieces = StartingWeapon();
  // Each part's frame takes it to the root, then `world` places the root. The depth buffer sorts
  // out overlaps between parts.
  for (size_t i = 0; i < pieces.size(); ++i)
    r.Draw(parts, pieces[i].subset, StartingPartFrame(static_cast<int>(i)) * world, view, proj,
           light, nullptr, plain);
}

// Shines along the line of sight, so surfaces facing the camera are the brightest.
Light HeadLight(Vec3 eye, Vec3 at) {
  Light l;
  l.dir = at - eye;
  return l;
}

}  // namespace

// Builds the meshes once, then writes five PNG sheets into outDir, which must already exist. A
// failed write does not stop the later sheets; it only makes the result false.
bool WriteMeshPreviews(const std::string& outDir) {
  const Mesh parts = BuildWeaponParts();
  const Mesh chara = BuildCharacter();
  const Mesh tools = BuildTools();
  const Mesh floor = BuildFloor();
  const Image ground = TextureImage("gr01.png");
  bool ok = true;

  // The weapon as the workshop shows it, from four sides, in its own colours and in the plain
  // grey the game draws it with.
  {
    Material plain;
    plain.r = plain.g = plain.b = 0.6;
    const int W = 640, H = 400;
    Image sheet = Sheet(W * 2, H * 4);
    const Vec3 at{0, 1.6, -1.2};
    const Vec3 eyes[4] = {{13, 2.5, -1.2}, {-8, 6, -10}, {0, 2.5, -15}, {-7, 4, 9}};
    // Here `row` selects the sheet's column: own colours on the left, grey on the right, with the
    // four views stacked downwards.
    for (int row = 0; row < 2; ++row)
      for (int k = 0; k < 4; ++k) {
        Raster r(W, H);
        r.Gradient(0, 0, 0.6, 0.08, 0.54, 1.0);
        Mat4 view = LookAtLH(eyes[k], at, {0, 1, 0});
        Mat4 proj = PerspectiveFovLH(kFov, 4.0 / 3, 1, 1000);
        DrawWeapon(r, parts, Mat4{}, view, proj, HeadLight(eyes[k], at), row ? &plain : nullptr);
        Blit(sheet, r.Resolve(), row * W, k * H);
      }
    ok &= WritePng(outDir + "/weapon.png", sheet);
  }
  // Every part alone in its own frame, from the same three-quarter view.
  {
    const int W = 400, H = 320;
    Image sheet = Sheet(W * 4, H * 3);
    for (int s = 0; s < kPartSubsets; ++s) {
      Raster r(W, H);
      r.Gradient(0, 0, 0.6, 0.08, 0.54, 1.0);
      // Starts inside out so that the first vertex sets both corners.
      Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
      for (size_t t = 0; t < parts.tris().size(); ++t)
        if (parts.attrs()[t] == s)
          for (int k : parts.tris()[t]) {
            Vec3 p = parts.verts()[k].p;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
          }
      Vec3 c = (lo + hi) * 0.5;
      double size = Length(hi - lo);
      // The distance grows with the part's box diagonal. A diagonal of 4 puts the eye 5.5 from the
      // centre and at least 3.5 from any vertex, well beyond the near plane at 0.1.
      Vec3 eye = c + Normalize({-0.8, 0.6, -0.9}) * (size * 1.25 + 0.5);
      Mat4 view = LookAtLH(eye, c, {0, 1, 0});
      Mat4 proj = PerspectiveFovLH(kFov, static_cast<double>(W) / H, 0.1, 1000);
      r.Draw(parts, s, Mat4{}, view, proj, HeadLight(eye, c));
      // Four cells to a row: subset 6 goes to column 2, row 1, at pixel (800, 320).
      Blit(sheet, r.Resolve(), (s % 4) * W, (s / 4) * H);
    }
    ok &= WritePng(outDir + "/parts.png", sheet);
  }
  // The firing phase's first view: eye 15 units in front of the player, looking at him.
  {
    const int W = 1024, H = 768;
    // One sample per pixel, so edges stay unsmoothed.
    Raster r(W, H, 1);
    r.Gradient(0.3, 0.35, 0.45, 0.6, 0.62, 0.66);
    Vec3 target{0, 2, 0};
    double heading = 0.0;
    Vec3 eye{0, 2, -15};
    Mat4 v = LookAtLH(eye, target, {0, 1, 0});
    Mat4 p = PerspectiveFovLH(kFov, 1024.0 / 768, 1, 1000);
    Light sun;
    r.Draw(floor, 0, Scaling(600), v, p, sun, &ground);
    Mat4 R = RotationY(heading);
    r.Draw(chara, -1, R * Translation(target + Vec3{0, -2, 0}), v, p, sun, nullptr,
           &floor.materials()[0]);
    // Scaling comes first, so the hand offset stays in world units; the offset precedes R, so the
    // weapon swings round the player with his heading. Height works out as -7.7 + 2 + 8 = 2.3,
    // which equals kHandY.
    Mat4 held = Scaling(kHeldScale) * Translation(-0.68, -7.7, -0.7) * R *
                Translation(target + Vec3{0, 8, 0});
    Material plain;
    plain.r = plain.g = plain.b = 0.6;
    DrawWeapon(r, parts, held, v, p, sun, &plain);
    ok &= WritePng(outDir + "/firing.png", r.Resolve());
  }
  // The character from four sides with the weapon in hand, in the colours of its own materials.
  {
    const int W = 400, H = 560;
    Image sheet = Sheet(W * 5, H);
    // Camera angles around the vertical axis: 0 looks from -z and a quarter turn from +x. The
    // fifth is a close-up aimed near the hand from 2.2 units instead of 6.
    const double turns[5] = {0, kPi / 2, kPi, -kPi / 4, -kPi * 0.4};
    for (int k = 0; k < 5; ++k) {
      Raster r(W, H);
      r.Gradient(0.3, 0.35, 0.45, 0.6, 0.62, 0.66);
      Vec3 at = k < 4 ? Vec3{0, 1.8, 0} : Vec3{kHandX, kHandY + 0.1, kHandZ - 0.3};
      double dist = k < 4 ? 6 : 2.2;
      Vec3 eye =
          at + Vec3{dist * std::sin(turns[k]), k < 4 ? 0.6 : 0.5, -dist * std::cos(turns[k])};
      Mat4 v = LookAtLH(eye, at, {0, 1, 0});
      Mat4 p = PerspectiveFovLH(kFov, static_cast<double>(W) / H, 0.5, 1000);
      r.Draw(chara, -1, Mat4{}, v, p, HeadLight(eye, at));
      Mat4 held = Scaling(kHeldScale) * Translation(kHandX, kHandY, kHandZ);
      DrawWeapon(r, parts, held, v, p, HeadLight(eye, at));
      Blit(sheet, r.Resolve(), k * W, 0);
    }
    ok &= WritePng(outDir + "/character.png", sheet);
  }
  // The two tools as the carousel holds them: upright, seen from -z.
  {
    const int W = 300, H = 360;
    Image sheet = Sheet(W * 2, H);
    for (int s = 0; s < 2; ++s) {
      Raster r(W, H);
      r.Gradient(0.12, 0.14, 0.2, 0.2, 0.24, 0.3);
      Vec3 eye{0, 0, -16};
      Mat4 v = LookAtLH(eye, {0, 0, 0}, {0, 1, 0});
      Mat4 p = PerspectiveFovLH(kFov, static_cast<double>(W) / H, 1, 1000);
      // The tilt about x applies before the roll about z, and swapping them would change the pose.
      Mat4 world = RotationX(-kPi / 8) * RotationZ(-0.224399);
      Light l;
      // Travels right, down and away from the eye, so the light comes from the viewer's upper
      // left.
      l.dir = {0.5, -0.3, 1};
      r.Draw(tools, s, world, v, p, l);
      Blit(sheet, r.Resolve(), s * W, 0);
    }
    ok &= WritePng(outDir + "/tools.png", sheet);
  }
  return ok;
}

}  // namespace assets
