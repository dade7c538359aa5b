// The natives of the script value types QuarnEngine.Quaternion and QuarnEngine.Matrix4x4: pure
// functions over their data, passed by pointer. Any thread.
#include "Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <algorithm>

namespace QuaternionBindings
{
void FromToRotation_Injected(const Vector3f* fromDirection, const Vector3f* toDirection, Quaternionf* result)
{
    *result = FromToRotation(*fromDirection, *toDirection);
}

// Rotations are unit quaternions, whose inverse is the conjugate.
void Inverse_Injected(const Quaternionf* rotation, Quaternionf* result)
{
    *result = Conjugate(*rotation);
}

// t is clamped to 0..1 (the unclamped form is another method).
void Slerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* result)
{
    *result = Slerp(*a, *b, std::clamp(t, 0.0f, 1.0f));
}

// Identity when forward is (nearly) zero or parallel to upwards: there is no rotation to give.
void LookRotation_Injected(const Vector3f* forward, const Vector3f* upwards, Quaternionf* result)
{
    Quaternionf rotation = Quaternionf::Identity();
    LookRotationToQuaternion(*forward, *upwards, &rotation);
    *result = rotation;
}
} // namespace QuaternionBindings

namespace Matrix4x4Bindings
{
// A singular matrix has no inverse: the result is the zero matrix.
void Inverse_Injected(const Matrix4x4f* matrix, Matrix4x4f* result)
{
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(*matrix, &inverse))
        inverse.SetZero();
    *result = inverse;
}

void Transpose_Injected(const Matrix4x4f* matrix, Matrix4x4f* result)
{
    Matrix4x4f transposed = *matrix;
    *result = transposed.Transpose();
}

void TRS_Injected(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale, Matrix4x4f* result)
{
    Matrix4x4f matrix;
    *result = matrix.SetTRS(*position, *rotation, *scale);
}

void Ortho_Injected(float left, float right, float bottom, float top, float zNear, float zFar, Matrix4x4f* result)
{
    Matrix4x4f matrix;
    *result = matrix.SetOrtho(left, right, bottom, top, zNear, zFar);
}
} // namespace Matrix4x4Bindings
