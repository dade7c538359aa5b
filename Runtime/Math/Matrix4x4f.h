#pragma once
// A 4x4 float matrix, column-major (element (row r, column c) at index 4c + r), acting on column
// vectors (p' = M p). Columns 0 to 2 are the transformed axes, column 3 the translation.
// Plain value type; the Set... constructors overwrite all sixteen elements.
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class Matrix3x3f;

class Matrix4x4f
{
public:
    float m_Data[16];

    // Identity, so an unset matrix never carries garbage into a product.
    constexpr Matrix4x4f() : m_Data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    // Elements given column by column.
    constexpr Matrix4x4f(float m00, float m10, float m20, float m30, float m01, float m11, float m21, float m31, float m02,
                         float m12, float m22, float m32, float m03, float m13, float m23, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}
    {
    }

    static const Matrix4x4f Identity;  // constant-initialised, exists before any start-up code

    constexpr float& Get(int row, int column) { return m_Data[row + column * 4]; }
    constexpr float Get(int row, int column) const { return m_Data[row + column * 4]; }
    constexpr float& operator[](int index) { return m_Data[index]; }
    constexpr float operator[](int index) const { return m_Data[index]; }

    constexpr Vector3f GetAxis(int column) const
    {
        return Vector3f(m_Data[column * 4], m_Data[column * 4 + 1], m_Data[column * 4 + 2]);
    }
    constexpr Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    constexpr Vector4f GetColumn(int column) const
    {
        return Vector4f(m_Data[column * 4], m_Data[column * 4 + 1], m_Data[column * 4 + 2], m_Data[column * 4 + 3]);
    }
    constexpr void SetColumn(int column, const Vector4f& v)
    {
        m_Data[column * 4] = v.x;
        m_Data[column * 4 + 1] = v.y;
        m_Data[column * 4 + 2] = v.z;
        m_Data[column * 4 + 3] = v.w;
    }

    // Construction.
    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();
    Matrix4x4f& SetTranslate(const Vector3f& v);
    Matrix4x4f& SetScale(const Vector3f& v);
    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    // fovy in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& Copy(const Matrix4x4f& other);

    // In place.
    Matrix4x4f& AdjustDepthRange(float zNear, float zFar);
    Matrix4x4f& Scale(const Vector3f& v);      // columns 0-2 times v.x, v.y, v.z
    Matrix4x4f& Translate(const Vector3f& v);  // this * translation(v)
    Matrix4x4f& operator*=(const Matrix4x4f& b);  // this = this * b
    Matrix4x4f& Transpose();

    // Queries.
    float GetDeterminant() const;  // cofactor expansion in double precision
    Vector3f GetLossyScale() const;
    float GetAxisXLength() const;
    bool IsPerspective() const { return m_Data[3] != 0.0f || m_Data[7] != 0.0f || m_Data[11] != 0.0f || m_Data[15] != 1.0f; }

    constexpr Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    constexpr Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
};

inline constexpr Matrix4x4f Matrix4x4f::Identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
