/*
 * Wraps three Physics2D queries in lambdas that return the cache's own record type,
 * PhysicsRaycastHit, and registers them under the TwoD module by operation key. A query runs when
 * its lambda is called, and the hits then pass through ToRecord: directly for the single cast, by
 * way of the cache's helpers for the array forms.
 */
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"

#include "ScriptAPI/Core/ReflectionMethodsCache.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"

namespace QuarnEngine
{
namespace Physics2DQueryOperationsCpp
{
using ScriptRuntime::Ref;
using HitArray = ReflectionMethodsCache::HitArray;

// Points and normals gain z 0, so the record holds no depth. A miss is all zero and becomes a zero
// record with a null collider.
PhysicsRaycastHit ToRecord(const RaycastHit2D& hit)
{
    return PhysicsRaycastHit{Vector3{hit.point.x, hit.point.y, 0.0f}, Vector3{hit.normal.x, hit.normal.y, 0.0f},
                             hit.distance, hit.get_collider()};
}
} // namespace Physics2DQueryOperationsCpp

void RegisterPhysics2DQueryOperations()
{
    using namespace Physics2DQueryOperationsCpp;
    using Cache = ReflectionMethodsCache;
    constexpr PhysicsQueryModule kModule = PhysicsQueryModule::TwoD;
    Cache::RegisterOperation<PhysicsRaycastHit(Vector2, Vector2, float, int32_t)>(
        kModule, Cache::kRaycast, [](Vector2 origin, Vector2 direction, float distance, int32_t layerMask) {
            return ToRecord(Physics2D::Raycast(origin, direction, distance, layerMask));
        });
    Cache::RegisterOperation<Ref<HitArray>(Ray, float, int32_t)>(
        kModule, Cache::kGetRayIntersectionAll, [](Ray ray, float distance, int32_t layerMask) {
            return Cache::RecordsOf(Physics2D::GetRayIntersectionAll(ray, distance, layerMask), &ToRecord);
        });
    Cache::RegisterOperation<int32_t(Ray, Ref<HitArray>, float, int32_t)>(
        kModule, Cache::kGetRayIntersectionNonAlloc, [](Ray ray, Ref<HitArray> results, float distance, int32_t layerMask) {
            // The caller's array holds records, which the 2D query cannot fill, so the cast is
            // passed as a callback over a RaycastHit2D array.
            return Cache::CastInto<RaycastHit2D>(
                results,
                [&](const Ref<System::Array<RaycastHit2D>>& hits) {
                    return Physics2D::GetRayIntersectionNonAlloc(ray, hits, distance, layerMask);
                },
                &ToRecord);
        });
}
} // namespace QuarnEngine
