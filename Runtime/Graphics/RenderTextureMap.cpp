#include "Runtime/Graphics/RenderTextureMap.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"

namespace RenderTextureMapCpp
{
using SurfaceMap = core::hash_map<const RenderSurfaceBase*, RenderTexture*>;

// Never destroyed, so render textures released during static destruction still find it (and its
// table is not given back after the memory manager shut down, which would leave it unreachable).
SurfaceMap& Map()
{
    static SurfaceMap& map = *QUARN_NEW_ARGS(SurfaceMap, kMemRenderer, kMemRenderer);
    return map;
}
} // namespace RenderTextureMapCpp

void RenderTextureMap::Set(const RenderSurfaceBase* surface, RenderTexture* texture)
{
    if (surface == nullptr)
        return;
    RenderTextureMapCpp::Map()[surface] = texture;
}

void RenderTextureMap::Remove(const RenderSurfaceBase* surface)
{
    RenderTextureMapCpp::Map().erase(surface);
}

RenderTexture* RenderTextureMap::Query(const RenderSurfaceBase* surface)
{
    RenderTexture* const* texture = RenderTextureMapCpp::Map().find_value(surface);
    return texture != nullptr ? *texture : nullptr;
}

size_t RenderTextureMap::Size()
{
    return RenderTextureMapCpp::Map().size();
}
