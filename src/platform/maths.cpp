/*
 * Vector and 4x4 matrix arithmetic for placing, viewing and projecting the game's geometry. Points
 * are row vectors multiplied from the left, so translation sits in the bottom row and, in a
 * product, the leftmost matrix acts first. The view and projection builders are left-handed, with
 * depth growing along +z. Vec3Project chains these pieces to take a model point to the screen.
 */
#include "platform/maths.h"

#include <cmath>

float Vec3Dot(const Vec3& a, const Vec3& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Vec3LengthSq(const Vec3& v) {
  return Vec3Dot(v, v);
}
float Vec3Length(const Vec3& v) {
  return std::sqrt(Vec3LengthSq(v));
}

// Writes only the diagonal, so it relies on a default Matrix being all zero, as do the other
// builders that start from one.
Matrix MatrixIdentity() {
  Matrix r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

// x, y and z are where the three unit axes land and t is where the origin lands; the fourth column
// stays 0, 0, 0, 1, so w remains 1.
Matrix MatrixFromRows(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& t) {
  Matrix m;
  const Vec3* rows[4] = {&x, &y, &z, &t};
  for (int i = 0; i < 4; ++i) {
    m.m[i][0] = rows[i]->x;
    m.m[i][1] = rows[i]->y;
    m.m[i][2] = rows[i]->z;
  }
  m.m[3][3] = 1.0f;
  return m;
}

// The result is built in a separate matrix, so the operands stay intact while each element is
// summed.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

// Returns false for a determinant of exactly zero and then leaves *out as it was, though the
// determinant is still reported. determinant may be null.
bool MatrixInverse(Matrix* out, float* determinant, const Matrix& mat) {
  // Cofactor expansion in double precision.
  double m[16], inv[16];
  // Works on a copy, so out may be the same matrix as mat.
  for (int i = 0; i < 16; ++i) m[i] = mat.m[i / 4][i % 4];
  inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
           m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
  inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] -
           m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
  inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
           m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
  inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] -
            m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
  inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] -
           m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
  inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
           m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
  inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
           m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
  inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
            m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
  inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
           m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
  inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
           m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
  inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
            m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
  inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
            m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
  inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
           m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
  inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
           m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
  inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
            m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
  inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
            m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
  // inv already holds the cofactors transposed, so its first column pairs with the first row of m.
  // Scaling by 2 on all three axes gives inv[0] = 4 and det = 8, hence 0.5 in the inverse.
  double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
  if (determinant) *determinant = static_cast<float>(det);
  if (det == 0.0) return false;
  for (int i = 0; i < 16; ++i) out->m[i / 4][i % 4] = static_cast<float>(inv[i] / det);
  return true;
}

