#include "Runtime/Graphics/TemporaryRenderTextures.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>

namespace TemporaryRenderTexturesCpp
{
// Instance IDs of the textures handed out.
dynamic_array<int32_t>& Live()
{
    static dynamic_array<int32_t>* s_Live = QUARN_NEW_ARGS(dynamic_array<int32_t>, kMemRenderer, kMemRenderer);
    return *s_Live;
}
} // namespace TemporaryRenderTexturesCpp

RenderTexture* GetTemporaryRenderTexture(const RenderTextureDescriptor& desc)
{
    RenderTexture* texture = Object::Produce<RenderTexture>();
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    texture->SetHideFlags(kHideFlagsHideAndDontSave);
    texture->SetRenderTextureDesc(desc);
    if (!texture->Create())
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    TemporaryRenderTexturesCpp::Live().push_back(texture->GetInstanceID());
    return texture;
}

void ReleaseTemporaryRenderTexture(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    dynamic_array<int32_t>& live = TemporaryRenderTexturesCpp::Live();
    auto at = std::find(live.begin(), live.end(), texture->GetInstanceID());
    QUARN_FAIL_RETURN_VOID_IF(at == live.end(), "ReleaseTemporaryRenderTexture: the texture is not a temporary one");
    *at = live.back();
    live.pop_back();
    DestroySingleObject(texture);
}

uint32_t GetTemporaryRenderTextureLiveCount()
{
    return static_cast<uint32_t>(TemporaryRenderTexturesCpp::Live().size());
}
