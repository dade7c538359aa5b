#include "Modules/Physics/PhysicsModule.h"

#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/Generated/PhysicsScriptingClasses.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/ScriptingCollision.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <algorithm>
#include <cstring>

namespace PhysicsModuleCpp
{
bool s_Loaded = false;
PhysicsModule* s_Module = nullptr;

constexpr int32_t kReusedContactsCapacity = 64;
constexpr Vector3f kDefaultGravity{0.0f, -9.81f, 0.0f};

int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The shared array when it holds the points, else one of exactly their count in its place (the first
// one of at least the start capacity); a new array of the count without reuse.
ScriptingArrayPtr ContactArray(ScriptingClassPtr element, int32_t count, bool reuse)
{
    constexpr int32_t kElementSize = static_cast<int32_t>(sizeof(ScriptingContactPoint));
    if (!reuse)
        return ScriptingArrayNew(element, kElementSize, count);
    ScriptingGCHandle& handle = GetPhysicsStatics().m_ReusedContacts;
    ScriptingArrayPtr shared = reinterpret_cast<ScriptingArrayPtr>(handle.Resolve());
    if (shared != nullptr && ScriptingArrayLength(shared) >= count)
        return shared;
    const int32_t length = shared == nullptr ? std::max(kReusedContactsCapacity, count) : count;
    handle.Release();
    shared = ScriptingArrayNew(element, kElementSize, length);
    handle.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(shared));
    return shared;
}
} // namespace PhysicsModuleCpp

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : PhysicsModuleCpp::kDefaultGravity;
}

physx::PxBase* PhysicsModule::CreateCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions,
                                                  const Matrix3x3f& matrix, int32_t transformFlags)
{
    return CreateKitMeshWithOptions(mesh, convex, cookingOptions, matrix, transformFlags);
}

Vector3f PhysicsModule::GetRigidbodyVelocity(const Quarn::Component& rigidbody)
{
    const Rigidbody* body = DynamicObjectCast<Rigidbody>(&rigidbody);
    return body != nullptr ? body->GetVelocity() : Vector3f(0, 0, 0);
}

void PhysicsModule::ReleaseTriangleMesh(physx::PxBase* mesh)
{
    ReleaseKitMesh(mesh);
}

void PhysicsModule::ReleaseConvexMesh(physx::PxBase* mesh)
{
    ReleaseKitMesh(mesh);
}

ScriptingObjectPtr PhysicsModule::CreateScriptCollision(const ContactReport& report)
{
    using namespace PhysicsModuleCpp;
    const PhysicsScriptingClasses* classes = GetPhysicsScriptingClasses();
    if (classes == nullptr || classes->collision == nullptr || classes->contactPoint == nullptr)
        return nullptr;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool reuse = manager != nullptr && manager->GetReuseCollisionCallbacks();
    const bool secondTold = report.m_Side != 0;
    const int32_t count = static_cast<int32_t>(report.m_PointCount);

    ScriptingGCHandle& reused = GetPhysicsStatics().m_ReusedCollision;
    ScriptingObjectPtr collision = reuse ? reused.Resolve() : nullptr;
    if (collision == nullptr)
    {
        collision = ScriptingObjectNew(classes->collision);
        if (collision == nullptr)
            return nullptr;
        if (reuse)
            reused.AcquireStrong(collision);
    }
    ScriptingArrayPtr contacts = ContactArray(classes->contactPoint, count, reuse);
    if (contacts == nullptr)
        return nullptr;
    auto* points =
        static_cast<ScriptingContactPoint*>(ScriptingArrayGetElementAddress(contacts, sizeof(ScriptingContactPoint), 0));
    for (int32_t i = 0; i < count && report.m_Points != nullptr; ++i)
    {
        const ContactReportPoint& source = report.m_Points[i];
        ScriptingContactPoint& point = points[i];
        point.point = source.m_Point;
        point.normal = secondTold ? -source.m_Normal : source.m_Normal;
        point.thisCollider = InstanceIDOf(secondTold ? source.m_SecondCollider : source.m_FirstCollider);
        point.otherCollider = InstanceIDOf(secondTold ? source.m_FirstCollider : source.m_SecondCollider);
        point.separation = source.m_Separation;
    }

    char* fields = reinterpret_cast<char*>(collision) + kScriptingObjectHeaderSize;
    ScriptingCollisionFields values;
    std::memcpy(&values, fields, sizeof(values));
    values.impulse = report.m_Impulse;
    values.relativeVelocity = secondTold ? report.m_RelativeVelocity : -report.m_RelativeVelocity;
    values.rigidbody = InstanceIDOf(secondTold ? report.m_FirstBody : report.m_SecondBody);
    values.collider = InstanceIDOf(secondTold ? report.m_FirstCollider : report.m_SecondCollider);
    values.contactCount = count;
    // The plain fields first; the references through the runtime's counted stores.
    std::memcpy(fields, &values, offsetof(ScriptingCollisionFields, reusedContacts));
    ScriptingObjectStoreField(fields + offsetof(ScriptingCollisionFields, reusedContacts),
                              reinterpret_cast<ScriptingObjectPtr>(contacts));
    ScriptingObjectStoreField(fields + offsetof(ScriptingCollisionFields, legacyContacts), nullptr);
    return collision;
}

void StartPhysicsModule()
{
    using namespace PhysicsModuleCpp;
    if (s_Loaded)
        return;
    s_Module = QUARN_NEW(PhysicsModule, kMemPhysics);
    SetPhysicsModule(s_Module);
    s_Loaded = true;
}

void StopPhysicsModule()
{
    using namespace PhysicsModuleCpp;
    if (!s_Loaded)
        return;
    SetPhysicsModule(nullptr);
    QUARN_DELETE(s_Module, kMemPhysics);
    s_Module = nullptr;
    s_Loaded = false;
}

bool IsPhysicsModuleLoaded()
{
    return PhysicsModuleCpp::s_Loaded;
}

void RegisterModule_Physics()
{
    RegisterPhysicsStatics();
    ModuleDescription module;
    module.name = "Physics";
    module.initialize = &StartPhysicsModule;
    module.cleanup = &StopPhysicsModule;
    RegisterModule(module);
}
