#pragma once
// The optional physics ray casts of the canvas UI, kept in the core image so that the UI never names a
// physics module: each physics module's script image offers its ray casts at start through
// RegisterOperation (by module, operation name and exact call type), and the one cache, built on its
// first use, holds each of the six operations the UI needs as a callable, or empty when no module
// offered it (the module is not in the build). Callers test an entry before calling it. The hit record is
// the part of a 3D or 2D hit the UI reads (2D hits with z = 0). Main thread; built without locking.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <any>
#include <cstdint>
#include <functional>

namespace QuarnEngine
{
struct PhysicsRaycastHit
{
    SCRIPT_STRUCT(PhysicsRaycastHit)
    Vector3 point;
    Vector3 normal;
    float distance;
    // The hit collider; null for no hit.
    ScriptRuntime::Ref<Component> collider;
};

// Which physics module offers an operation.
enum class PhysicsQueryModule : int32_t
{
    ThreeD = 0,
    TwoD = 1,
};

class ReflectionMethodsCache
{
public:
    using HitArray = System::Array<PhysicsRaycastHit>;
    using Raycast3DCallback = std::function<bool(Ray, PhysicsRaycastHit&, float, int32_t)>;
    using RaycastAllCallback = std::function<ScriptRuntime::Ref<HitArray>(Ray, float, int32_t)>;
    using Raycast2DCallback = std::function<PhysicsRaycastHit(Vector2, Vector2, float, int32_t)>;
    using GetRayIntersectionAllCallback = RaycastAllCallback;
    using GetRayIntersectionAllNonAllocCallback = std::function<int32_t(Ray, ScriptRuntime::Ref<HitArray>, float, int32_t)>;
    using GetRaycastNonAllocCallback = GetRayIntersectionAllNonAllocCallback;

    // The operation names the cache asks for.
    static constexpr const char* kRaycast = "Raycast";
    static constexpr const char* kRaycastAll = "RaycastAll";
    static constexpr const char* kRaycastNonAlloc = "RaycastNonAlloc";
    static constexpr const char* kGetRayIntersectionAll = "GetRayIntersectionAll";
    static constexpr const char* kGetRayIntersectionNonAlloc = "GetRayIntersectionNonAlloc";

    // The one cache, built from the offered operations on the first call.
    static ReflectionMethodsCache& instance();

    // Offers one operation of a module; the cache takes it only under its name and with exactly the call
    // type it needs. Made by a physics module's image at start, before the cache is first used.
    template <class Signature>
    static void RegisterOperation(PhysicsQueryModule module, const char* name, std::function<Signature> operation)
    {
        AddOperation(module, name, std::any(std::move(operation)));
    }
    // Forgets every offered operation and the built cache, so a test can start the process's state again.
    static void ResetForTests();

    // For a module's offers: its hits as records, in a new array.
    template <class Hit, class Convert>
    static ScriptRuntime::Ref<HitArray> RecordsOf(const ScriptRuntime::Ref<System::Array<Hit>>& hits, Convert convert)
    {
        const int32_t count = hits ? hits->Length() : 0;
        ScriptRuntime::Ref<HitArray> records = HitArray::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*records)[i] = convert((*hits)[i]);
        return records;
    }
    // For a module's offers: casts into the caller's buffer through a buffer of the module's hits of the
    // same length (so the module finds as many hits as asked for), kept between casts, so a reused buffer
    // costs no allocation; the count written. A null buffer raises NullReferenceException.
    template <class Hit, class Cast, class Convert>
    static int32_t CastInto(const ScriptRuntime::Ref<HitArray>& results, Cast cast, Convert convert)
    {
        if (!results)
            ScriptRuntime::ThrowNullReference();
        static ScriptRuntime::Ref<System::Array<Hit>> s_Scratch;
        if (s_Scratch.IsNull() || s_Scratch->Length() != results->Length())
            s_Scratch = System::Array<Hit>::New(results->Length());
        const int32_t count = cast(s_Scratch);
        for (int32_t i = 0; i < count && i < results->Length(); ++i)
            (*results)[i] = convert((*s_Scratch)[i]);
        return count;
    }

    Raycast3DCallback raycast3DSingle;
    RaycastAllCallback raycast3DAll;
    Raycast2DCallback raycast2DSingle;
    GetRayIntersectionAllCallback rayIntersection2DAll;
    GetRayIntersectionAllNonAllocCallback rayIntersection2DNonAlloc;
    GetRaycastNonAllocCallback raycast3DNonAlloc;

private:
    static void AddOperation(PhysicsQueryModule module, const char* name, std::any operation);
    void Build();
};
} // namespace QuarnEngine

