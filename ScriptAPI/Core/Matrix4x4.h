#pragma once
// QuarnEngine.Matrix4x4: sixteen floats stored column by column (64 bytes, the engine's Matrix4x4f):
// element (row r, column c) is float r + 4c, and vectors transform as columns (M v). Element access,
// products and point transforms compute here; TRS, inversion, transposition and orthographic projection
// call natives. A singular matrix inverts to the zero matrix. Plain values, any thread.
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
struct Matrix4x4
{
    SCRIPT_STRUCT(Matrix4x4)
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;

    float get_Item(int32_t row, int32_t column) const;
    void set_Item(int32_t row, int32_t column, float value);
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    Vector4 GetColumn(int32_t index) const;
    void SetColumn(int32_t index, Vector4 column);
    void SetRow(int32_t index, Vector4 row);
    Vector3 MultiplyPoint(Vector3 point) const;
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    Vector3 MultiplyVector(Vector3 vector) const;
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s);
    Matrix4x4 get_inverse() const;
    Matrix4x4 get_transpose() const;
    bool Equals(Matrix4x4 other) const;
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    ScriptRuntime::Ref<System::String> ToString() const;

    static Matrix4x4 get_zero();
    static Matrix4x4 get_identity();
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    static Matrix4x4 Translate(Vector3 vector);
    static Matrix4x4 Inverse(Matrix4x4 m);
    static Matrix4x4 Transpose(Matrix4x4 m);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs);
    static Vector4 op_Multiply(Matrix4x4 lhs, Vector4 vector);

    friend Matrix4x4 operator*(Matrix4x4 lhs, Matrix4x4 rhs) { return op_Multiply(lhs, rhs); }
    friend Vector4 operator*(Matrix4x4 lhs, Vector4 vector) { return op_Multiply(lhs, vector); }

private:
    SCRIPT_HIDDEN float* Data() { return &m00; }
    SCRIPT_HIDDEN const float* Data() const { return &m00; }
};
} // namespace QuarnEngine
