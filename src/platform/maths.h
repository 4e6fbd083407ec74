// Vectors and 4x4 matrices in the game's convention: a point is a row vector multiplied on the
// left, the translation is the fourth row, A x B applies A first, left-handed, angles in radians.
#pragma once

namespace maths {
constexpr float kPi = 3.141592654f;
}

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(const Vec3& a, const Vec3& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(const Vec3& a, float s) {
  return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(float s, const Vec3& a) {
  return {a.x * s, a.y * s, a.z * s};
}
inline bool operator==(const Vec3& a, const Vec3& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z;
}
float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
float Vec3Length(const Vec3& v);
float Vec3LengthSq(const Vec3& v);

// Four float colour components, red, green, blue, alpha, nominally 0..1.
struct ColorF {
  float r = 0, g = 0, b = 0, a = 0;
};

struct Matrix {
  float m[4][4] = {};
  float& operator()(int row, int col) { return m[row][col]; }
  float operator()(int row, int col) const { return m[row][col]; }
};

// The part of the render target that the projection maps to (pixels, depth range).
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  float minZ = 0, maxZ = 1;
};

Matrix MatrixIdentity();
// The matrix with rows x, y, z and the translation row t; the fourth column is (0, 0, 0, 1).
Matrix MatrixFromRows(const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& t);
// out = a x b (a applied first).
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
inline Matrix operator*(const Matrix& a, const Matrix& b) {
  return MatrixMultiply(a, b);
}
// Inverse; returns the identity-free result and sets *determinant (may be null). A singular
// matrix gives false and leaves *out unchanged.
bool MatrixInverse(Matrix* out, float* determinant, const Matrix& m);
Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float sx, float sy, float sz);
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// Left-handed perspective projection with a vertical field of view, depth mapped to 0..1.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
// Left-handed view matrix looking from eye at target.
Matrix MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
// 2D transformation: scaling about a centre with a scaling rotation, then rotation about a
// centre, then translation. Null pointers stand for "none" (identity for that step).
Matrix MatrixTransformation2D(const Vec2* scalingCenter, float scalingRotation, const Vec2* scaling,
                              const Vec2* rotationCenter, float rotation, const Vec2* translation);

// Point transform with the divide by w.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// Direction transform (no translation).
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
// Unit vector; the zero vector stays zero.
Vec3 Vec3Normalize(const Vec3& v);
// World point to screen: world, view, projection, then the viewport mapping.
Vec3 Vec3Project(const Vec3& v, const Viewport& viewport, const Matrix& projection,
                 const Matrix& view, const Matrix& world);
