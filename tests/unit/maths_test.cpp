/*
 * Checks the matrix and vector functions against results worked out by hand. Most transforms are
 * tested by sending a point through the matrix, since that shows direction, order and handedness
 * at once; perspective and look-at are also compared element by element. Points are row vectors
 * multiplied from the left, so in a product the left matrix acts first and a translation sits in
 * the last row.
 */
#include "platform/maths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kHalfPi = 1.5707963268f;

// The tolerance absorbs float rounding: the sine and cosine of a rounded pi/2 do not come out as
// exactly 1 and 0.
void ExpectVec(const Vec3& v, float x, float y, float z, float tol = 1e-5f) {
  EXPECT_NEAR(v.x, x, tol);
  EXPECT_NEAR(v.y, y, tol);
  EXPECT_NEAR(v.z, z, tol);
}

// The expected values are written row by row, so element 14, for example, is compared with row 3,
// column 2.
void ExpectMatrix(const Matrix& a, const float (&want)[16], float tol = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i / 4][i % 4], want[i], tol) << "element " << i;
}

// Points carried by each transform, worked out from the published row-vector definitions.
TEST(Maths, TransformsMovePointsAsPublished) {
  // Vec3TransformCoord divides by w, which the perspective rows depend on. With x scale 0.5 and y
  // scale 1, the point (4, -2, 2) becomes (2, -2, 1.1) with w = 2, and dividing gives (1, -1,
  // 0.55).
  struct Case {
    const char* name;
    Matrix m;
    Vec3 in, out;
  } cases[] = {
      {"rotation X: y turns to z", MatrixRotationX(kHalfPi), {0, 1, 0}, {0, 0, 1}},
      {"rotation Y: x turns to -z", MatrixRotationY(kHalfPi), {1, 0, 0}, {0, 0, -1}},
      {"rotation Y: z turns to x", MatrixRotationY(kHalfPi), {0, 0, 1}, {1, 0, 0}},
      {"rotation Z: x turns to y", MatrixRotationZ(kHalfPi), {1, 0, 0}, {0, 1, 0}},
      {"translation", MatrixTranslation(1, -2, 3), {1, 1, 1}, {2, -1, 4}},
      {"scaling", MatrixScaling(2, 3, 4), {1, 1, -1}, {2, 3, -4}},
      {"A x B applies A first",
       MatrixTranslation(1, 0, 0) * MatrixScaling(2, 2, 2),
       {0, 0, 0},
       {2, 0, 0}},
      {"and B x A the other way",
       MatrixScaling(2, 2, 2) * MatrixTranslation(1, 0, 0),
       {0, 0, 0},
       {1, 0, 0}},
      // fov pi/2, aspect 2, near 1, far 11: x scale 0.5, y scale 1, z = 1.1 z - 1.1, w = z.
      {"perspective: near plane maps to depth 0",
       MatrixPerspectiveFovLH(kHalfPi, 2, 1, 11),
       {2, 1, 1},
       {1, 1, 0}},
      {"perspective: far plane maps to depth 1",
       MatrixPerspectiveFovLH(kHalfPi, 2, 1, 11),
       {0, 0, 11},
       {0, 0, 1}},
      {"perspective: divide by w",
       MatrixPerspectiveFovLH(kHalfPi, 2, 1, 11),
       {4, -2, 2},
       {1, -1, 0.55f}},
      // Eye on +x looking at the origin: view z = -x, view x = +z (left-handed), y up.
      {"look-at from +x", MatrixLookAtLH({3, 0, 0}, {0, 0, 0}, {0, 1, 0}), {0, 0, 1}, {1, 0, 3}},
      {"look-at along +z", MatrixLookAtLH({0, 0, -5}, {0, 0, 0}, {0, 1, 0}), {1, 2, 0}, {1, 2, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectVec(Vec3TransformCoord(c.in, c.m), c.out.x, c.out.y, c.out.z);
  }
}

TEST(Maths, PerspectiveAndLookAtElements) {
  // fov pi/3: y scale = 1 / tan(pi/6) = sqrt(3); aspect 4/3: x scale = sqrt(3) * 3/4.
  const float s3 = std::sqrt(3.0f);
  // The depth terms use near 0.5 and far 100: far / (far - near) = 100 / 99.5, and minus near
  // times that in the last row. The 1 at the end of the third row copies z into w for the later
  // divide.
  const float p[16] = {
      s3 * 0.75f, 0, 0, 0, 0, s3, 0, 0, 0, 0, 100.0f / 99.5f, 1, 0, 0, -0.5f * 100.0f / 99.5f, 0};
  ExpectMatrix(MatrixPerspectiveFovLH(3.14159265f / 3, 4.0f / 3.0f, 0.5f, 100), p);
  // The first three columns are the view's x, y and z axes. The view looks along -x, so z is (-1,
  // 0, 0), and the 3 in the last row is the eye's distance along that axis with its sign turned.
  const float l[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1};
  ExpectMatrix(MatrixLookAtLH({3, 0, 0}, {0, 0, 0}, {0, 1, 0}), l);
}

// The arguments are scaling centre, scaling rotation, scale, rotation centre, rotation and
// translation, applied as scaling, then rotation, then translation. A null pointer leaves its step
// out. For the scaling rotation, (0, 1) is turned back to (1, 0), stretched to (2, 0) and turned
// forward to (0, 2).
TEST(Maths, Transformation2DOrder) {
  const Vec2 scale{2, 3}, move{10, 20}, centre{1, 0}, scaleCentre{1, 1}, stretch{2, 1};
  struct Case {
    const char* name;
    Matrix m;
    Vec3 in, out;
  } cases[] = {
      {"nothing is the identity",
       MatrixTransformation2D(nullptr, 0, nullptr, nullptr, 0, nullptr),
       {3, 4, 0},
       {3, 4, 0}},
      // (1,1) scaled (2,3), turned a quarter: (x,y) -> (-y,x) = (-3,2), moved: (7,22).
      {"scale, rotate, translate",
       MatrixTransformation2D(nullptr, 0, &scale, nullptr, kHalfPi, &move),
       {1, 1, 0},
       {7, 22, 0}},
      // (2,3) about (1,0): (1,3) turned (-3,1), back (-2,1), moved (8,21).
      {"rotation about a centre",
       MatrixTransformation2D(nullptr, 0, &scale, &centre, kHalfPi, &move),
       {1, 1, 0},
       {8, 21, 0}},
      // About (1,1): (2,1) -> (1,0) -> (2,0) scaled by (2,1)... then (3,1).
      {"scaling about a centre",
       MatrixTransformation2D(&scaleCentre, 0, &stretch, nullptr, 0, nullptr),
       {2, 1, 0},
       {3, 1, 0}},
      // A scaling rotation of a quarter turn stretches along y instead of x.
      {"scaling rotation",
       MatrixTransformation2D(nullptr, kHalfPi, &stretch, nullptr, 0, nullptr),
       {0, 1, 0},
       {0, 2, 0}},
      {"scaling rotation keeps x",
       MatrixTransformation2D(nullptr, kHalfPi, &stretch, nullptr, 0, nullptr),
       {1, 0, 0},
       {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Results reach 22 here, which magnifies the rounding in the angle, so the tolerance is wider
    // than the default.
    ExpectVec(Vec3TransformCoord(c.in, c.m), c.out.x, c.out.y, c.out.z, 1e-4f);
  }
}

TEST(Maths, InverseAndDeterminant) {
  Matrix m = MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3) * MatrixScaling(2, 2, 2);
  Matrix inv;
  float det = 0;
  ASSERT_TRUE(MatrixInverse(&inv, &det, m));
  // Rotation and translation leave volumes unchanged, so the determinant comes from the scaling
  // alone: 2 x 2 x 2 = 8.
  EXPECT_NEAR(det, 8.0f, 1e-4f);
  const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  ExpectMatrix(m * inv, id);
  ExpectMatrix(inv * m, id);
  ASSERT_TRUE(MatrixInverse(&inv, &det, MatrixScaling(2, 3, 4)));
  EXPECT_NEAR(det, 24.0f, 1e-5f);
  EXPECT_NEAR(inv.m[2][2], 0.25f, 1e-7f);

  // A scale of 0 on y makes the matrix singular. The call must then return false and report a
  // determinant of 0, yet leave the output matrix alone; the sevens put in beforehand show whether
  // it was written.
  Matrix untouched = MatrixTranslation(7, 7, 7);
  EXPECT_FALSE(MatrixInverse(&untouched, &det, MatrixScaling(1, 0, 1)));
  EXPECT_EQ(det, 0.0f);
  EXPECT_EQ(untouched.m[3][0], 7.0f);
}

TEST(Maths, VectorsAndProjection) {
  ExpectVec(Vec3Cross({1, 0, 0}, {0, 1, 0}), 0, 0, 1);
  ExpectVec(Vec3Cross({0, 1, 0}, {1, 0, 0}), 0, 0, -1);
  EXPECT_FLOAT_EQ(Vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_FLOAT_EQ(Vec3Length({2, 3, 6}), 7.0f);
  ExpectVec(Vec3Normalize({3, 4, 0}), 0.6f, 0.8f, 0);
  // A zero vector has no direction. It must come back as zero, where a plain division by its
  // length would give NaN.
  ExpectVec(Vec3Normalize({0, 0, 0}), 0, 0, 0);
  // A direction ignores the translation row.
  ExpectVec(Vec3TransformNormal({1, 0, 0}, MatrixTranslation(5, 5, 5) * MatrixScaling(2, 2, 2)), 2,
            0, 0);

  // Viewport 800 x 600 at (0, 0), depth 0..1: clip x -1..1 to 0..800, y 1..-1 to 0..600.
  Viewport vp{0, 0, 800, 600, 0, 1};
  const Matrix id = MatrixIdentity();
  ExpectVec(Vec3Project({0, 0, 0.5f}, vp, id, id, id), 400, 300, 0.5f);
  ExpectVec(Vec3Project({1, 1, 0}, vp, id, id, id), 800, 0, 0);
  ExpectVec(Vec3Project({-1, -1, 1}, vp, id, id, id), 0, 600, 1);
  // World, then view, then projection; a viewport offset and depth range are applied.
  Viewport offset{10, 20, 100, 50, 0.5f, 1};
  // The matrices are passed as projection, view, world but applied the other way round. The origin
  // moves to (1, 0, 0), then (1, 1, 0), and is halved to (0.5, 0.5, 0). Screen x is 10 + 1.5 x 50
  // = 85, y is 20 + 0.5 x 25 = 32.5, and depth 0 lands on the viewport's minimum of 0.5.
  ExpectVec(Vec3Project({0, 0, 0}, offset, MatrixScaling(0.5f, 0.5f, 1), MatrixTranslation(0, 1, 0),
                        MatrixTranslation(1, 0, 0)),
            10 + 1.5f * 50, 20 + 0.5f * 25, 0.5f);
}

}  // namespace
