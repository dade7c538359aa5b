#pragma once
// The engine's vectors, rotations and poses as the kit spells them, and back.
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/QuaternionRotation.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "StandIns/PhysicsKit/PxFoundation.h"

inline physx::PxVec3 ToKit(const Vector3f& v)
{
    return physx::PxVec3(v.x, v.y, v.z);
}

inline physx::PxQuat ToKit(const Quaternionf& q)
{
    return physx::PxQuat(q.x, q.y, q.z, q.w);
}

inline physx::PxTransform ToKit(const Vector3f& position, const Quaternionf& rotation)
{
    return physx::PxTransform(ToKit(position), ToKit(rotation));
}

// The rotation and translation of a matrix without scale.
inline physx::PxTransform ToKit(const Matrix4x4f& matrix)
{
    return physx::PxTransform(ToKit(matrix.GetPosition()), ToKit(Matrix4x4ToQuaternion(matrix)));
}

inline Vector3f FromKit(const physx::PxVec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline Quaternionf FromKit(const physx::PxQuat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
