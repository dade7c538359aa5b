#pragma once
// KitBullet: the conversions between the kit's vectors and poses and Bullet's, and how the kit makes a
// Bullet object, shared by the kit's sources.
#include "StandIns/PhysicsKit/PxPhysics.h"

#include <btBulletDynamicsCommon.h>

namespace physx::KitBullet
{
inline btVector3 ToBullet(const PxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline btTransform ToBullet(const PxTransform& t)
{
    return btTransform(btQuaternion(t.q.x, t.q.y, t.q.z, t.q.w), ToBullet(t.p));
}

inline PxVec3 FromBullet(const btVector3& v)
{
    return PxVec3(v.x(), v.y(), v.z());
}

inline PxTransform FromBullet(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return PxTransform(FromBullet(t.getOrigin()), PxQuat(q.x(), q.y(), q.z(), q.w()));
}

// Bullet's objects are made after the foundation routed its allocations; its operator new goes there.
template <class T, class... Args> T* MakeBullet(Args&&... args)
{
    return new T(static_cast<Args&&>(args)...);
}
} // namespace physx::KitBullet
