/*
 * Implements the larger operations of the column-major 3x3 matrix, borrowing the 4x4 code for the
 * inverse. The editing methods return *this for chaining, except the two inversions, which return
 * whether an inverse exists.
 */
#include "Runtime/Math/Matrix3x3f.h"

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixInverse.h"

#include <utility>

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = Matrix3x3f();
    return *this;
}

Matrix3x3f& Matrix3x3f::SetZero()
{
    for (float& element : m_Data)
        element = 0.0f;
    return *this;
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        SetColumn(c, m.GetAxis(c));
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& v)
{
    for (int r = 0; r < 3; ++r)
    {
        m_Data[r] *= v.x;
        m_Data[3 + r] *= v.y;
        m_Data[6 + r] *= v.z;
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    // Collected separately because later products still read the old elements, and b may be this
    // same matrix.
    Matrix3x3f result;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            result.Get(r, c) = Get(r, 0) * b.Get(0, c) + Get(r, 1) * b.Get(1, c) + Get(r, 2) * b.Get(2, c);
    *this = result;
    return *this;
}

float Matrix3x3f::GetDeterminant() const
{
    // The triple product of the columns is the signed volume they span: a diagonal of 2, 3, 4
    // gives 24.
    return Dot(GetColumn(0), Cross(GetColumn(1), GetColumn(2)));
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f wide;
    wide.FromMatrix3x3(*this);
    // wide can be input and output at once because the inversion works on its own copy of the
    // rows.
    const bool invertible = InvertMatrix4x4Full(wide, &wide);
    FromMatrix4x4(wide);  // all zeros when singular
    return invertible;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool invertible = Invert();
    Transpose();
    return invertible;
}
