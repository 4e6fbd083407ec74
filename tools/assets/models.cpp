// The game's meshes: floor, character, marker quad, weapon parts, tools and the range's target.
//
// Each weapon part is modelled in its own frame, around the attachment slots the weapon data
// gives it, so that a part hung on any slot sits flush on the mount it was made for:
//   root grip   from its origin (the hand) up to y = 1, where its slot holds body 01;
//   body 01     receiver x in [-0.5, 0.5], front face z = -2.6 (body 02), rear z = 1.45 (kick),
//               top rail at y = 1.88 (scope), side mounts x = +-0.5 at y = 0.82, magazine well
//               at z = -1.83 on its underside;
//   body 02     hub along its +y (forward on the weapon) from 0 to its front face at y = 3 (LASER),
//               six mount pads 60 degrees apart at radius 1.3, 1.5 along the axis;
//   barrels     from the mount along +z to the muzzle at (0, 0.33, 1.85) or (0, 0.33, 2.25);
//   LASER       a short emitter with its aperture at (0, 0.33, 0), firing along +y;
//   the rest    grow from the slot along +y (kick backwards, magazine down, tank and reactor
//               outwards from the hub).
#include "models.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "generator.h"
#include "content/manifest.h"

namespace assets {

namespace {

// Local +z becomes +y (local +y becomes -z): for lathes and prisms that stand upright.
const Mat4 kZtoY = RotationX(-kPi / 2);

// Cylinder/frustum between two points.
Geo Rod(Vec3 a, Vec3 b, double r0, double r1, int sides, Vec3 up = {0, 1, 0}) {
  Geo g;
  g.Append(Lathe({{0, r0, true}, {Length(b - a), r1, true}}, sides), SegmentFrame(a, b, up));
  return g;
}

void Add(Geo& dst, const Geo& g, const Mat4& m = Mat4{}) {
  dst.Append(g, m);
}

Material Colour(double r, double g, double b, double power = 12, double spec = 0.25) {
  Material m;
  m.r = r;
  m.g = g;
  m.b = b;
  m.power = power;
  m.sr = m.sg = m.sb = spec;
  return m;
}

// ---- weapon parts, each in its own frame ----

Geo RootGrip() {
  Geo g;
  // Raked pistol grip from the butt (hand) up to the receiver.
  std::vector<PathPoint> path = {{{0, 0.0, 0.2}, 0.95, 0.95},
                                 {{0, 0.3, 0.13}, 1.0, 1.0},
                                 {{0, 0.6, 0.06}, 1.0, 1.0},
                                 {{0, 0.92, 0.0}, 0.97, 0.97}};
  std::vector<std::array<double, 2>> oval;
  for (int k = 0; k < 10; ++k) {
    double a = 2 * kPi * k / 10;
    oval.push_back({0.19 * std::cos(a), 0.3 * std::sin(a)});
  }
  Add(g, Sweep(path, {0, 0, -1}, PolySection(oval, true)));
  // Butt cap and the tang plate under the receiver.
  Add(g, Box({-0.22, -0.08, -0.14}, {0.22, 0.03, 0.56}));
  Add(g, Box({-0.3, 0.9, -0.95}, {0.3, 1.0, 0.42}));
  // Trigger guard: a bar looping forward from the grip to the tang.
  std::vector<PathPoint> guard = {{{0, 0.42, -0.2}},
                                  {{0, 0.38, -0.5}},
                                  {{0, 0.45, -0.75}},
                                  {{0, 0.66, -0.86}},
                                  {{0, 0.92, -0.86}}};
  Add(g, Sweep(guard, {1, 0, 0}, RectSection(0.14, 0.09)));
  // Trigger blade.
  std::vector<PathPoint> trigger = {
      {{0, 0.92, -0.38}, 1, 1}, {{0, 0.76, -0.43}, 1, 1}, {{0, 0.62, -0.52}, 0.6, 0.8}};
  Add(g, Sweep(trigger, {1, 0, 0}, RectSection(0.06, 0.1)));
  return g;
}

Geo Body01() {
  Geo g;
  // Receiver: a chamfered block, and the round collars front (body 02) and rear (kick).
  Add(g, Prism(RectSection(0.92, 1.6, 0.2), -2.45, 1.35), Translation(0, 0.82, 0));
  Add(g, Lathe({{-2.6, 0.62, true}, {-2.45, 0.62, true}}, 16), Translation(0, 0.82, 0));
  Add(g, Lathe({{1.3, 0.42, true}, {1.45, 0.42, true}}, 12), Translation(0, 0.82, 0));
  // Side mounts, flush with the slots at x = +-0.5.
  for (double s : {-1.0, 1.0})
    Add(g, Box({s > 0 ? 0.44 : -0.5, 0.58, -0.24}, {s > 0 ? 0.5 : -0.44, 1.06, 0.24}));
  // Top rail with its teeth ending at y = 1.88.
  Add(g, Box({-0.14, 1.6, -2.3}, {0.14, 1.78, 1.1}));
  for (int k = 0; k < 11; ++k) {
    double z0 = -2.24 + k * 0.3;
    Add(g, Box({-0.2, 1.74, z0}, {0.2, 1.88, z0 + 0.14}));
  }
  // Magazine well under the receiver around z = -1.83.
  Add(g, Box({-0.3, -0.2, -1.83 - 0.44}, {0.3, 0.1, -1.83 + 0.44}));
  // Ejection cover and bolt handle on the right.
  Add(g, Box({-0.5, 1.0, -1.5}, {-0.44, 1.36, -0.55}));
  Add(g, Rod({-0.44, 1.2, -0.35}, {-0.78, 1.2, -0.35}, 0.06, 0.06, 8));
  Add(g, Ellipsoid({0.1, 0.1, 0.1}, 10, 6), Translation(-0.8, 1.2, -0.35));
  return g;
}

// Hexagonal hub whose flat faces look at the six ring mounts.
Geo Body02() {
  Geo g;
  const double hex = 1.0 / std::cos(kPi / 6);  // radius of a hexagon with apothem 1
  Add(g, Lathe({{0.0, 0.62, true}, {0.22, 0.62, true}}, 16), kZtoY);
  Add(g,
      Lathe({{0.15, 0.8 * hex, true},
             {0.35, 0.95 * hex, true},
             {1.05, 0.95 * hex, true},
             {1.15, 1.24 * hex, true},
             {1.85, 1.24 * hex, true},
             {1.95, 0.95 * hex, true},
             {2.85, 0.95 * hex, true},
             {3.0, 0.8 * hex, true}},
            6, 0.0, false),
      kZtoY);
  // Mount pads: their faces are the slots' planes at radius 1.3.
  for (const Mat4& slot : PartSlots(kBody02)) {
    if (slot.m[3][1] > 2.9) continue;  // the front (LASER) mount is the face itself
    Add(g, Box({-0.34, -0.08, -0.34}, {0.34, 0.0, 0.34}), slot);
  }
  // Front boss that the LASER sits on.
  Add(g, Lathe({{2.9, 0.55, true}, {3.0, 0.55, true}}, 16), kZtoY);
  return g;
}

Geo Scope() {
  Geo g;
  const double axis = 0.6;
  for (double z : {-0.75, 0.55}) {
    Add(g, Box({-0.22, 0.0, z - 0.13}, {0.22, 0.14, z + 0.13}));
    Add(g, Box({-0.09, 0.14, z - 0.09}, {0.09, axis - 0.22, z + 0.09}));
    Add(g, Torus(0.25, 0.05, 10, 4), Translation(0, axis, z));
  }
  Add(g,
      Lathe({{-1.8, 0.3, true},
             {-1.5, 0.31, true},
             {-1.2, 0.2, true},
             {1.0, 0.2, true},
             {1.2, 0.27, true},
             {1.5, 0.27, true}},
            12),
      Translation(0, axis, 0));
  // Turrets: elevation on top, windage on the right.
  Add(g, Rod({0, axis + 0.15, -0.1}, {0, axis + 0.38, -0.1}, 0.12, 0.12, 10, {0, 0, 1}));
  Add(g, Rod({-0.15, axis, -0.1}, {-0.36, axis, -0.1}, 0.1, 0.1, 10));
  return g;
}

Geo Laser() {
  Geo g;
  Add(g,
      Lathe({{0.0, 0.7, true},
             {0.14, 0.7, true},
             {0.2, 0.55, true},
             {0.27, 0.55, true},
             {0.31, 0.34, true},
             {0.33, 0.3, true}},
            16),
      kZtoY);
  // Cooling fins around the housing.
  for (int k = 0; k < 8; ++k)
    Add(g, Box({-0.03, 0.02, 0.5}, {0.03, 0.24, 0.88}), RotationY(kPi / 8 + k * kPi / 4));
  // Three short focusing prongs around the aperture.
  for (int k = 0; k < 3; ++k) {
    double a = kPi / 2 + k * 2 * kPi / 3;
    Vec3 base{0.46 * std::cos(a), 0.2, 0.46 * std::sin(a)};
    Add(g, Rod(base, base + Vec3{0, 0.28, 0} * 1.0 - Vec3{base.x, 0, base.z} * 0.15, 0.05, 0.03, 6,
               {1, 0, 0}));
  }
  return g;
}

// Foot of a barrel or source on a ring mount pad (y = 0 is the pad's face).
Geo MountFoot(double half) {
  Geo g = Box({-half, 0.0, -half}, {half, 0.12, half});
  return g;
}

Geo RifleBarrel() {
  Geo g;
  const double y = 0.33;
  Add(g, MountFoot(0.24));
  Add(g, Box({-0.15, 0.12, -0.2}, {0.15, y + 0.1, 0.2}));
  Add(g, Lathe({{-0.45, 0.14, true}, {1.45, 0.115, true}}, 12), Translation(0, y, 0));
  Add(g, Lathe({{1.45, 0.17, true}, {1.85, 0.17, true}}, 8, kPi / 8, false), Translation(0, y, 0));
  // Gas block and tube above the barrel.
  Add(g, Box({-0.09, y, 0.8}, {0.09, y + 0.24, 1.0}));
  Add(g, Rod({0, y + 0.2, -0.3}, {0, y + 0.2, 0.85}, 0.05, 0.05, 8, {1, 0, 0}));
  return g;
}

// A slim coil column crowned by a wide toroid; the terminal ball is the muzzle.
Geo TeslaCoil() {
  Geo g;
  const double y = 0.33;
  Add(g, MountFoot(0.26));
  Add(g, Box({-0.1, 0.12, -0.25}, {0.1, y, 0.25}));
  Add(g,
      Lathe({{-0.3, 0.22, true}, {0.05, 0.22, true}, {0.05, 0.09, true}, {1.95, 0.07, true}}, 10),
      Translation(0, y, 0));
  Add(g, Torus(0.3, 0.05, 10, 3), Translation(0, y, 0.3));  // primary winding
  for (int k = 0; k < 5; ++k) {
    double z = 0.6 + 0.23 * k;
    Add(g, Lathe({{z, 0.15, true}, {z + 0.07, 0.15, true}}, 8), Translation(0, y, 0));
  }
  Add(g, Torus(0.3, 0.11, 12, 5), Translation(0, y, 1.95));
  Add(g, Ellipsoid({0.13, 0.13, 0.13}, 8, 5), Translation(0, y, 2.12));
  return g;
}

// A heavy tube with cooling rings and a wide bell nozzle, fed from below.
Geo Flamethrower() {
  Geo g;
  const double y = 0.33;
  Add(g, MountFoot(0.26));
  Add(g, Box({-0.16, 0.12, -0.3}, {0.16, y, 0.3}));
  std::vector<LathePoint> tube = {{-0.45, 0.2, true}, {0.25, 0.2, true}};
  for (int k = 0; k < 2; ++k) {
    double z = 0.45 + 0.4 * k;
    tube.push_back({z, 0.26, true});
    tube.push_back({z + 0.16, 0.26, true});
    tube.push_back({z + 0.16, 0.2, true});
    tube.push_back({z + 0.3, 0.2, true});
  }
  tube.push_back({1.5, 0.16, true});
  tube.push_back({1.75, 0.17});
  tube.push_back({2.05, 0.27});
  tube.push_back({2.2, 0.36, true});
  tube.push_back({2.25, 0.36, true});
  Add(g, Lathe(tube, 12), Translation(0, y, 0));
  // Fuel line and pilot light underneath, towards the hub.
  Add(g, Rod({0, 0.07, -0.2}, {0, 0.07, 1.6}, 0.05, 0.05, 6, {1, 0, 0}));
  Add(g, Rod({0, 0.07, 1.6}, {0, 0.07, 2.0}, 0.07, 0.04, 6, {1, 0, 0}));
  return g;
}

// Skeleton stock: +y runs back from the receiver, +z is down on the weapon.
Geo Kick() {
  Geo g;
  // Profiles drawn in (y, z) and extruded across x.
  const Mat4 side = Basis({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
  auto plate = [&](std::vector<std::array<double, 2>> pts, double half) {
    Add(g, Prism(PolySection(pts, false), -half, half), side);
  };
  Add(g, Lathe({{0.0, 0.32, true}, {0.16, 0.32, true}}, 14), kZtoY);
  plate({{0.1, -0.3}, {2.5, -0.36}, {2.5, -0.08}, {0.1, 0.02}}, 0.18);
  plate({{0.1, 0.1}, {0.1, 0.3}, {2.5, 1.0}, {2.5, 0.72}}, 0.15);
  plate({{2.45, -0.42}, {2.76, -0.42}, {2.76, 1.06}, {2.45, 1.06}}, 0.24);
  return g;
}

// Curved box magazine: +y runs down from the well, curving forward (towards -z).
Geo Magazine() {
  Geo g;
  std::vector<PathPoint> path;
  for (int k = 0; k <= 8; ++k) {
    double t = k / 8.0;
    path.push_back({{0, -0.25 + 2.15 * t, -0.5 * t * t}});
  }
  Add(g, Sweep(path, {0, 0, 1}, RectSection(0.38, 0.62, 0.06)));
  Vec3 end = path.back().p;
  Vec3 dir = Normalize(end - path[path.size() - 2].p);
  Add(g, Prism(RectSection(0.46, 0.72, 0.06), 0.0, 0.12), SegmentFrame(end, end + dir, {0, 0, 1}));
  // Grip ribs along the front.
  for (int k = 1; k <= 3; ++k) {
    Vec3 p = path[2 * k].p;
    Vec3 d = Normalize(path[2 * k + 1].p - path[2 * k - 1].p);
    Add(g, Prism(RectSection(0.42, 0.66, 0.04), -0.04, 0.04), SegmentFrame(p, p + d, {0, 0, 1}));
  }
  return g;
}

Geo FuelTank() {
  Geo g;
  Add(g, MountFoot(0.3));
  Add(g,
      Lathe({{0.1, 0.0},
             {0.13, 0.2},
             {0.22, 0.34},
             {0.36, 0.42},
             {1.45, 0.42},
             {1.59, 0.34},
             {1.68, 0.2},
             {1.71, 0.0}},
            12),
      kZtoY);
  for (double y : {0.6, 1.2}) Add(g, Lathe({{y, 0.45, true}, {y + 0.08, 0.45, true}}, 12), kZtoY);
  // Valve and hand wheel on top.
  Add(g, Lathe({{1.66, 0.08, true}, {1.86, 0.08, true}}, 8), kZtoY);
  Add(g, Torus(0.15, 0.03, 10, 4), RotationX(kPi / 2) * Translation(0, 1.88, 0));
  Add(g, Box({-0.15, 1.86, -0.02}, {0.15, 1.9, 0.02}));
  return g;
}

Geo Reactor() {
  Geo g;
  const double hex = 1.0 / std::cos(kPi / 6);
  Add(g, Lathe({{0.0, 0.42 * hex, true}, {0.16, 0.42 * hex, true}}, 6, 0.0, false), kZtoY);
  Add(g, Lathe({{0.16, 0.27, true}, {1.32, 0.27, true}}, 14), kZtoY);
  for (int k = 0; k < 4; ++k) {
    double y = 0.34 + 0.26 * k;
    Add(g, Lathe({{y, 0.4, true}, {y + 0.1, 0.4, true}}, 6, kPi / 6, false), kZtoY);
  }
  Add(g, Lathe({{1.32, 0.38, true}, {1.42, 0.38, true}, {1.58, 0.16}, {1.62, 0.0}}, 14), kZtoY);
  for (int k = 0; k < 3; ++k) {
    double a = k * 2 * kPi / 3;
    Vec3 b{0.46 * std::cos(a), 0.16, 0.46 * std::sin(a)};
    Add(g, Rod(b, b + Vec3{0, 1.22, 0}, 0.045, 0.045, 6, {1, 0, 0}));
  }
  return g;
}

// ---- character ----

// Elbow (or knee) position of a two-bone limb, bending towards `pole`.
Vec3 Bend(Vec3 root, Vec3 tip, double l1, double l2, Vec3 pole) {
  Vec3 d = tip - root;
  double L = std::min(Length(d), l1 + l2 - 1e-6);
  Vec3 dir = Normalize(d);
  double a = (l1 * l1 - l2 * l2 + L * L) / (2 * L);
  double h = std::sqrt(std::max(l1 * l1 - a * a, 0.0));
  Vec3 side = Normalize(pole - dir * Dot(pole, dir));
  return root + dir * a + side * h;
}

Geo Limb(Vec3 a, Vec3 b, double r0, double r1, int sides = 10) {
  Geo g;
  Vec3 up = std::fabs(Normalize(b - a).y) > 0.9 ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
  g.Append(Lathe({{-r0 * 0.3, r0 * 0.9},
                  {r0 * 0.2, r0},
                  {Length(b - a) - r1 * 0.2, r1},
                  {Length(b - a) + r1 * 0.3, r1 * 0.9}},
                 sides),
           SegmentFrame(a, b, up));
  return g;
}

Geo Joint(Vec3 c, double r) {
  Geo g;
  g.Append(Ellipsoid({r, r, r}, 10, 6), Translation(c));
  return g;
}

void BuildBody(Geo& body) {
  // Legs.
  for (double s : {-1.0, 1.0}) {
    Vec3 hip{0.26 * s, 1.8, 0.0}, knee{0.28 * s, 1.02, -0.05}, ankle{0.28 * s, 0.24, 0.03};
    Add(body, Limb(hip, knee, 0.23, 0.17));
    Add(body, Limb(knee, ankle, 0.17, 0.13));
    Add(body, Joint(knee, 0.16));
    Add(body, Ellipsoid({0.13, 0.15, 0.1}, 10, 6), Translation(0.28 * s, 1.02, -0.16));
    // Boot: heel at the back, a lower rounded toe in front, a sole slightly wider.
    std::vector<PathPoint> boot;
    for (int k = 0; k <= 6; ++k) {
      double t = k / 6.0;
      double z = 0.2 - 0.68 * t;
      double hgt = 1.0 - 0.45 * t * t;
      boot.push_back({{0.28 * s, 0.03 + 0.15 * hgt, z}, 1.0 - 0.12 * t * t, hgt});
    }
    Add(body, Sweep(boot, {0, 1, 0}, RectSection(0.3, 0.3, 0.08)));
    Add(body, Box({0.28 * s - 0.17, 0.0, -0.5}, {0.28 * s + 0.17, 0.06, 0.22}));
    Add(body, Lathe({{0.0, 0.15, true}, {0.3, 0.14}, {0.45, 0.13}}, 10),
        kZtoY * Translation(0.28 * s, 0.2, 0.03));
  }
  // Hips, belt and torso.
  std::vector<std::array<double, 2>> oval;
  for (int k = 0; k < 12; ++k) {
    double a = 2 * kPi * k / 12;
    oval.push_back({0.4 * std::cos(a), 0.25 * std::sin(a)});
  }
  std::vector<PathPoint> torso = {{{0, 1.62, 0.0}, 0.95, 0.95}, {{0, 1.9, 0.0}, 1.0, 1.0},
                                  {{0, 2.15, 0.0}, 0.9, 0.92},  {{0, 2.45, 0.0}, 1.05, 1.05},
                                  {{0, 2.75, 0.0}, 1.18, 1.05}, {{0, 2.92, 0.0}, 1.1, 0.95},
                                  {{0, 3.02, 0.0}, 0.6, 0.6}};
  Add(body, Sweep(torso, {0, 0, -1}, PolySection(oval, true)));
  Add(body, Lathe({{0.0, 0.42, true}, {0.14, 0.42, true}}, 16),
      kZtoY * Scaling(1.0, 1.0, 0.66) * Translation(0, 1.86, 0));
  Add(body, Box({-0.1, 1.8, -0.3}, {0.1, 1.96, -0.24}));  // buckle
  for (double s : {-1.0, 1.0})                            // belt pouches
    Add(body, Box({0.2 * s - 0.1, 1.7, -0.3}, {0.2 * s + 0.1, 1.92, -0.18}));
  // Armoured vest over the chest and back.
  std::vector<PathPoint> vest = {
      {{0, 2.2, 0.0}, 1.02, 1.08}, {{0, 2.55, 0.0}, 1.16, 1.12}, {{0, 2.88, 0.0}, 1.2, 1.05}};
  Add(body, Sweep(vest, {0, 0, -1}, RectSection(0.82, 0.52, 0.16)));
  // Collar and shoulder pads.
  Add(body, Lathe({{0.0, 0.2, true}, {0.1, 0.2, true}}, 12), kZtoY * Translation(0, 2.95, 0));
  for (double s : {-1.0, 1.0})
    Add(body, Ellipsoid({0.22, 0.13, 0.22}, 10, 5),
        RotationZ(-0.35 * s) * Translation(0.5 * s, 2.9, 0.0));
  Add(body, Lathe({{0.0, 0.13, true}, {0.2, 0.12, true}}, 10), kZtoY * Translation(0, 2.98, 0));
  // Arms: the right hand holds the weapon's grip, the left hangs loose.
  const double upper = 0.64, fore = 0.62;
  Vec3 rs{-0.5, 2.8, 0.0}, rh{kHandX, kHandY + 0.06, kHandZ};
  Vec3 re = Bend(rs, rh, upper, fore, {-0.6, -1, 0.5});
  Vec3 ls{0.5, 2.8, 0.0}, lh{0.66, 1.72, -0.12};
  Vec3 le = Bend(ls, lh, upper, fore, {0.3, -0.2, 1.0});
  for (auto [s, e, h] : {std::array<Vec3, 3>{rs, re, rh}, std::array<Vec3, 3>{ls, le, lh}}) {
    Add(body, Joint(s, 0.19));
    Add(body, Limb(s, e, 0.16, 0.13));
    Add(body, Joint(e, 0.13));
    Add(body, Limb(e, h, 0.13, 0.1));
  }
  // Fists.
  Add(body, Ellipsoid({0.11, 0.13, 0.12}, 10, 6), Translation(rh));
  Add(body, Ellipsoid({0.1, 0.13, 0.11}, 10, 6), Translation(lh + Vec3{0, -0.06, 0}));
}

void BuildHeadAndGear(Geo& head) {
  const Vec3 c{0, 3.3, 0};
  Add(head, Ellipsoid({0.23, 0.28, 0.25}, 14, 8), Translation(c));
  // Helmet shell with a brim.
  Add(head, Ellipsoid({0.28, 0.2, 0.3}, 14, 6), Translation(c + Vec3{0, 0.1, 0.02}));
  Add(head, Lathe({{0.0, 0.3, true}, {0.04, 0.3, true}}, 16),
      kZtoY * Scaling(1.0, 1.0, 1.05) * Translation(c + Vec3{0, 0.07, 0.02}));
  // Goggles: a strap round the helmet and two lenses in front.
  std::vector<PathPoint> strap;
  for (int k = 0; k <= 12; ++k) {
    double a = -kPi * 0.55 + kPi * 1.1 * k / 12;
    strap.push_back({{0.265 * std::sin(a), c.y + 0.04, -0.265 * std::cos(a)}});
  }
  Add(head, Sweep(strap, {0, 1, 0}, RectSection(0.05, 0.08)));
  for (double s : {-1.0, 1.0})
    Add(head, Lathe({{0.0, 0.075, true}, {0.07, 0.085, true}, {0.09, 0.07}}, 12),
        RotationY(kPi) * RotationY(-0.35 * s) * Translation(c + Vec3{0.1 * s, 0.04, -0.2}));
  // Headset ear cups.
  for (double s : {-1.0, 1.0})
    Add(head, Rod({0.22 * s, c.y - 0.02, 0.02}, {0.29 * s, c.y - 0.02, 0.02}, 0.08, 0.07, 10));
  // Backpack with a bedroll and an antenna.
  Add(head, Prism(RectSection(0.7, 0.3, 0.06), 2.2, 2.85), kZtoY * Translation(0, 0, 0.38));
  Add(head, Box({-0.28, 2.28, 0.53}, {0.28, 2.58, 0.6}));
  Add(head, Rod({-0.38, 2.95, 0.38}, {0.38, 2.95, 0.38}, 0.12, 0.12, 10));
  Add(head, Rod({0.25, 2.85, 0.45}, {0.3, 3.65, 0.52}, 0.025, 0.015, 5, {1, 0, 0}));
  Add(head, Ellipsoid({0.04, 0.04, 0.04}, 6, 4), Translation(0.3, 3.66, 0.52));
}

// ---- tools ----

Geo Wrench() {
  Geo g;
  // Handle: a flat bar along y.
  Add(g, Prism(RectSection(0.62, 0.24, 0.05), -2.45, 2.3, 1.0, 1.0),
      kZtoY * Scaling(1.0, 1.0, 1.0));
  // Open jaw at the top, its mouth tilted 15 degrees.
  const double jaw = 2.95, jr = 0.68;
  std::vector<PathPoint> arc;
  double open = kPi / 2 + 0.26, half = 0.72;
  for (int k = 0; k <= 16; ++k) {
    double a = open + half + (2 * kPi - 2 * half) * k / 16;
    arc.push_back({{jr * std::cos(a), jaw + jr * std::sin(a), 0}});
  }
  Add(g, Sweep(arc, {0, 0, 1}, RectSection(0.46, 0.28, 0.05)));
  // Ring end at the bottom.
  std::vector<PathPoint> ring;
  for (int k = 0; k < 18; ++k) {
    double a = 2 * kPi * k / 18;
    ring.push_back({{0.56 * std::cos(a), -2.95 + 0.56 * std::sin(a), 0}});
  }
  Add(g, Sweep(ring, {0, 0, 1}, RectSection(0.34, 0.3, 0.05), true));
  return g;
}

Geo Pickaxe() {
  Geo g;
  Add(g,
      Lathe({{-3.4, 0.17, true}, {-3.2, 0.2, true}, {-2.2, 0.19}, {2.5, 0.15}, {2.9, 0.15, true}},
            10),
      kZtoY);
  Add(g, Box({-0.3, 2.45, -0.24}, {0.3, 3.05, 0.24}));
  // Head: a curved bar, a point to the left and a flat adze to the right.
  std::vector<PathPoint> head;
  for (int k = 0; k <= 14; ++k) {
    double x = -2.6 + 5.2 * k / 14.0;
    double t = std::fabs(x) / 2.6;
    double sx = x < 0 ? 1.0 - 0.85 * t * t : 1.0 + 0.25 * t;
    double sy = x < 0 ? 1.0 - 0.8 * t * t : 1.0 - 0.55 * t;
    head.push_back({{x, 2.78 - 0.1 * x * x, 0}, sx, sy});
  }
  Add(g, Sweep(head, {0, 0, 1}, RectSection(0.44, 0.34, 0.08)));
  return g;
}

}  // namespace

std::vector<Mat4> PartSlots(int subset) {
  switch (subset) {
    case kRootGrip:
      return {Translation(0, 1, 0)};
    case kBody01:
      return {RotationX(-kPi / 2) * Translation(0, 0.82, -2.6),
              RotationZ(-kPi / 2) * Translation(0.5, 0.82, 0),
              RotationZ(kPi / 2) * Translation(-0.5, 0.82, 0),
              RotationX(kPi / 2) * Translation(0, 0.82, 1.45),
              Translation(0, 1.88, 0),
              RotationZ(kPi) * Translation(0, 0, -1.83)};
    case kBody02: {
      Mat4 s = RotationX(-kPi / 2) * Translation(0, 1.5, -1.3);
      std::vector<Mat4> slots = {Translation(0, 3, 0), s};
      for (int k = 1; k <= 5; ++k) slots.push_back(s * RotationY(k * kPi / 3));
      return slots;
    }
    case kLaser:
      return {Translation(0, 0.33, 0)};
    case kRifleBarrel:
      return {RotationX(kPi / 2) * Translation(0, 0.33, 1.85)};
    case kTeslaCoil:
    case kFlamethrower:
      return {RotationX(kPi / 2) * Translation(0, 0.33, 2.25)};
    default:
      return {};
  }
}

const std::vector<WeaponPiece>& StartingWeapon() {
  static const std::vector<WeaponPiece> pieces = {
      {kRootGrip, -1, 0}, {kBody01, 0, 0},      {kBody02, 1, 0},    {kKick, 1, 3},
      {kScope, 1, 4},     {kMagazine, 1, 5},    {kReactor, 2, 6},   {kFuelTank, 2, 2},
      {kLaser, 2, 0},     {kRifleBarrel, 2, 1}, {kTeslaCoil, 2, 5}, {kFlamethrower, 2, 3},
  };
  return pieces;
}

Mat4 StartingPartFrame(int index) {
  Mat4 m;
  const auto& w = StartingWeapon();
  for (int j = index; w[j].parent >= 0; j = w[j].parent)
    m = m * PartSlots(w[w[j].parent].subset)[w[j].slot];
  return m;
}

Mesh BuildWeaponParts() {
  Mesh mesh(kPartSubsets);
  mesh.Add(kRootGrip, RootGrip());
  mesh.Add(kBody01, Body01());
  mesh.Add(kBody02, Body02());
  mesh.Add(kScope, Scope());
  mesh.Add(kLaser, Laser());
  mesh.Add(kRifleBarrel, RifleBarrel());
  mesh.Add(kTeslaCoil, TeslaCoil());
  mesh.Add(kFlamethrower, Flamethrower());
  mesh.Add(kKick, Kick());
  mesh.Add(kMagazine, Magazine());
  mesh.Add(kFuelTank, FuelTank());
  mesh.Add(kReactor, Reactor());
  mesh.MaterialOf(kRootGrip) = Colour(0.2, 0.17, 0.15, 6, 0.1);
  mesh.MaterialOf(kBody01) = Colour(0.38, 0.41, 0.45, 20, 0.4);
  mesh.MaterialOf(kBody02) = Colour(0.66, 0.5, 0.26, 24, 0.5);
  mesh.MaterialOf(kScope) = Colour(0.12, 0.12, 0.14, 30, 0.5);
  mesh.MaterialOf(kLaser) = Colour(0.75, 0.13, 0.14, 24, 0.5);
  mesh.MaterialOf(kRifleBarrel) = Colour(0.26, 0.27, 0.29, 24, 0.5);
  mesh.MaterialOf(kTeslaCoil) = Colour(0.3, 0.66, 0.82, 30, 0.6);
  mesh.MaterialOf(kFlamethrower) = Colour(0.85, 0.36, 0.08, 16, 0.3);
  mesh.MaterialOf(kKick) = Colour(0.48, 0.3, 0.15, 8, 0.15);
  mesh.MaterialOf(kMagazine) = Colour(0.33, 0.37, 0.2, 8, 0.15);
  mesh.MaterialOf(kFuelTank) = Colour(0.88, 0.72, 0.1, 16, 0.3);
  mesh.MaterialOf(kReactor) = Colour(0.2, 0.75, 0.32, 24, 0.4);
  return mesh;
}

Mesh BuildFloor() {
  Mesh mesh(1);
  Geo g;
  // 80 repeats of the ground over the 1200-unit square the game scales this to (15 units a tile).
  const double rep = 80;
  int a = g.Add({-1, 0, -1}, {0, 1, 0}, 0, rep), b = g.Add({-1, 0, 1}, {0, 1, 0}, 0, 0),
      c = g.Add({1, 0, 1}, {0, 1, 0}, rep, 0), d = g.Add({1, 0, -1}, {0, 1, 0}, rep, rep);
  g.Quad(a, b, c, d, {0, 1, 0});
  mesh.Add(0, g);
  Material& m = mesh.MaterialOf(0);
  m = Colour(0.9, 0.87, 0.82, 0, 0);
  m.texture = "gr01.png";
  return mesh;
}

Mesh BuildCross() {
  Mesh mesh(1);
  Geo g;
  const double h = kCrossHalf;
  const Vec3 n{0, 0, -1};  // faces the eye after the billboard turn
  int a = g.Add({-h, h, 0}, n, 0, 0), b = g.Add({h, h, 0}, n, 1, 0), c = g.Add({h, -h, 0}, n, 1, 1),
      d = g.Add({-h, -h, 0}, n, 0, 1);
  g.Quad(a, b, c, d, n);
  mesh.Add(0, g);
  mesh.MaterialOf(0) = Colour(1, 1, 1, 0, 0);
  return mesh;
}

Mesh BuildCharacter() {
  Mesh mesh(2);
  Geo body, head;
  BuildBody(body);
  BuildHeadAndGear(head);
  mesh.Add(0, body);
  mesh.Add(1, head);
  mesh.MaterialOf(0) = Colour(0.45, 0.5, 0.4, 8, 0.1);
  mesh.MaterialOf(1) = Colour(0.55, 0.45, 0.35, 8, 0.1);
  return mesh;
}

// A steel target stand of the test range, in its own frame: the round plate faces -z (towards
// the player), its centre kPlateHeight above the ground (y = 0), its top leaning back by
// kPlateTilt so that the sun, high on the +x side, lights its face as it lights the ground; a
// post behind it on two feet holds it. Subset 0 is the stand, subset 1 the plate: the front face
// carries the rings of target.png (u, v across the disc, v = 0 at the top), the rim and the back
// its plain steel band.
Mesh BuildTarget() {
  Mesh mesh(2);
  const double R = kPlateRadius, T = 0.12, H = kPlateHeight;
  const int sides = 40;
  Geo plate;
  const Vec3 front{0, 0, -1}, back{0, 0, 1};
  const double bandU = 0.5, bandV = 0.5 - 0.485;  // a point on the steel band round the rings
  int frontCentre = plate.Add({0, 0, 0}, front, 0.5, 0.5);
  int backCentre = plate.Add({0, 0, T}, back, bandU, bandV);
  std::vector<int> rimFront, rimBack, sideFront, sideBack;
  for (int k = 0; k < sides; ++k) {
    double a = 2 * kPi * k / sides;
    double x = R * std::cos(a), y = R * std::sin(a);
    rimFront.push_back(plate.Add({x, y, 0}, front, 0.5 + 0.5 * x / R, 0.5 - 0.5 * y / R));
    rimBack.push_back(plate.Add({x, y, T}, back, bandU, bandV));
    const Vec3 out{std::cos(a), std::sin(a), 0};
    sideFront.push_back(plate.Add({x, y, 0}, out, bandU, bandV));
    sideBack.push_back(plate.Add({x, y, T}, out, bandU, bandV));
  }
  for (int k = 0; k < sides; ++k) {
    int n = (k + 1) % sides;
    plate.Tri(frontCentre, rimFront[k], rimFront[n], front);
    plate.Tri(backCentre, rimBack[k], rimBack[n], back);
    double a = 2 * kPi * (k + 0.5) / sides;
    plate.Quad(sideFront[k], sideFront[n], sideBack[n], sideBack[k], {std::cos(a), std::sin(a), 0});
  }
  mesh.Add(1, plate, RotationX(kPlateTilt) * Translation(0, H, 0));

  Geo stand;
  const double postZ = 0.42;
  // The post from the ground to the plate's centre, a bracket onto the plate's back, two feet.
  stand.Append(Rod({0, 0, postZ}, {0, H + 0.1, postZ}, 0.09, 0.07, 10), Mat4{});
  stand.Append(Box({-0.18, H - 0.15, 0.12}, {0.18, H + 0.15, postZ + 0.06}), Mat4{});
  stand.Append(Box({-0.9, 0, postZ - 0.12}, {0.9, 0.14, postZ + 0.12}), Mat4{});
  stand.Append(Box({-0.12, 0, postZ - 0.7}, {0.12, 0.12, postZ + 0.7}), Mat4{});
  mesh.Add(0, stand);
  mesh.MaterialOf(0) = Colour(0.3, 0.32, 0.34, 0, 0);
  Material& face = mesh.MaterialOf(1);
  face = Colour(0.95, 0.95, 0.95, 0, 0);
  face.texture = "target.png";
  return mesh;
}

// The held-item carousel draws each tool at its slot's point with a scale of 0.5 in front, and at
// 4:3 the front slot's point lies on the screen's left edge, in the middle of the half circle's
// flat side. So the tools are drawn 1.5 times their modelled size (about 10 units long: some
// 110 pixels in front at a height of 768) and stand 4 units right of their origin, inside the half
// circle; at 16:9, where the slot lies further right, they stand beside its edge.
const Mat4 kCarouselTool = Scaling(1.5) * Translation(4.0, 0.0, 0.0);

Mesh BuildTools() {
  Mesh mesh(2);
  mesh.Add(0, Wrench(), kCarouselTool);
  mesh.Add(1, Pickaxe(), kCarouselTool);
  mesh.MaterialOf(0) = Colour(0.7, 0.72, 0.76, 40, 0.8);
  mesh.MaterialOf(1) = Colour(0.5, 0.42, 0.33, 12, 0.3);
  return mesh;
}

// A mesh file's name, checked at compile time against the content manifest.
consteval std::string_view Listed(std::string_view name) {
  for (const content::MeshFile& m : content::kMeshes)
    if (m.name == name) return name;
  throw "the mesh file is not in the content manifest";
}

bool WriteModels(const std::string& modelsDir) {
  struct Out {
    std::string_view file;
    const char* frame;
    Mesh mesh;
  };
  Out outs[] = {{Listed("floor.x"), "Floor", BuildFloor()},
                {Listed("chara_PH2.x"), "Character", BuildCharacter()},
                {Listed("cross.x"), "Cross", BuildCross()},
                {Listed("weap_parts.x"), "WeaponParts", BuildWeaponParts()},
                {Listed("wrench_pick.x"), "Tools", BuildTools()},
                {Listed("target.x"), "Target", BuildTarget()}};
  bool ok = true;
  for (Out& o : outs) {
    o.mesh.Weld();
    std::string bad = o.mesh.CheckWinding();
    if (!bad.empty()) {
      std::fprintf(stderr, "%s: inconsistent winding:\n%s", std::string(o.file).c_str(),
                   bad.c_str());
      ok = false;
      continue;
    }
    ok &= WriteFileBytes(modelsDir + "/" + std::string(o.file), o.mesh.ToXText(o.frame));
  }
  return ok;
}

}  // namespace assets
