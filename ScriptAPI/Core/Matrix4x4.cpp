/*
 * Implements a 4x4 matrix value that is read and written through one flat run of sixteen floats.
 * The two-index accessors and SetColumn and SetRow reduce to the flat indexer, which holds the
 * range check, while GetColumn and the matrix product address the floats directly. The heavier
 * constructions pass pointers to the script values straight to natives, which write into a local
 * result. Static operations take their matrices by value, so the caller's operands stay unchanged;
 * only the setters alter a matrix in place.
 */
#include "ScriptAPI/Core/Matrix4x4.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/ValueTypeText.h"

namespace QuarnEngine
{
namespace Matrix4x4Natives
{
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Matrix4x4__TRS_Injected>
    s_TRS("QuarnEngine.Matrix4x4::TRS_Injected(QuarnEngine.Vector3&,QuarnEngine.Quaternion&,QuarnEngine.Vector3&,"
          "QuarnEngine.Matrix4x4&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Matrix4x4__Inverse_Injected>
    s_Inverse("QuarnEngine.Matrix4x4::Inverse_Injected(QuarnEngine.Matrix4x4&,QuarnEngine.Matrix4x4&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Matrix4x4__Transpose_Injected>
    s_Transpose("QuarnEngine.Matrix4x4::Transpose_Injected(QuarnEngine.Matrix4x4&,QuarnEngine.Matrix4x4&)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Matrix4x4__Ortho_Injected>
    s_Ortho("QuarnEngine.Matrix4x4::Ortho_Injected(System.Single,System.Single,System.Single,System.Single,System."
            "Single,System.Single,QuarnEngine.Matrix4x4&)");

// These helpers reinterpret a script value's address as the engine's type without copying. They
// hold only while both types keep the same field order and size, and the pointer lives no longer
// than the value it came from.
const Matrix4x4f* In(const Matrix4x4& m)
{
    return reinterpret_cast<const Matrix4x4f*>(&m);
}
Matrix4x4f* Out(Matrix4x4& m)
{
    return reinterpret_cast<Matrix4x4f*>(&m);
}
const Vector3f* In(const Vector3& v)
{
    return reinterpret_cast<const Vector3f*>(&v);
}
const Quaternionf* In(const Quaternion& q)
{
    return reinterpret_cast<const Quaternionf*>(&q);
}
} // namespace Matrix4x4Natives

// No check of row and column apart: (4, 0) reaches index 4, which is (0, 1).
float Matrix4x4::get_Item(int32_t row, int32_t column) const
{
    return get_Item(row + column * 4);
}
void Matrix4x4::set_Item(int32_t row, int32_t column, float value)
{
    set_Item(row + column * 4, value);
}

float Matrix4x4::get_Item(int32_t index) const
{
    // The unsigned cast folds two tests into one: -1 becomes 4294967295 and fails along with 16
    // and above.
    if (static_cast<uint32_t>(index) >= 16u)
        ScriptRuntime::ThrowIndexOutOfRange();
    // Index 6 is row 2 of column 1, m21, since 2 + 1 * 4 = 6. This relies on the fields being
    // declared column by column with m00 first.
    return Data()[index];
}

void Matrix4x4::set_Item(int32_t index, float value)
{
    if (static_cast<uint32_t>(index) >= 16u)
        ScriptRuntime::ThrowIndexOutOfRange();
    Data()[index] = value;
}

Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    // Needs a check of its own because the reads below go through a raw pointer, not the indexer.
    if (static_cast<uint32_t>(index) >= 4u)
        ScriptRuntime::ThrowIndexOutOfRange();
    const float* column = Data() + index * 4;
    return Vector4{column[0], column[1], column[2], column[3]};
}

// Through the indexer, so a bad index raises from the first write.
void Matrix4x4::SetColumn(int32_t index, Vector4 column)
{
    set_Item(index * 4 + 0, column.x);
    set_Item(index * 4 + 1, column.y);
    set_Item(index * 4 + 2, column.z);
    set_Item(index * 4 + 3, column.w);
}

// Through the indexer: a row index from 4 to 15 writes into other rows until an index passes 15.
void Matrix4x4::SetRow(int32_t index, Vector4 row)
{
    // Index 1 writes floats 1, 5, 9 and 13. Index 5 writes 5, 9 and 13 before 17 raises, so those
    // three elements stay changed.
    set_Item(index, row.x);
    set_Item(index + 4, row.y);
    set_Item(index + 8, row.z);
    set_Item(index + 12, row.w);
}

// The full projective transform: one reciprocal of w, no test for w == 0.
Vector3 Matrix4x4::MultiplyPoint(Vector3 point) const
{
    const float x = (m00 * point.x + m01 * point.y + m02 * point.z) + m03;
    const float y = (m10 * point.x + m11 * point.y + m12 * point.z) + m13;
    const float z = (m20 * point.x + m21 * point.y + m22 * point.z) + m23;
    // For a bottom row of 0, 0, 0, 1 this is 1 and the result equals MultiplyPoint3x4. A
    // perspective matrix puts depth in here, and the scaling by k then shrinks distant points.
    const float w = (m30 * point.x + m31 * point.y + m32 * point.z) + m33;
    const float k = 1.0f / w;
    return Vector3{x * k, y * k, z * k};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 point) const
{
    // Leaves the bottom row out, so it matches MultiplyPoint only when that row is 0, 0, 0, 1; in
    // exchange it saves the division.
    return Vector3{(m00 * point.x + m01 * point.y + m02 * point.z) + m03,
                   (m10 * point.x + m11 * point.y + m12 * point.z) + m13,
                   (m20 * point.x + m21 * point.y + m22 * point.z) + m23};
}

Vector3 Matrix4x4::MultiplyVector(Vector3 vector) const
{
    // Leaves the fourth column out, so directions turn and scale but do not move: under
    // Translate(1, 2, 3) a vector comes back unchanged, while the point (0, 0, 0) becomes (1, 2,
    // 3).
    return Vector3{m00 * vector.x + m01 * vector.y + m02 * vector.z, m10 * vector.x + m11 * vector.y + m12 * vector.z,
                   m20 * vector.x + m21 * vector.y + m22 * vector.z};
}

// Replaces all sixteen elements; nothing of the former matrix is kept.
void Matrix4x4::SetTRS(Vector3 pos, Quaternion q, Vector3 s)
{
    *this = TRS(pos, q, s);
}
Matrix4x4 Matrix4x4::get_inverse() const
{
    return Inverse(*this);
}
Matrix4x4 Matrix4x4::get_transpose() const
{
    return Transpose(*this);
}

// Column by column, exact (a NaN element is never equal); stops at the first unequal column.
bool Matrix4x4::Equals(Matrix4x4 other) const
{
    for (int32_t column = 0; column < 4; ++column)
        if (!GetColumn(column).Equals(other.GetColumn(column)))
            return false;
    return true;
}

bool Matrix4x4::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    System::Object* object = other.GetObject();
    // The class must match exactly before unboxing, because the cast below reads the box's
    // contents as a matrix without a check of its own. Null and boxes of other types are unequal,
    // not an error.
    if (object == nullptr || object->GetClass() != ScriptRuntime::ClassOf<Matrix4x4>())
        return false;
    return Equals(*static_cast<const Matrix4x4*>(ScriptRuntime::UnboxAddress(object)));
}

int32_t Matrix4x4::GetHashCode() const
{
    const int32_t h0 = GetColumn(0).GetHashCode();
    const int32_t h1 = GetColumn(1).GetHashCode();
    const int32_t h2 = GetColumn(2).GetHashCode();
    const int32_t h3 = GetColumn(3).GetHashCode();
    // The different shifts make a column's position count, so swapping two columns usually changes
    // the hash. Column hashes 1, 1, 8, 8 give 1 ^ 4 ^ 2 ^ 4 = 3. The right shifts act on signed
    // values and so keep the sign.
    return h0 ^ static_cast<int32_t>(static_cast<uint32_t>(h1) << 2) ^ (h2 >> 2) ^ (h3 >> 1);
}

Matrix4x4 Matrix4x4::get_zero()
{
    return Matrix4x4{};
}

Matrix4x4 Matrix4x4::get_identity()
{
    // The braces zero the elements first; the next line sets only the diagonal.
    Matrix4x4 m{};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::TRS(Vector3 pos, Quaternion q, Vector3 s)
{
    // Declared without a value because the native fills it through the last pointer; the same
    // holds for the other native calls below.
    Matrix4x4 result;
    Matrix4x4Natives::s_TRS.Get()(Matrix4x4Natives::In(pos), Matrix4x4Natives::In(q), Matrix4x4Natives::In(s),
                                  Matrix4x4Natives::Out(result));
    return result;
}

Matrix4x4 Matrix4x4::Translate(Vector3 vector)
{
    Matrix4x4 m = get_identity();
    // The fourth column, floats 12 to 14, holds the translation. m33 stays 1 from the identity, so
    // MultiplyPoint divides by 1.
    m.m03 = vector.x;
    m.m13 = vector.y;
    m.m23 = vector.z;
    return m;
}

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    Matrix4x4 result;
    Matrix4x4Natives::s_Inverse.Get()(Matrix4x4Natives::In(m), Matrix4x4Natives::Out(result));
    return result;
}

Matrix4x4 Matrix4x4::Transpose(Matrix4x4 m)
{
    Matrix4x4 result;
    Matrix4x4Natives::s_Transpose.Get()(Matrix4x4Natives::In(m), Matrix4x4Natives::Out(result));
    return result;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 result;
    Matrix4x4Natives::s_Ortho.Get()(left, right, bottom, top, zNear, zFar, Matrix4x4Natives::Out(result));
    return result;
}

// Element (r, c) sums lhs(r, k) rhs(k, c) left to right: applying the product applies rhs first.
Matrix4x4 Matrix4x4::op_Multiply(Matrix4x4 lhs, Matrix4x4 rhs)
{
    // A separate result is needed because each element reads a whole row and column of the
    // operands; writing into one of them would spoil later sums.
    Matrix4x4 result;
    // Row 1, column 2 goes to float 9 and pairs lhs floats 1, 5, 9, 13 with rhs floats 8 to 11.
    // With lhs moving x by 1 and rhs scaling by 2, x = 3 becomes 2 * 3 + 1 = 7.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            result.Data()[row + column * 4] =
                lhs.Data()[row] * rhs.Data()[column * 4] + lhs.Data()[row + 4] * rhs.Data()[column * 4 + 1] +
                lhs.Data()[row + 8] * rhs.Data()[column * 4 + 2] + lhs.Data()[row + 12] * rhs.Data()[column * 4 + 3];
    return result;
}

Vector4 Matrix4x4::op_Multiply(Matrix4x4 lhs, Vector4 vector)
{
    // No division by w here: the caller gets the raw fourth component. An input w of 1 includes
    // the translation and 0 leaves it out.
    return Vector4{lhs.m00 * vector.x + lhs.m01 * vector.y + lhs.m02 * vector.z + lhs.m03 * vector.w,
                   lhs.m10 * vector.x + lhs.m11 * vector.y + lhs.m12 * vector.z + lhs.m13 * vector.w,
                   lhs.m20 * vector.x + lhs.m21 * vector.y + lhs.m22 * vector.z + lhs.m23 * vector.w,
                   lhs.m30 * vector.x + lhs.m31 * vector.y + lhs.m32 * vector.z + lhs.m33 * vector.w};
}

// Row by row, a tab between elements and a line end after each row.
ScriptRuntime::Ref<System::String> Matrix4x4::ToString() const
{
    // The arguments run along rows although storage runs along columns, so placeholder 1 is m01,
    // float 4 of the matrix. F5 prints five decimals, 1 as 1.00000.
    return FormatValueText(SCRIPT_STR("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n"
                                      "{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                      "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n"
                                      "{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n"),
                           m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}
} // namespace QuarnEngine
