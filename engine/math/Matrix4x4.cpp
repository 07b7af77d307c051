/*
 * Builds, combines, inverts and takes apart 4x4 float matrices. Rows and columns are read and
 * written through the range-checked accessors, so a bad index ends in ThrowBadIndex, while the
 * builders set named elements directly. The determinant and the inverse share one path: the floats
 * are widened into Rows, Minors is computed from them, and results are narrowed to float only at
 * the end.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/math/FloatFormat.h"

namespace Engine {
namespace {

/// The matrix as row-major doubles, for the cofactor arithmetic below.
struct Rows {
    double a[4][4];
    explicit Rows(const Matrix4x4& m)
    {
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                a[r][c] = m(r, c);
            }
        }
    }
};

/// 2x2 minors of the top two rows (s) and bottom two rows (c) by the Laplace expansion;
/// the determinant and every cofactor are sums of their products.
struct Minors {
    // Suffixes 0 to 5 stand for the column pairs 01, 02, 03, 12, 13, 23, in both s and c.
    double s0, s1, s2, s3, s4, s5;
    double c0, c1, c2, c3, c4, c5;
    explicit Minors(const double (&a)[4][4])
        : s0(a[0][0] * a[1][1] - a[1][0] * a[0][1]), s1(a[0][0] * a[1][2] - a[1][0] * a[0][2]),
          s2(a[0][0] * a[1][3] - a[1][0] * a[0][3]), s3(a[0][1] * a[1][2] - a[1][1] * a[0][2]),
          s4(a[0][1] * a[1][3] - a[1][1] * a[0][3]), s5(a[0][2] * a[1][3] - a[1][2] * a[0][3]),
          c0(a[2][0] * a[3][1] - a[3][0] * a[2][1]), c1(a[2][0] * a[3][2] - a[3][0] * a[2][2]),
          c2(a[2][0] * a[3][3] - a[3][0] * a[2][3]), c3(a[2][1] * a[3][2] - a[3][1] * a[2][2]),
          c4(a[2][1] * a[3][3] - a[3][1] * a[2][3]), c5(a[2][2] * a[3][3] - a[3][2] * a[2][3])
    {
    }
    // Each s is paired with the c of the two remaining columns. For the diagonal 2, 3, 4, 1 only
    // s0 = 6 and c5 = 4 are nonzero, giving 24.
    double Determinant() const { return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0; }
};

}  // namespace

// Not constexpr, so a bad index in a constant expression fails to compile instead of throwing.
void Matrix4x4::ThrowBadIndex()
{
    throw ArgumentError("Invalid matrix index!");
}

Vector4 Matrix4x4::GetColumn(int index) const
{
    const Matrix4x4& m = *this;
    return {m(0, index), m(1, index), m(2, index), m(3, index)};
}

// Row 4 throws because RowColumn checks each index separately; 4 + 0 * 4 alone would be a valid
// index and read m01.
Vector4 Matrix4x4::GetRow(int index) const
{
    const Matrix4x4& m = *this;
    return {m(index, 0), m(index, 1), m(index, 2), m(index, 3)};
}

// A bad index throws at the first write, before any element has changed.
void Matrix4x4::SetColumn(int index, const Vector4& column)
{
    Matrix4x4& m = *this;
    m(0, index) = column.x;
    m(1, index) = column.y;
    m(2, index) = column.z;
    m(3, index) = column.w;
}

void Matrix4x4::SetRow(int index, const Vector4& row)
{
    Matrix4x4& m = *this;
    m(index, 0) = row.x;
    m(index, 1) = row.y;
    m(index, 2) = row.z;
    m(index, 3) = row.w;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& vector)
{
    Matrix4x4 m = identity;
    m.m03 = vector.x;
    m.m13 = vector.y;
    m.m23 = vector.z;
    return m;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& vector)
{
    Matrix4x4 m = identity;
    m.m00 = vector.x;
    m.m11 = vector.y;
    m.m22 = vector.z;
    return m;
}

// Expects a unit quaternion, since the 1 - (...) diagonal holds only for length 1. The half turn
// (0, 1, 0, 0) has yy = 2, so m00 and m22 become -1 and m11 stays 1.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 m;
    m.m00 = 1.0f - (yy + zz);
    m.m10 = xy + wz;
    m.m20 = xz - wy;
    m.m01 = xy - wz;
    m.m11 = 1.0f - (xx + zz);
    m.m21 = yz + wx;
    m.m02 = xz + wy;
    m.m12 = yz - wx;
    m.m22 = 1.0f - (xx + yy);
    // The matrix started as all zeros, so the corner must be set for points to keep w = 1.
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
{
    Matrix4x4 m = Rotate(rotation);
    // Scaling whole columns equals Rotate * Scale, so the scale acts before the rotation; scaling
    // rows would apply it afterwards.
    m.m00 *= scale.x;
    m.m10 *= scale.x;
    m.m20 *= scale.x;
    m.m01 *= scale.y;
    m.m11 *= scale.y;
    m.m21 *= scale.y;
    m.m02 *= scale.z;
    m.m12 *= scale.z;
    m.m22 *= scale.z;
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    return m;
}

Matrix4x4 Matrix4x4::inverse() const
{
    const Rows rows(*this);
    const auto& a = rows.a;
    const Minors k(a);
    const double det = k.Determinant();
    // Products of four floats cannot overflow a double, so a non-finite determinant means an
    // element was infinite or NaN. Only an exact 0 counts as singular.
    if (det == 0.0 || !std::isfinite(det)) {
        return zero;
    }
    const double f = 1.0 / det;
    double b[4][4];
    // Transposed cofactors over the determinant: b[r][c] leaves out row c and column r of a. For
    // Scale(2, 2, 2), b[0][0] is 2 * 4 / 8 = 0.5, with c5 = 2.
    b[0][0] = (a[1][1] * k.c5 - a[1][2] * k.c4 + a[1][3] * k.c3) * f;
    b[0][1] = (-a[0][1] * k.c5 + a[0][2] * k.c4 - a[0][3] * k.c3) * f;
    b[0][2] = (a[3][1] * k.s5 - a[3][2] * k.s4 + a[3][3] * k.s3) * f;
    b[0][3] = (-a[2][1] * k.s5 + a[2][2] * k.s4 - a[2][3] * k.s3) * f;
    b[1][0] = (-a[1][0] * k.c5 + a[1][2] * k.c2 - a[1][3] * k.c1) * f;
    b[1][1] = (a[0][0] * k.c5 - a[0][2] * k.c2 + a[0][3] * k.c1) * f;
    b[1][2] = (-a[3][0] * k.s5 + a[3][2] * k.s2 - a[3][3] * k.s1) * f;
    b[1][3] = (a[2][0] * k.s5 - a[2][2] * k.s2 + a[2][3] * k.s1) * f;
    b[2][0] = (a[1][0] * k.c4 - a[1][1] * k.c2 + a[1][3] * k.c0) * f;
    b[2][1] = (-a[0][0] * k.c4 + a[0][1] * k.c2 - a[0][3] * k.c0) * f;
    b[2][2] = (a[3][0] * k.s4 - a[3][1] * k.s2 + a[3][3] * k.s0) * f;
    b[2][3] = (-a[2][0] * k.s4 + a[2][1] * k.s2 - a[2][3] * k.s0) * f;
    b[3][0] = (-a[1][0] * k.c3 + a[1][1] * k.c1 - a[1][2] * k.c0) * f;
    b[3][1] = (a[0][0] * k.c3 - a[0][1] * k.c1 + a[0][2] * k.c0) * f;
    b[3][2] = (-a[3][0] * k.s3 + a[3][1] * k.s1 - a[3][2] * k.s0) * f;
    b[3][3] = (a[2][0] * k.s3 - a[2][1] * k.s1 + a[2][2] * k.s0) * f;
    Matrix4x4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result(r, c) = static_cast<float>(b[r][c]);
        }
    }
    return result;
}

Matrix4x4 Matrix4x4::transpose() const
{
    // The constructor takes columns, so handing it the rows transposes.
    return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)};
}

float Matrix4x4::determinant() const
{
    const Rows rows(*this);
    // Narrowing can turn a tiny value into 0: a scale of 1e-16 on all axes gives 1e-48 here, yet
    // inverse() still inverts it.
    return static_cast<float>(Minors(rows.a).Determinant());
}

bool Matrix4x4::isIdentity() const
{
    for (int i = 0; i < 16; ++i) {
        // Exact comparison, unlike operator==, so rounding left over from a product can make this
        // false.
        if ((*this)[i] != identity[i]) {
            return false;
        }
    }
    return true;
}

Quaternion Matrix4x4::rotation() const
{
    // Column 0 is not used: LookRotation rebuilds it from the other two, so a negative x scale
    // does not affect the result.
    return Quaternion::LookRotation(ToVector3(GetColumn(2)), ToVector3(GetColumn(1)));
}

Vector3 Matrix4x4::lossyScale() const
{
    return {ToVector3(GetColumn(0)).magnitude(), ToVector3(GetColumn(1)).magnitude(),
            ToVector3(GetColumn(2)).magnitude()};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const
{
    const Vector4 v = *this * Vector4(point.x, point.y, point.z, 1.0f);
    // Needs a nonzero w. With a bottom row of 0, 0, 0, 1 it is 1 and the division changes nothing.
    const float inverseW = 1.0f / v.w;
    return {v.x * inverseW, v.y * inverseW, v.z * inverseW};
}

std::string Matrix4x4::ToString() const
{
    std::string text;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            text += detail::FormatFixed((*this)(r, c), 5);
            text += c < 3 ? '\t' : '\n';
        }
    }
    return text;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b)
{
    // A separate result keeps a and b intact while they are still being read, so m = m * n works.
    Matrix4x4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result(r, c) = a(r, 0) * b(0, c) + a(r, 1) * b(1, c) + a(r, 2) * b(2, c) + a(r, 3) * b(3, c);
        }
    }
    return result;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b)
{
    for (int c = 0; c < 4; ++c) {
        if (a.GetColumn(c) != b.GetColumn(c)) {
            return false;
        }
    }
    return true;
}

}  // namespace Engine
