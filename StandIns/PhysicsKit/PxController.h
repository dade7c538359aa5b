#pragma once
// What the kit's character controllers hand their host: the controller's user data and the hit
// records of its moves, reported through the host's hit report. The stand-in has no controllers
// that move (the engine makes none); these types let the host's report exist and be driven by tests.
#include "StandIns/PhysicsKit/PxPhysics.h"

namespace physx
{
struct PxExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

class PxController
{
public:
    virtual ~PxController() = default;
    void* getUserData() const { return m_UserData; }
    void setUserData(void* userData) { m_UserData = userData; }

private:
    void* m_UserData = nullptr;
};

struct PxControllerHit
{
    PxController* controller = nullptr;
    PxExtendedVec3 worldPos;
    PxVec3 worldNormal;
    PxVec3 dir;
    PxReal length = 0.0f;
};

struct PxControllerShapeHit : PxControllerHit
{
    PxShape* shape = nullptr;
    PxRigidActor* actor = nullptr;
    PxU32 triangleIndex = 0;
};

struct PxControllersHit : PxControllerHit
{
    PxController* other = nullptr;
};

struct PxControllerObstacleHit : PxControllerHit
{
    const void* userData = nullptr;
};

// The host's receiver of a moving controller's hits, called during the move.
class PxUserControllerHitReport
{
public:
    virtual void onShapeHit(const PxControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const PxControllersHit& hit) = 0;
    virtual void onObstacleHit(const PxControllerObstacleHit& hit) = 0;

protected:
    virtual ~PxUserControllerHitReport() = default;
};
} // namespace physx
