#pragma once
#include "entities/Transform.h"

namespace Tovel {

// Column-major helpers: element (column c, row r) is m[c * 4 + r].
Matrix4 IdentityMatrix();
Matrix4 Multiply(const Matrix4& a, const Matrix4& b);
Matrix4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
// Right-handed view matrix looking from eye toward centre.
Matrix4 LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
               float upZ);
// The inverse of m; the identity when m is singular.
Matrix4 Inverse(const Matrix4& m);
// Applies m to the point (x, y, z, w).
std::array<float, 4> Transform4(const Matrix4& m, float x, float y, float z, float w);

} // namespace Tovel
