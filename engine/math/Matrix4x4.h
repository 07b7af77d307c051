#pragma once
// A 4x4 transformation matrix, stored column by column (m00, m10, m20, m30, m01, ...;
// mRC is row R, column C).
//
// Matrices act on column vectors: M * v, and A * B applies B first. TRS(t, r, s) scales,
// then rotates, then translates. A default-constructed matrix is all zeros; use identity.
// == is approximate, column by column (see Vector4).
#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {

struct Matrix4x4 {
    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                        const Vector4& column3)
        : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
          m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
          m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
          m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w)
    {
    }

    static const Matrix4x4 zero;
    static const Matrix4x4 identity;

    /// Element `index` in column order (row + column * 4), 0..15.
    /// Both accessors throw ArgumentError when out of range.
    constexpr float operator[](int index) const { return this->*Element(index); }
    constexpr float& operator[](int index) { return this->*Element(index); }
    constexpr float operator()(int row, int column) const { return this->*Element(RowColumn(row, column)); }
    constexpr float& operator()(int row, int column) { return this->*Element(RowColumn(row, column)); }

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);
    /// The translation part (column 3).
    constexpr Vector3 GetPosition() const { return {m03, m13, m23}; }

    static Matrix4x4 Translate(const Vector3& vector);
    static Matrix4x4 Scale(const Vector3& vector);
    static Matrix4x4 Rotate(const Quaternion& q);
    /// Translation * rotation * scale.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    void SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
    {
        *this = TRS(position, rotation, scale);
    }

    /// The inverse; all zeros when the matrix is singular.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;
    /// The rotation of the upper 3x3 part, scale and shear removed as well as possible.
    Quaternion rotation() const;
    /// The length of each of the first three columns: the scale of a TRS matrix (signs are
    /// lost).
    Vector3 lossyScale() const;

    /// point transformed with the full matrix, divided by the resulting w.
    Vector3 MultiplyPoint(const Vector3& point) const;
    /// point transformed as an affine point (w = 1, bottom row ignored): faster, exact for
    /// TRS matrices.
    constexpr Vector3 MultiplyPoint3x4(const Vector3& point) const
    {
        return {m00 * point.x + m01 * point.y + m02 * point.z + m03,
                m10 * point.x + m11 * point.y + m12 * point.z + m13,
                m20 * point.x + m21 * point.y + m22 * point.z + m23};
    }
    /// direction transformed without translation (w = 0).
    constexpr Vector3 MultiplyVector(const Vector3& vector) const
    {
        return {m00 * vector.x + m01 * vector.y + m02 * vector.z, m10 * vector.x + m11 * vector.y + m12 * vector.z,
                m20 * vector.x + m21 * vector.y + m22 * vector.z};
    }

    /// Four tab-separated rows of five-decimal numbers, each ending in a newline.
    std::string ToString() const;

private:
    using Member = float Matrix4x4::*;
    static constexpr int RowColumn(int row, int column)
    {
        return (row < 0 || row > 3 || column < 0 || column > 3) ? -1 : row + column * 4;
    }
    static constexpr Member Element(int index)
    {
        constexpr Member members[16] = {&Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30,
                                        &Matrix4x4::m01, &Matrix4x4::m11, &Matrix4x4::m21, &Matrix4x4::m31,
                                        &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
                                        &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};
        if (index < 0 || index > 15) {
            ThrowBadIndex();
        }
        return members[index];
    }
    [[noreturn]] static void ThrowBadIndex();
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
                                               Vector4(0.0f, 0.0f, 1.0f, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f)};

/// a * b: the transformation b followed by a.
Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
constexpr Vector4 operator*(const Matrix4x4& m, const Vector4& v)
{
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
            m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
            m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
}
bool operator==(const Matrix4x4& a, const Matrix4x4& b);
inline bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

}  // namespace Engine
