#include "Runtime/Graphics/RenderTextureMap.h"

#include "Runtime/Allocator/MemLabelId.h"

namespace RenderTextureMapCpp
{
core::hash_map<const RenderSurfaceBase*, RenderTexture*>& Map()
{
    static core::hash_map<const RenderSurfaceBase*, RenderTexture*> map(kMemRenderer);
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
