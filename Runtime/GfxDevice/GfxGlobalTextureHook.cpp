/*
 * Keeps one process-wide function pointer in an atomic and forwards global texture bindings to it,
 * dropping them while it is null.
 */
#include "Runtime/GfxDevice/GfxGlobalTextureHook.h"

#include <atomic>

namespace GfxGlobalTextureHookCpp
{
std::atomic<GfxGlobalTextureHook> s_Hook{nullptr};
} // namespace GfxGlobalTextureHookCpp

void SetGfxGlobalTextureHook(GfxGlobalTextureHook hook)
{
    GfxGlobalTextureHookCpp::s_Hook.store(hook, std::memory_order_release);
}

GfxGlobalTextureHook GetGfxGlobalTextureHook()
{
    return GfxGlobalTextureHookCpp::s_Hook.load(std::memory_order_acquire);
}

void SetGfxGlobalTexture(int32_t propertyID, TextureID texture, TextureDimension dimension)
{
    // Loaded once into a local, so the pointer tested is the one called.
    const GfxGlobalTextureHook hook = GetGfxGlobalTextureHook();
    if (hook != nullptr)
        hook(propertyID, texture, dimension);
}
