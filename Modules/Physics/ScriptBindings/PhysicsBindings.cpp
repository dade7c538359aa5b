// The natives of the script class QuarnEngine.Physics (the contact offset, the default scene, the
// queries that answer fresh arrays) and of the script struct QuarnEngine.PhysicsScene (the ray casts
// of one scene). They pass the scene handle, geometry, distance, layer mask and trigger rule to the
// scene queries unchanged; hits are copied byte for byte, the engine's RaycastHit being laid out as
// the script struct. A missing RaycastHit script class raises ArgumentException; a null result array
// ArgumentNullException for "raycastHits". Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Modules/Physics/Generated/PhysicsScriptingClasses.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "ScriptAPI/Physics/PhysicsValueTypes.h"

#include <cstddef>
#include <cstring>

namespace PhysicsBindingsCpp
{
// The script struct arrives as a raw pointer to the engine's record.
using ScriptHit = QuarnEngine::RaycastHit;
// Equal sizes give both sides the same array stride, which the block copy in CopyHits needs.
static_assert(sizeof(ScriptHit) == sizeof(RaycastHit));
// Moving a field on one side alone stops the build here, instead of letting scripts read, say, a
// distance where the face index lies. A new field needs its own line in this list.
static_assert(offsetof(ScriptHit, point) == offsetof(RaycastHit, m_Point) &&
              offsetof(ScriptHit, normal) == offsetof(RaycastHit, m_Normal) &&
              offsetof(ScriptHit, faceID) == offsetof(RaycastHit, m_FaceID) &&
              offsetof(ScriptHit, distance) == offsetof(RaycastHit, m_Distance) &&
              offsetof(ScriptHit, uv) == offsetof(RaycastHit, m_UV) &&
              offsetof(ScriptHit, collider) == offsetof(RaycastHit, m_Collider));

// The script array calls take the element size as a 32-bit integer, hence the cast.
constexpr int32_t kHitSize = static_cast<int32_t>(sizeof(RaycastHit));

// The manager's queries; the queries answer nothing while no manager is registered.
const PhysicsQuery& Query()
{
    // Built on the first call and kept, so that Query can return a reference in both cases and no
    // binding has to test for a manager.
    static const PhysicsQuery s_WithoutManager;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetPhysicsQuery() : s_WithoutManager;
}

// The number from the script is cast without a range check, so the queries may see a value that
// the enum does not name.
QueryTriggerInteraction Rule(int32_t value)
{
    return static_cast<QueryTriggerInteraction>(value);
}

// Copies to the front of the array in the order the query gave, without sorting. The array must
// have room for count elements; nothing here checks it.
void CopyHits(ScriptingArrayPtr array, const RaycastHit* hits, size_t count)
{
    // An empty array has no element 0 to take the address of, so a count of zero has to stay out.
    if (count != 0)
        std::memcpy(ScriptingArrayGetElementAddress(array, kHitSize, 0), hits, count * sizeof(RaycastHit));
}

// A new script array of the hits.
ScriptingArrayPtr HitArray(const dynamic_array<RaycastHit>& hits)
{
    const PhysicsScriptingClasses* classes = GetPhysicsScriptingClasses();
    ScriptingClassPtr hitClass = classes != nullptr ? classes->raycastHit : nullptr;
    // Tested before the hits are counted, so a missing class raises even when the query found
    // nothing.
    if (hitClass == nullptr)
        ScriptingRaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
    ScriptingArrayPtr array = ScriptingArrayNew(hitClass, kHitSize, static_cast<int32_t>(hits.size()));
    // A block copy is enough because a hit names its collider by instance ID and holds no script
    // object reference.
    CopyHits(array, hits.data(), hits.size());
    return array;
}
} // namespace PhysicsBindingsCpp

namespace PhysicsBindings
{
using namespace PhysicsBindingsCpp;

// Answers 0 while no manager is registered; the setter below drops its value in that case.
float get_defaultContactOffset()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetDefaultContactOffset() : 0.0f;
}

void set_defaultContactOffset(float value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetDefaultContactOffset(value);
}

// The handle comes from the physics statics, so this works without a manager, unlike the contact
// offset.
void get_defaultPhysicsScene_Injected(int32_t* result)
{
    *result = GetPhysicsStatics().m_DefaultSceneHandle;
}

// The query's native array is a temporary that lives until the full expression ends, which is long
// enough for HitArray to copy from it.
ScriptingArrayPtr Internal_RaycastAll_Injected(const int32_t* scene, const CameraRay* ray, float maxDistance,
                                               int32_t layerMask, int32_t queryTriggerInteraction)
{
    return HitArray(Query().RaycastAll(*scene, ray->origin, ray->direction, maxDistance, layerMask,
                                       Rule(queryTriggerInteraction)));
}

