/*
 * Offers three ray casts to ReflectionMethodsCache as callables: the closest hit, every hit in a
 * new array, and hits written into the caller's array. Each callable casts through Physics and
 * passes the resulting RaycastHit values through one converter, so users of the cache handle only
 * PhysicsRaycastHit records.
 */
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

// Looks the collider up from its instance ID here, so the record carries a reference, null when
// the ID finds no collider.
PhysicsRaycastHit ToRecord(const RaycastHit& hit)
{
    return PhysicsRaycastHit{hit.point, hit.normal, hit.distance, hit.get_collider()};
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
            // Copied whatever the cast answered: found starts all zero, so a miss also overwrites
            // the caller's previous record.
            hit = ToRecord(found);
            return any;
        });
    Cache::RegisterOperation<Ref<HitArray>(Ray, float, int32_t)>(
        kModule, Cache::kRaycastAll, [](Ray ray, float maxDistance, int32_t layerMask) {
            return Cache::RecordsOf(Physics::RaycastAll(ray, maxDistance, layerMask), &ToRecord);
        });
    Cache::RegisterOperation<int32_t(Ray, Ref<HitArray>, float, int32_t)>(
        kModule, Cache::kRaycastNonAlloc, [](Ray ray, Ref<HitArray> results, float maxDistance, int32_t layerMask) {
            // The cast fills RaycastHit elements while the caller's array holds records, hence the
            // separate hits array and the converter.
            return Cache::CastInto<RaycastHit>(
                results,
                [&](const Ref<System::Array<RaycastHit>>& hits) {
                    return Physics::RaycastNonAlloc(ray, hits, maxDistance, layerMask);
                },
                &ToRecord);
        });
}
} // namespace QuarnEngine
