/*
 * Builds transform and projection matrices and edits them in place. SetTR and SetTRInverse turn
 * the quaternion into a 3x3 matrix, which FromMatrix3x3 hands to SetBasis; the translation follows
 * in elements 12 to 14. Scale, Translate and operator*= multiply on the right, so the new factor
 * acts on a point before the transform already held, and the order of chained calls matters.
 */
#include "Runtime/Math/Matrix4x4f.h"

#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/QuaternionRotation.h"

#include <cmath>
#include <cstring>
#include <utility>

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = Identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetZero()
{
    for (float& element : m_Data)
        element = 0.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v)
{
    SetIdentity();
    m_Data[12] = v.x;
    m_Data[13] = v.y;
    m_Data[14] = v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& v)
{
    SetIdentity();
    m_Data[0] = v.x;
    m_Data[5] = v.y;
    m_Data[10] = v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetColumn(0, Vector4f(x.x, x.y, x.z, 0.0f));
    SetColumn(1, Vector4f(y.x, y.y, y.z, 0.0f));
    SetColumn(2, Vector4f(z.x, z.y, z.z, 0.0f));
    SetColumn(3, Vector4f(0.0f, 0.0f, 0.0f, 1.0f));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // The vectors become rows instead of columns. For orthonormal axes this is the inverse of the
    // rotation SetBasis would build.
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y,
                                                       const Vector3f& z)
{
    // SetBasis resets column 3, so the position has to be written after it.
    SetBasis(x, y, z);
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    SetBasis(m.GetColumn(0), m.GetColumn(1), m.GetColumn(2));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    FromMatrix3x3(QuaternionToMatrix3x3(q));
    m_Data[12] = pos.x;
    m_Data[13] = pos.y;
    m_Data[14] = pos.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    // SetTR then Scale in one pass: the same products, each column written whole (a column written in
    // parts and then read whole, as a copy of the matrix reads it, waits for its parts to reach the cache).
    const Matrix3x3f r = QuaternionToMatrix3x3(q);
    for (int c = 0; c < 3; ++c)
    {
        const float k = s[c];
        // The last element is 0 * k rather than plain 0 to match what Scale computes, including -0
        // for a negative scale.
        const float column[4] = {r.m_Data[c * 3] * k, r.m_Data[c * 3 + 1] * k, r.m_Data[c * 3 + 2] * k, 0.0f * k};
        std::memcpy(&m_Data[c * 4], column, sizeof(column));
    }
    const float translation[4] = {pos.x, pos.y, pos.z, 1.0f};
    std::memcpy(&m_Data[12], translation, sizeof(translation));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    // The conjugate is the inverse rotation only for a unit q. Translating on the right by -pos
    // means a point is first moved back by pos and then rotated back, undoing SetTR in reverse
    // order.
    FromMatrix3x3(QuaternionToMatrix3x3(Conjugate(q)));
    return Translate(-pos);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    // Half the angle, converted from degrees to radians: a fovy of 90 gives a quarter of pi and a
    // cotangent of 1.
    const float cotangent = 1.0f / std::tan(fovy * 0.5f / 360.0f * kTwoPI);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Comes after SetPerspectiveCotan, which clears the matrix and puts the same cotangent on both
    // axes. With cotangent 1 and aspect 2, x is scaled by 0.5.
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    // Negative when zFar is beyond zNear; the two must differ. For 1 and 3, elements 10 and 14
    // become -2 and -3, so z = -1 maps to depth -1 and z = -3 to depth 1 after the divide by w.
    const float deltaZ = zNear - zFar;
    SetZero();
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zFar + zNear) / deltaZ;
    // Makes w equal to -z, so the view looks down negative z; it also makes IsPerspective true.
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / deltaZ;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero();
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    // The offsets centre the box on zero: left 0 and right 4 give scale 0.5 and offset -1, so x
    // runs from -1 to 1.
    m_Data[12] = -(right + left) / (right - left);
    m_Data[13] = -(top + bottom) / (top - bottom);
    m_Data[14] = -(zFar + zNear) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Copy(const Matrix4x4f& other)
{
    *this = other;
    return *this;
}

Matrix4x4f& Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    // Only the two depth elements are replaced, with the formulas of SetPerspectiveCotan or
    // SetOrtho, so field of view, aspect and offsets survive.
    if (IsPerspective())
    {
        m_Data[10] = -(zNear + zFar) / (zFar - zNear);
        m_Data[14] = -2.0f * zNear * zFar / (zFar - zNear);
    }
    else
    {
        m_Data[10] = -2.0f / (zFar - zNear);
        m_Data[14] = -(zNear + zFar) / (zFar - zNear);
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& v)
{
    // All four rows are scaled, so the result is also right for a matrix whose last row is not 0,
    // 0, 0, 1.
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= v.x;
        m_Data[4 + r] *= v.y;
        m_Data[8 + r] *= v.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v)
{
    // v is measured along this matrix's own axes. Only column 3 is written and only columns 0 to 2
    // enter the products, so no temporary is needed.
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * v.x + m_Data[4 + r] * v.y + m_Data[8 + r] * v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // The output is also the left input, so this depends on MultiplyMatrices4x4 accepting that
    // overlap.
    MultiplyMatrices4x4(*this, b, this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    // Starting c at r + 1 visits each pair once; a full loop would swap every pair back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    // Expansion along the first row through 2x2 minors of rows 2-3, in double so that large
    // and small elements do not cancel away.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);

    // Six minors are enough for all four cofactors below, which each reuse three of them.
    const double s0 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    const double s1 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    const double s2 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    const double s3 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    const double s4 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    const double s5 = m[2][0] * m[3][1] - m[2][1] * m[3][0];

    const double c0 = m[1][1] * s0 - m[1][2] * s1 + m[1][3] * s2;
    const double c1 = m[1][0] * s0 - m[1][2] * s3 + m[1][3] * s4;
    const double c2 = m[1][0] * s1 - m[1][1] * s3 + m[1][3] * s5;
    const double c3 = m[1][0] * s2 - m[1][1] * s4 + m[1][2] * s5;

    return static_cast<float>(m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3);
}

// Takes the lengths of the axis columns, which rotation leaves unchanged. The sign cannot be
// traced to its original axis: a scale of (1, -2, 3) comes back as (-1, 2, 3).
Vector3f Matrix4x4f::GetLossyScale() const
{
    const Vector3f x = GetAxis(0), y = GetAxis(1), z = GetAxis(2);
    Vector3f scale(Magnitude(x), Magnitude(y), Magnitude(z));
    // A mirrored basis has a negative determinant; report it on x so the sign survives.
    if (Dot(x, Cross(y, z)) < 0.0f)
        scale.x = -scale.x;
    return scale;
}

// Never negative, unlike the x of GetLossyScale, which carries the mirror sign.
float Matrix4x4f::GetAxisXLength() const { return Magnitude(GetAxis(0)); }
