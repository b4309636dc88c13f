/*
 * Builds, combines, applies and inverts 4x4 float matrices without any shared state. Element (row,
 * column) lies at index column * 4 + row, which puts a translation at 12 to 14, and vectors are
 * columns multiplied from the right. A view-projection is therefore Multiply(Orthographic(...),
 * LookAt(...)), and Transform4 with its Inverse leads from clip space back to the world.
 */
#include "graphics/Matrix.h"

#include <cmath>
#include <utility>

namespace Tovel {

Matrix4 IdentityMatrix()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Gives a times b, so the result applies b first and then a; swapping the arguments changes the
// transform.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b)
{
    Matrix4 result{};
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            result[column * 4 + row] = sum;
        }
    return result;
}

// Maps the box to -1..1 on each axis. With left 0 and right 800, m[0] is 0.0025 and m[12] is -1,
// so x = 800 lands on 1. The two bounds of a pair must differ, or the division is by zero.
Matrix4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4 m{};
    m[0] = 2.0f / (right - left);
    m[5] = 2.0f / (top - bottom);
    m[10] = -2.0f / (zFar - zNear);
    m[12] = -(right + left) / (right - left);
    m[13] = -(top + bottom) / (top - bottom);
    m[14] = -(zFar + zNear) / (zFar - zNear);
    m[15] = 1.0f;
    return m;
}

namespace {
struct Vec3 {
    float x, y, z;
};
Vec3 Normalise(Vec3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector comes back unchanged instead of being divided by zero.
    return length > 0.0f ? Vec3{v.x / length, v.y / length, v.z / length} : v;
}
Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

// World-to-camera matrix. The eye and centre must differ and the up vector must not be parallel to
// the view direction; otherwise side becomes zero and the matrix cannot be inverted.
Matrix4 LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
               float upZ)
{
    const Vec3 eye{eyeX, eyeY, eyeZ};
    const Vec3 forward = Normalise({centreX - eyeX, centreY - eyeY, centreZ - eyeZ});
    const Vec3 side = Normalise(Cross(forward, {upX, upY, upZ}));
    // Needs no normalising, being the cross product of two perpendicular unit vectors.
    const Vec3 up = Cross(side, forward);
    Matrix4 m = IdentityMatrix();
    m[0] = side.x;
    m[4] = side.y;
    m[8] = side.z;
    m[1] = up.x;
    m[5] = up.y;
    m[9] = up.z;
    // The camera looks down its negative z axis, hence the negated forward here and the positive
    // dot product in m[14].
    m[2] = -forward.x;
    m[6] = -forward.y;
    m[10] = -forward.z;
    // The last column moves the eye to the origin after the rotation.
    m[12] = -Dot(side, eye);
    m[13] = -Dot(up, eye);
    m[14] = Dot(forward, eye);
    return m;
}

// Leaves w undivided. Pass w = 1 for a point; w = 0 ignores the translation, as a direction needs.
std::array<float, 4> Transform4(const Matrix4& m, float x, float y, float z, float w)
{
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row)
        out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    return out;
}

Matrix4 Inverse(const Matrix4& m)
{
    // Gauss-Jordan elimination with partial pivoting on [m | I], by rows.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            a[row][column] = m[column * 4 + row];
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    for (int pivot = 0; pivot < 4; ++pivot) {
        int best = pivot;
        for (int row = pivot + 1; row < 4; ++row)
            if (std::fabs(a[row][pivot]) > std::fabs(a[best][pivot]))
                best = row;
        // A matrix with no usable pivot yields the identity, which a caller cannot tell from a
        // real result.
        if (std::fabs(a[best][pivot]) < 1e-12)
            return IdentityMatrix();
        std::swap(a[pivot], a[best]);
        const double scale = 1.0 / a[pivot][pivot];
        for (double& value : a[pivot])
            value *= scale;
        for (int row = 0; row < 4; ++row) {
            if (row == pivot)
                continue;
            // Copied first, because the loop below overwrites a[row][pivot] with zero while later
            // columns still need it.
            const double factor = a[row][pivot];
            for (int column = 0; column < 8; ++column)
                a[row][column] -= factor * a[pivot][column];
        }
    }
    // The left half is now the identity and the right half the inverse, stored back by columns.
    Matrix4 result{};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            result[column * 4 + row] = static_cast<float>(a[row][column + 4]);
    return result;
}

} // namespace Tovel
