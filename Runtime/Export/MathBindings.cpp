// The natives of the script value types QuarnEngine.Vector3, QuarnEngine.Quaternion and
// QuarnEngine.Matrix4x4: functions over their data, passed by pointer. None raises; degenerate input
// gives the identity or zero. Any thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/VectorRotation.h"

#include <algorithm>
#include <cmath>

namespace Vector3Bindings
{
// t is clamped to 0..1; a NaN t passes the clamp and gives NaN.
void Slerp_Injected(const Vector3f* a, const Vector3f* b, float t, Vector3f* result)
{
    *result = SlerpVector(*a, *b, Clamp(t, 0.0f, 1.0f));
}

void OrthoNormalize2(Vector3f* normal, Vector3f* tangent)
{
    OrthoNormalize(normal, tangent);
}
} // namespace Vector3Bindings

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

// Falls back when no up-aligned basis exists: a forward along up turns +z onto forward by the shortest
// arc; a zero forward logs (a plain message, not an error) and gives the identity.
void LookRotation_Injected(const Vector3f* forward, const Vector3f* upwards, Quaternionf* result)
{
    Quaternionf rotation = Quaternionf::Identity();
    if (!LookRotationToQuaternion(*forward, *upwards, &rotation))
    {
        const float length = Magnitude(*forward);
        if (length > 0.00001f)
            rotation = FromToRotation(Vector3f::AxisZ, *forward / length);
        else
            LogString("Look rotation viewing vector is zero");
    }
    *result = rotation;
}

// Rotation order ZXY: z acts first, then x, then y (q = qY qX qZ).
void Internal_FromEulerRad_Injected(const Vector3f* euler, Quaternionf* result)
{
    *result = EulerToQuaternion(*euler, EulerOrder::ZXY);
}

// The quaternion is normalized first; one too short to carry a rotation reads as the identity.
void Internal_ToEulerRad_Injected(const Quaternionf* rotation, Vector3f* result)
{
    Quaternionf q = *rotation;
    const float length = std::sqrt(Dot(q, q));
    if (length < 0.00001f)
        q = Quaternionf::Identity();
    else
        q = q / length;
    *result = QuaternionToEuler(q, EulerOrder::ZXY);
}

// angle in degrees; an axis shorter than 1e-6 gives the identity. The axis is normalized through the
// sine factor, so no second pass over the result is needed.
void AngleAxis_Injected(float angle, const Vector3f* axis, Quaternionf* result)
{
    const float length = Magnitude(*axis);
    if (!(length > 0.000001f))
    {
        *result = Quaternionf::Identity();
        return;
    }
    const float halfAngle = angle / 360.0f * 2.0f * 3.1415927f * 0.5f;
    const float k = std::sin(halfAngle) / length;
    *result = Quaternionf(axis->x * k, axis->y * k, axis->z * k, std::cos(halfAngle));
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
