#include "ScriptAPI/Core/ReflectionMethodsCache.h"

#include <memory>
#include <string>
#include <vector>

namespace QuarnEngine
{
namespace ReflectionMethodsCacheCpp
{
struct OfferedOperation
{
    PhysicsQueryModule module;
    std::string name;
    std::any operation;
};

// What the physics images offered, in the order they offered it. Main thread.
std::vector<OfferedOperation>& Offered()
{
    static std::vector<OfferedOperation> s_Offered;
    return s_Offered;
}

std::unique_ptr<ReflectionMethodsCache>& Instance()
{
    static std::unique_ptr<ReflectionMethodsCache> s_Instance;
    return s_Instance;
}

// The first operation of the module under the name whose call type is exactly T; empty otherwise.
template <class T> T Find(PhysicsQueryModule module, const char* name)
{
    for (const OfferedOperation& offered : Offered())
    {
        if (offered.module != module || offered.name != name)
            continue;
        if (const T* operation = std::any_cast<T>(&offered.operation))
            return *operation;
    }
    return T{};
}
} // namespace ReflectionMethodsCacheCpp

ReflectionMethodsCache& ReflectionMethodsCache::instance()
{
    std::unique_ptr<ReflectionMethodsCache>& cache = ReflectionMethodsCacheCpp::Instance();
    if (!cache)
    {
        cache = std::make_unique<ReflectionMethodsCache>();
        cache->Build();
    }
    return *cache;
}

void ReflectionMethodsCache::AddOperation(PhysicsQueryModule module, const char* name, std::any operation)
{
    ReflectionMethodsCacheCpp::Offered().push_back({module, name, std::move(operation)});
}

void ReflectionMethodsCache::ResetForTests()
{
    ReflectionMethodsCacheCpp::Offered().clear();
    ReflectionMethodsCacheCpp::Instance().reset();
}

void ReflectionMethodsCache::Build()
{
    using ReflectionMethodsCacheCpp::Find;
    using Module = PhysicsQueryModule;
    // The 2D single cast goes by the 3D one's name: the call type tells them apart.
    raycast3DSingle = Find<Raycast3DCallback>(Module::ThreeD, kRaycast);
    raycast2DSingle = Find<Raycast2DCallback>(Module::TwoD, kRaycast);
    raycast3DAll = Find<RaycastAllCallback>(Module::ThreeD, kRaycastAll);
    rayIntersection2DAll = Find<GetRayIntersectionAllCallback>(Module::TwoD, kGetRayIntersectionAll);
    rayIntersection2DNonAlloc = Find<GetRayIntersectionAllNonAllocCallback>(Module::TwoD, kGetRayIntersectionNonAlloc);
    raycast3DNonAlloc = Find<GetRaycastNonAllocCallback>(Module::ThreeD, kRaycastNonAlloc);
}
} // namespace QuarnEngine
