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

PhysicsRaycastHit ToRecord(const RaycastHit2D& hit)
{
    return PhysicsRaycastHit{Vector3{hit.point.x, hit.point.y, 0.0f}, Vector3{hit.normal.x, hit.normal.y, 0.0f},
                             hit.distance, hit.get_collider()};
}

// The module's hits for a caller's buffer, of the buffer's length so the module finds as many hits as the
// caller asked for; kept between casts, so a reused buffer costs no allocation. Main thread.
Ref<System::Array<RaycastHit2D>>& Scratch(int32_t length)
{
    static Ref<System::Array<RaycastHit2D>> s_Scratch;
    if (s_Scratch.IsNull() || s_Scratch->Length() != length)
        s_Scratch = System::Array<RaycastHit2D>::New(length);
    return s_Scratch;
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
            Ref<System::Array<RaycastHit2D>> hits = Physics2D::GetRayIntersectionAll(ray, distance, layerMask);
            const int32_t count = hits ? hits->Length() : 0;
            Ref<HitArray> records = HitArray::New(count);
            for (int32_t i = 0; i < count; ++i)
                (*records)[i] = ToRecord((*hits)[i]);
            return records;
        });
    Cache::RegisterOperation<int32_t(Ray, Ref<HitArray>, float, int32_t)>(
        kModule, Cache::kGetRayIntersectionNonAlloc, [](Ray ray, Ref<HitArray> results, float distance, int32_t layerMask) {
            if (!results)
                ScriptRuntime::ThrowNullReference();
            Ref<System::Array<RaycastHit2D>>& scratch = Scratch(results->Length());
            const int32_t count = Physics2D::GetRayIntersectionNonAlloc(ray, scratch, distance, layerMask);
            for (int32_t i = 0; i < count; ++i)
                (*results)[i] = ToRecord((*scratch)[i]);
            return count;
        });
}
} // namespace QuarnEngine
