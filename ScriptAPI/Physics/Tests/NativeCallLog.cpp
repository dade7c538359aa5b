/*
 * Records calls to selected physics natives while still letting the real ones run. Install looks
 * up each native by name, keeps its address and registers a pass-through under the same name. A
 * script call then lands in the pass-through, which appends an entry with the arguments to one
 * shared log and forwards to the kept function. Install has to run after the natives are
 * registered and before script code resolves them, since a caller that already holds the real
 * address would bypass the log.
 */
#include "ScriptAPI/Physics/Tests/NativeCallLog.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "StandIns/ScriptRuntime/InternalCalls.h"

namespace PhysicsScriptTests
{
namespace
{
using namespace ScriptBindingTypes;

// A function-local static, so the vector is built at its first use whatever the order of static
// initialization. The pass-throughs and the public functions all work on this one list.
std::vector<NativeCall>& Log()
{
    static std::vector<NativeCall> s_Calls;
    return s_Calls;
}

bool s_Installed = false;

// The returned reference points into the vector and is good only until the next Record, which may
// move the elements. Pass-throughs fill the entry in before they forward the call, so even a
// native that calls another recorded one cannot disturb it.
NativeCall& Record(const char* method)
{
    NativeCall& call = Log().emplace_back();
    call.method = method;
    return call;
}

// Copies the ray out of the caller's memory, so the entry stays readable after the call. The
// radius stays 0; sweeps set it on the returned entry.
NativeCall& RecordRay(const char* method, const CameraRay* ray, float maxDistance, int32_t layerMask,
                      int32_t interaction)
{
    NativeCall& call = Record(method);
    call.origin = ray->origin;
    call.direction = ray->direction;
    call.maxDistance = maxDistance;
    call.layerMask = layerMask;
    call.interaction = interaction;
    return call;
}

// The real native behind each recorded one, found before the pass-through replaced it.
template <auto PassThrough> struct Real
{
    // The template is keyed on the pass-through's address, so each one has its own variable of its
    // own function type. It is null until Wrap finds the native.
    static inline decltype(PassThrough) function = nullptr;
};

// The lookup must come before the registration: afterwards the name leads to the pass-through,
// which would then be kept as the real function and call itself without end. For the same reason a
// name is wrapped only once. When the native is not found nothing is registered, so a missing
// native still looks missing to scripts.
template <auto PassThrough> void Wrap(const char* name)
{
    Real<PassThrough>::function =
        reinterpret_cast<decltype(PassThrough)>(const_cast<void*>(ScriptRuntime::FindInternalCall(name)));
    if (Real<PassThrough>::function != nullptr)
        ScriptRuntime::RuntimeAddInternalCall(name, reinterpret_cast<const void*>(PassThrough));
}

void DefaultScene(int32_t* result)
{
    Record("get_defaultPhysicsScene_Injected");
    Real<&DefaultScene>::function(result);
}

bool RaycastTest(const int32_t* scene, const CameraRay* ray, float maxDistance, int32_t layerMask, int32_t interaction)
{
    RecordRay("Internal_RaycastTest_Injected", ray, maxDistance, layerMask, interaction);
    return Real<&RaycastTest>::function(scene, ray, maxDistance, layerMask,
                                                                                    interaction);
}

bool Raycast(const int32_t* scene, const CameraRay* ray, float maxDistance, RaycastHit* hit, int32_t layerMask,
             int32_t interaction)
{
    RecordRay("Internal_Raycast_Injected", ray, maxDistance, layerMask, interaction);
    return Real<&Raycast>::function(scene, ray, maxDistance, hit, layerMask,
                                                                                interaction);
}

int32_t RaycastNonAlloc(const int32_t* scene, const CameraRay* ray, ScriptingArrayPtr hits, float maxDistance,
                        int32_t layerMask, int32_t interaction)
{
    RecordRay("Internal_RaycastNonAlloc_Injected", ray, maxDistance, layerMask, interaction);
    return Real<&RaycastNonAlloc>::function(scene, ray, hits, maxDistance,
                                                                                        layerMask, interaction);
}

ScriptingArrayPtr RaycastAll(const int32_t* scene, const CameraRay* ray, float maxDistance, int32_t layerMask,
                             int32_t interaction)
{
    RecordRay("Internal_RaycastAll_Injected", ray, maxDistance, layerMask, interaction);
    return Real<&RaycastAll>::function(scene, ray, maxDistance, layerMask,
                                                                             interaction);
}

ScriptingArrayPtr CapsuleCastAll(const int32_t* scene, const Vector3f* point0, const Vector3f* point1, float radius,
                                 const Vector3f* direction, float maxDistance, int32_t layerMask, int32_t interaction)
{
    // Packs the start and direction into a ray so the sweep can share RecordRay. Only the first
    // capsule point is recorded; the second is forwarded but not logged.
    const CameraRay ray{*point0, *direction};
    RecordRay("Query_CapsuleCastAll_Injected", &ray, maxDistance, layerMask, interaction).radius = radius;
    return Real<&CapsuleCastAll>::function(scene, point0, point1, radius, direction,
                                                                              maxDistance, layerMask, interaction);
}

ScriptingArrayPtr SphereCastAll(const int32_t* scene, const Vector3f* origin, float radius, const Vector3f* direction,
                                float maxDistance, int32_t layerMask, int32_t interaction)
{
    const CameraRay ray{*origin, *direction};
    RecordRay("Query_SphereCastAll_Injected", &ray, maxDistance, layerMask, interaction).radius = radius;
    return Real<&SphereCastAll>::function(scene, origin, radius, direction,
                                                                             maxDistance, layerMask, interaction);
}

ScriptingArrayPtr OverlapSphere(const int32_t* scene, const Vector3f* position, float radius, int32_t layerMask,
                                int32_t interaction)
{
    NativeCall& call = Record("OverlapSphere_Internal_Injected");
    call.origin = *position;
    call.radius = radius;
    call.layerMask = layerMask;
    call.interaction = interaction;
    return Real<&OverlapSphere>::function(scene, position, radius, layerMask,
                                                                                interaction);
}

void AddForce(ScriptingObjectPtr self, const Vector3f* force, int32_t mode)
{
    NativeCall& call = Record("AddForce_Injected");
    call.direction = *force;
    // A force has no trigger rule, so its mode is kept in the interaction field, and the force
    // itself, length included, in the direction field.
    call.interaction = mode;
    Real<&AddForce>::function(self, force, mode);
}
} // namespace

void NativeCallLog::Install()
{
    Wrap<&DefaultScene>("QuarnEngine.Physics::get_defaultPhysicsScene_Injected");
    Wrap<&RaycastTest>("QuarnEngine.PhysicsScene::Internal_RaycastTest_Injected");
    Wrap<&Raycast>("QuarnEngine.PhysicsScene::Internal_Raycast_Injected");
    Wrap<&RaycastNonAlloc>("QuarnEngine.PhysicsScene::Internal_RaycastNonAlloc_Injected");
    Wrap<&RaycastAll>("QuarnEngine.Physics::Internal_RaycastAll_Injected");
    Wrap<&CapsuleCastAll>("QuarnEngine.Physics::Query_CapsuleCastAll_Injected");
    Wrap<&SphereCastAll>("QuarnEngine.Physics::Query_SphereCastAll_Injected");
    Wrap<&OverlapSphere>("QuarnEngine.Physics::OverlapSphere_Internal_Injected");
    Wrap<&AddForce>("QuarnEngine.Rigidbody::AddForce_Injected");
    // One missing native makes the whole result false, although the ones that were found stay
    // wrapped and go on recording.
    s_Installed = Real<&DefaultScene>::function != nullptr && Real<&RaycastTest>::function != nullptr &&
                  Real<&Raycast>::function != nullptr && Real<&RaycastNonAlloc>::function != nullptr &&
                  Real<&RaycastAll>::function != nullptr && Real<&CapsuleCastAll>::function != nullptr &&
                  Real<&SphereCastAll>::function != nullptr && Real<&OverlapSphere>::function != nullptr &&
                  Real<&AddForce>::function != nullptr;
}

bool NativeCallLog::IsInstalled()
{
    return s_Installed;
}

void NativeCallLog::Clear()
{
    Log().clear();
}

// Returns the live list, not a snapshot: it grows with later calls, and Clear ends the life of its
// elements.
const std::vector<NativeCall>& NativeCallLog::Calls()
{
    return Log();
}

std::vector<std::string> NativeCallLog::Methods()
{
    // Copies the names out, so the result can be compared or kept while the log changes.
    std::vector<std::string> methods;
    for (const NativeCall& call : Log())
        methods.push_back(call.method);
    return methods;
}
} // namespace PhysicsScriptTests
