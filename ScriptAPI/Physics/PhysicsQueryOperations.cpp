#include "ScriptAPI/Physics/PhysicsModuleScripts.h"

#include "ScriptAPI/Core/ReflectionMethodsCache.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Physics.h"

namespace QuarnEngine
{
namespace PhysicsQueryOperationsCpp
{
using ScriptRuntime::Ref;
using HitArray = ReflectionMethodsCache::HitArray;

PhysicsRaycastHit ToRecord(const RaycastHit& hit)
{
    return PhysicsRaycastHit{hit.point, hit.normal, hit.distance, hit.get_collider()};
}

// The module's hits for a caller's buffer, of the buffer's length so the module finds as many hits as the
// caller asked for; kept between casts, so a reused buffer costs no allocation. Main thread.
Ref<System::Array<RaycastHit>>& Scratch(int32_t length)
{
    static Ref<System::Array<RaycastHit>> s_Scratch;
    if (s_Scratch.IsNull() || s_Scratch->Length() != length)
        s_Scratch = System::Array<RaycastHit>::New(length);
    return s_Scratch;
}
} // namespace PhysicsQueryOperationsCpp

void RegisterPhysicsQueryOperations()
{
    using namespace PhysicsQueryOperationsCpp;
    using Cache = ReflectionMethodsCache;
    constexpr PhysicsQueryModule kModule = PhysicsQueryModule::ThreeD;
    Cache::RegisterOperation<bool(Ray, PhysicsRaycastHit&, float, int32_t)>(
        kModule, Cache::kRaycast, [](Ray ray, PhysicsRaycastHit& hit, float maxDistance, int32_t layerMask) {
            RaycastHit found{};
            const bool any = Physics::Raycast(ray, ScriptRuntime::Out(found), maxDistance, layerMask);
            hit = ToRecord(found);
            return any;
        });
    Cache::RegisterOperation<Ref<HitArray>(Ray, float, int32_t)>(
        kModule, Cache::kRaycastAll, [](Ray ray, float maxDistance, int32_t layerMask) {
            Ref<System::Array<RaycastHit>> hits = Physics::RaycastAll(ray, maxDistance, layerMask);
            const int32_t count = hits ? hits->Length() : 0;
            Ref<HitArray> records = HitArray::New(count);
            for (int32_t i = 0; i < count; ++i)
                (*records)[i] = ToRecord((*hits)[i]);
            return records;
        });
    Cache::RegisterOperation<int32_t(Ray, Ref<HitArray>, float, int32_t)>(
        kModule, Cache::kRaycastNonAlloc, [](Ray ray, Ref<HitArray> results, float maxDistance, int32_t layerMask) {
            if (!results)
                ScriptRuntime::ThrowNullReference();
            const int32_t length = results->Length();
            Ref<System::Array<RaycastHit>>& scratch = Scratch(length);
            const int32_t count = Physics::RaycastNonAlloc(ray, scratch, maxDistance, layerMask);
            for (int32_t i = 0; i < count; ++i)
                (*results)[i] = ToRecord((*scratch)[i]);
            return count;
        });
}
} // namespace QuarnEngine
