#pragma once
// Keeps a fast 3D body from passing through thin colliders between two physics steps: each step its
// collider (a sphere or capsule; anything else as a ray) is swept along the displacement, and every hit
// goes, nearest first, to one hit handler: stop (the body ends at the hit), deflect (a little short of
// it, the rest of the step swept again, at most maxDeflections times) or go on. Physics-driven (the
// fixed step sweeps the body's velocity) or code-driven (Move, and MoveTo, which reports every hit and
// reaches its target). While it sweeps the object sits on "Ignore Raycast". Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace Ostrevan
{
// What the hit handler is told of one hit.
class RaycastCollisionHit final : public System::Object
{
    SCRIPT_CLASS(RaycastCollisionHit, System::Object)

public:
    ScriptRuntime::Ref<QuarnEngine::Collider> collider;
    QuarnEngine::Vector3 point{};
    QuarnEngine::Vector3 normal{};
    // Where the swept body is when it touches the collider.
    QuarnEngine::Vector3 position{};
    // The physics time of the touch within the step.
    float time = 0.0f;
};

// A component on the swept object that answers its hits (RaycastCollisionDetection.kStop,
// kDeflect, or anything else to go on).
class IRaycastCollisionHandler
{
    SCRIPT_INTERFACE(IRaycastCollisionHandler)

public:
    virtual int32_t OnRaycastCollision(ScriptRuntime::Ref<RaycastCollisionHit> hit) = 0;
};

class SCRIPT_ATTR(RequireComponent(typeof(QuarnEngine::Rigidbody))) RaycastCollisionDetection final
    : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RaycastCollisionDetection, QuarnEngine::MonoBehaviour)

public:
    using VelocityProvider = System::Func<QuarnEngine::Vector3()>;
    using HitHandler = System::Func<int32_t(ScriptRuntime::Ref<RaycastCollisionHit>)>;

    // The handler's answers the sweep acts on.
    static constexpr int32_t kStop = 2;
    static constexpr int32_t kDeflect = 4;

    // The layers swept; 0 detects nothing and the body moves freely.
    int32_t layerMask = -1;
    // How often one step may go on after a deflection.
    int32_t maxDeflections = 1;
    // In a physics-driven step a deflection writes the swept end position back to the body...
    bool writeBackOnDeflection = true;
    // ... and then holds the body still for one step (its velocity comes back at the next fixed step).
    bool haltOnWriteBack = true;
    // The fraction of the way to the hit a deflected body stays short of it.
    float deflectionBackOff = 0.01f;
    // Added to the radius of sphere and capsule sweeps.
    float extraRadius = 0.0f;

    // Game code sets it to make the body dynamic and still at the next fixed step.
    bool stopBodyRequested = false;

    void SetHitHandler(ScriptRuntime::Ref<IRaycastCollisionHandler> handler);
    void SetHitHandler(ScriptRuntime::Ref<HitHandler> handler);
    // The velocity provider's answer times dt.
    QuarnEngine::Vector3 GetDisplacement(float dt);
    // The body's velocity (the fixed step's provider).
    QuarnEngine::Vector3 GetRigidbodyVelocity();
    // Sweeps the provider's displacement over dt and moves the body itself.
    void Move(ScriptRuntime::Ref<VelocityProvider> provider, float dt);
    // Sweeps towards the target reporting every hit, and moves the body all the way.
    void MoveTo(QuarnEngine::Vector3 target, float dt);
    // The end of the next sweep is written to the body.
    void RequestWriteBack() { positionWrittenBack = true; }

    void Awake();
    void FixedUpdate();

private:
    // The collider's class and the one hit handler; false while no handler is found.
    bool Resolve();
    void Sweep(bool apply, bool reportOnly, QuarnEngine::Vector3 start, QuarnEngine::Vector3 displacement,
               float time, float dt);
    void ProcessHits(bool apply, int32_t deflectionsLeft, bool reportOnly, QuarnEngine::Vector3 start,
                     QuarnEngine::Vector3 displacement, float time, float dt);
    void MoveBy(bool apply, QuarnEngine::Vector3 motion);
    // Every hit of the body's shape swept from start along the displacement, nearest first.
    SCRIPT_HIDDEN std::vector<QuarnEngine::RaycastHit> Cast(QuarnEngine::Vector3 start, QuarnEngine::Vector3 displacement);
    void EnterLayer(int32_t layer);

    ScriptRuntime::Ref<QuarnEngine::Rigidbody> body;
    ScriptRuntime::Ref<QuarnEngine::SphereCollider> sphereCollider;
    ScriptRuntime::Ref<QuarnEngine::CapsuleCollider> capsuleCollider;
    bool bodyIsKinematic = false;
    bool collidersResolved = false;
    bool handlerResolved = false;
    int32_t ignoreLayer = -1;
    int32_t savedLayer = 0;
    ScriptRuntime::Ref<VelocityProvider> velocityProvider;
    ScriptRuntime::Ref<HitHandler> hitHandler;
    bool positionWrittenBack = false;
    bool velocityZeroed = false;
    QuarnEngine::Vector3 savedVelocity{};
    QuarnEngine::Vector3 sweepPosition{};
    QuarnEngine::Vector3 sweepStart{};
    QuarnEngine::Vector3 sweepEnd{};
    int32_t lastResponse = 0;
};
} // namespace Ostrevan
