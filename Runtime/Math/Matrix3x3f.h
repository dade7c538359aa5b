#pragma once
// A 3x3 float matrix, column-major (element (row r, column c) at index 3c + r), acting on column
// vectors. The columns of a rotation matrix are the rotated X, Y and Z axes. Plain value type.
#include "Runtime/Math/Vector3f.h"

class Matrix4x4f;

class Matrix3x3f
{
public:
    float m_Data[9];

    // Identity, so an unset matrix never carries garbage into a product.
    constexpr Matrix3x3f() : m_Data{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    constexpr Matrix3x3f(float m00, float m10, float m20, float m01, float m11, float m21, float m02, float m12, float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }

    constexpr float& Get(int row, int column) { return m_Data[row + column * 3]; }
    constexpr float Get(int row, int column) const { return m_Data[row + column * 3]; }
    constexpr float& operator[](int index) { return m_Data[index]; }
    constexpr float operator[](int index) const { return m_Data[index]; }

    constexpr Vector3f GetColumn(int column) const
    {
        return Vector3f(m_Data[column * 3], m_Data[column * 3 + 1], m_Data[column * 3 + 2]);
    }
    constexpr void SetColumn(int column, const Vector3f& v)
    {
        m_Data[column * 3] = v.x;
        m_Data[column * 3 + 1] = v.y;
        m_Data[column * 3 + 2] = v.z;
    }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    // The upper-left 3x3 of a 4x4 matrix.
    Matrix3x3f& FromMatrix4x4(const Matrix4x4f& m);
    // Columns multiplied by v.x, v.y, v.z (this times a scale on the right).
    Matrix3x3f& Scale(const Vector3f& v);
    Matrix3x3f& Transpose();
    Matrix3x3f& operator*=(const Matrix3x3f& b);  // this = this * b

    float GetDeterminant() const;
    // Through the full 4x4 inverse; a singular matrix becomes all zeros and the result is false.
    bool Invert();
    bool InvertTranspose();

    constexpr Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
};