// The two points are passed in the order given, and no hits means an empty array, not null.
ScriptingArrayPtr Query_CapsuleCastAll_Injected(const int32_t* scene, const Vector3f* point0, const Vector3f* point1,
                                                float radius, const Vector3f* direction, float maxDistance,
                                                int32_t layerMask, int32_t queryTriggerInteraction)
{
    return HitArray(Query().CapsuleCastAll(*scene, *point0, *point1, radius, *direction, maxDistance, layerMask,
                                           Rule(queryTriggerInteraction)));
}

ScriptingArrayPtr Query_SphereCastAll_Injected(const int32_t* scene, const Vector3f* origin, float radius,
                                               const Vector3f* direction, float maxDistance, int32_t layerMask,
                                               int32_t queryTriggerInteraction)
{
    return HitArray(Query().SphereCastAll(*scene, *origin, radius, *direction, maxDistance, layerMask,
                                          Rule(queryTriggerInteraction)));
}

// Goes in two passes: the query collects native colliders, then each is turned into its script
// wrapper, since scripts cannot hold the native pointers.
ScriptingArrayPtr OverlapSphere_Internal_Injected(const int32_t* scene, const Vector3f* position, float radius,
                                                  int32_t layerMask, int32_t queryTriggerInteraction)
{
    const dynamic_array<Collider*> colliders =
        Query().OverlapSphere(*scene, *position, radius, layerMask, Rule(queryTriggerInteraction));
    dynamic_array<ScriptingObjectPtr> wrappers(kMemTempAlloc);
    // The final size is known, so the temporary array is allocated once.
    wrappers.reserve(colliders.size());
    for (Collider* collider : colliders)
        wrappers.push_back(GetOrCreateScriptingWrapper(collider));
    const PhysicsScriptingClasses* classes = GetPhysicsScriptingClasses();
    // Without the scripting classes a null element class is passed on, where HitArray would raise.
    return MakeObjectArrayOfClass(wrappers.data(), static_cast<int32_t>(wrappers.size()),
                                  classes != nullptr ? classes->collider : nullptr);
}
} // namespace PhysicsBindings

namespace PhysicsSceneBindings
{
using namespace PhysicsBindingsCpp;

// Answers yes or no and fills no hit record, for callers that do not need to know what was struck.
bool Internal_RaycastTest_Injected(const int32_t* scene, const CameraRay* ray, float maxDistance, int32_t layerMask,
                                   int32_t queryTriggerInteraction)
{
    return Query().RaycastTest(*scene, ray->origin, ray->direction, maxDistance, layerMask,
                               Rule(queryTriggerInteraction));
}

// The script's own struct is written directly through hit, with no copy step; this holds only
// while the layout asserts above do.
bool Internal_Raycast_Injected(const int32_t* scene, const CameraRay* ray, float maxDistance, RaycastHit* hit,
                               int32_t layerMask, int32_t queryTriggerInteraction)
{
    return Query().Raycast(*scene, ray->origin, ray->direction, maxDistance, *hit, layerMask,
                           Rule(queryTriggerInteraction));
}

// Lets a script reuse one array over many casts. The array's length is the most hits that can be
// returned, and the return value says how many are valid.
int32_t Internal_RaycastNonAlloc_Injected(const int32_t* scene, const CameraRay* ray, ScriptingArrayPtr raycastHits,
                                          float maxDistance, int32_t layerMask, int32_t queryTriggerInteraction)
{
    // Has to come before the length is read, which needs a real array.
    if (raycastHits == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("raycastHits"));
    const size_t capacity = static_cast<size_t>(ScriptingArrayLength(raycastHits));
    // With no room there is nothing to report, so the scene is not queried at all.
    if (capacity == 0)
        return 0;
    // Hits are gathered in native temporary memory first and then copied over in one go.
    dynamic_array<RaycastHit> hits(capacity, kMemTempAlloc);
    const int32_t count = Query().RaycastNonAlloc(*scene, ray->origin, ray->direction, hits.data(), capacity,
                                                  maxDistance, layerMask, Rule(queryTriggerInteraction));
    // Just the hits found are copied. With room for 8 and 3 hits, elements 3 to 7 keep what the
    // script had there, so it must not read past the returned count.
    CopyHits(raycastHits, hits.data(), static_cast<size_t>(count));
    return count;
}
} // namespace PhysicsSceneBindings
