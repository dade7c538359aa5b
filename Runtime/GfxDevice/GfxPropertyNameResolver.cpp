/*
 * Holds one process-wide name-to-ID function in an atomic. The release store and acquire load let
 * a thread that sees the pointer also see what was written before it was installed.
 */
#include "Runtime/GfxDevice/GfxPropertyNameResolver.h"

#include <atomic>

namespace GfxPropertyNameResolverCpp
{
std::atomic<GfxPropertyNameResolver> s_Resolver{nullptr};
} // namespace GfxPropertyNameResolverCpp

void SetGfxPropertyNameResolver(GfxPropertyNameResolver resolver)
{
    GfxPropertyNameResolverCpp::s_Resolver.store(resolver, std::memory_order_release);
}

int32_t ResolveGfxPropertyName(const char* name)
{
    const GfxPropertyNameResolver resolver = GfxPropertyNameResolverCpp::s_Resolver.load(std::memory_order_acquire);
    return resolver != nullptr ? resolver(name) : -1;
}