Matrix MatrixTranslation(float x, float y, float z) {
  Matrix r = MatrixIdentity();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

Matrix MatrixScaling(float sx, float sy, float sz) {
  Matrix r;
  r.m[0][0] = sx;
  r.m[1][1] = sy;
  r.m[2][2] = sz;
  r.m[3][3] = 1;
  return r;
}

// Angles are in radians. A quarter turn takes +y to +z.
Matrix MatrixRotationX(float a) {
  Matrix r = MatrixIdentity();
  float c = std::cos(a), s = std::sin(a);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

// The sines have the opposite placement to the other two rotations: a quarter turn takes +z to +x,
// and +x to -z.
Matrix MatrixRotationY(float a) {
  Matrix r = MatrixIdentity();
  float c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

// A quarter turn takes +x to +y.
Matrix MatrixRotationZ(float a) {
  Matrix r = MatrixIdentity();
  float c = std::cos(a), s = std::sin(a);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

// Maps depth zn to 0 and zf to 1 after the divide by w, which m[2][3] sets to the view-space z.
// With zn = 1 and zf = 101, z = 2 gives (2.02 - 1.01) / 2 = 0.505, so most of the range goes to
// near depths. zn and zf must differ, and aspect must not be zero.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
  Matrix r;
  float yScale = 1.0f / std::tan(fovY / 2.0f);
  float xScale = yScale / aspect;
  r.m[0][0] = xScale;
  r.m[1][1] = yScale;
  r.m[2][2] = zf / (zf - zn);
  r.m[2][3] = 1.0f;
  r.m[3][2] = -zn * zf / (zf - zn);
  return r;
}

// up need not be perpendicular to the line of sight, but must not be parallel to it: the cross
// product would be zero and the x and y axes would vanish. eye and at must differ for the same
// reason.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  Vec3 zaxis = Vec3Normalize(at - eye);
  Vec3 xaxis = Vec3Normalize(Vec3Cross(up, zaxis));
  // Already of unit length, as the cross product of two perpendicular unit vectors.
  Vec3 yaxis = Vec3Cross(zaxis, xaxis);
  Matrix r = MatrixIdentity();
  // The axes go into columns, the transpose of the camera's own rotation and so its inverse; the
  // dot products below then bring eye to the origin.
  r.m[0][0] = xaxis.x, r.m[0][1] = yaxis.x, r.m[0][2] = zaxis.x;
  r.m[1][0] = xaxis.y, r.m[1][1] = yaxis.y, r.m[1][2] = zaxis.y;
  r.m[2][0] = xaxis.z, r.m[2][1] = yaxis.z, r.m[2][2] = zaxis.z;
  r.m[3][0] = -Vec3Dot(xaxis, eye);
  r.m[3][1] = -Vec3Dot(yaxis, eye);
  r.m[3][2] = -Vec3Dot(zaxis, eye);
  return r;
}

namespace {
Matrix Translation2D(float x, float y) {
  return MatrixTranslation(x, y, 0);
}
}  // namespace

// Null pointers stand for a zero centre or offset, and a null scaling skips the scaling step along
// with scalingRotation.
Matrix MatrixTransformation2D(const Vec2* scalingCenter, float scalingRotation, const Vec2* scaling,
                              const Vec2* rotationCenter, float rotation, const Vec2* translation) {
  // M = Msc^-1 * Msr^-1 * Ms * Msr * Msc * Mrc^-1 * Mr * Mrc * Mt
  Vec2 sc = scalingCenter ? *scalingCenter : Vec2{};
  Vec2 rc = rotationCenter ? *rotationCenter : Vec2{};
  Vec2 t = translation ? *translation : Vec2{};
  Matrix r = Translation2D(-sc.x, -sc.y);
  // Turning back, scaling and turning forward again stretches along axes tilted by
  // scalingRotation. About centre x = 10 with factor 2 and no tilt, x = 12 becomes 2, then 4, then
  // 14.
  if (scaling) {
    r = r * MatrixRotationZ(-scalingRotation);
    r = r * MatrixScaling(scaling->x, scaling->y, 1.0f);
    r = r * MatrixRotationZ(scalingRotation);
  }
  r = r * Translation2D(sc.x, sc.y);
  // The rotation centre is taken in coordinates after scaling, and translation comes last, so it
  // is neither scaled nor turned.
  r = r * Translation2D(-rc.x, -rc.y);
  r = r * MatrixRotationZ(rotation);
  r = r * Translation2D(rc.x, rc.y);
  r = r * Translation2D(t.x, t.y);
  return r;
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
  float x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
  float y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
  float z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
  float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
  // Affine matrices give w = 1 and pass unchanged; a projection needs the divide. With w = 0 the
  // undivided values are returned.
  if (w != 0.0f) {
    x /= w, y /= w, z /= w;
  }
  return {x, y, z};
}

// For directions: the translation row is left out and nothing is divided. The result is not
// renormalised, so a scaling matrix changes its length.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
          v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

Vec3 Vec3Normalize(const Vec3& v) {
  float len = Vec3Length(v);
  // A zero vector has no direction and comes back as zero instead of dividing by zero.
  if (len == 0.0f) return {0, 0, 0};
  return {v.x / len, v.y / len, v.z / len};
}

Vec3 Vec3Project(const Vec3& v, const Viewport& vp, const Matrix& projection, const Matrix& view,
                 const Matrix& world) {
  Vec3 p = Vec3TransformCoord(v, world * view * projection);
  // y is flipped because screen rows grow downwards. In an 800 x 600 viewport at the origin,
  // projected (0.5, 0.5) lands at pixel (600, 150). Nothing is clipped, so points outside the view
  // give coordinates outside the viewport.
  return {vp.x + (1.0f + p.x) * vp.width / 2.0f, vp.y + (1.0f - p.y) * vp.height / 2.0f,
          vp.minZ + p.z * (vp.maxZ - vp.minZ)};
}
