/*
 * Turns a vertex layout into its declaration pointer through one of two stores, chosen once at
 * construction by m_IsConcurrent. A miss in either store calls the subclass's
 * CreateVertexDeclaration and records the result, so a later request for the same bytes gets the
 * same pointer. KeyLess orders the map and treats two keys as equal exactly when operator== does.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <cstring>

namespace VertexDeclarationCacheCpp
{
constexpr int32_t kKeyWords = sizeof(VertexChannelsInfo) / sizeof(uint64_t);
static_assert(kKeyWords * sizeof(uint64_t) == sizeof(VertexChannelsInfo), "the key is whole 64-bit words");

// Modes in which another thread asks for declarations while the device's thread draws.
bool IsConcurrentMode(GfxThreadingMode mode)
{
    return mode == GfxThreadingMode::Threaded || mode == GfxThreadingMode::LegacyGraphicsJobs ||
           mode == GfxThreadingMode::NativeGraphicsJobs || mode == GfxThreadingMode::DirectNativeJobs;
}
} // namespace VertexDeclarationCacheCpp

bool VertexDeclarationCache::KeyLess::operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const
{
    using namespace VertexDeclarationCacheCpp;
    uint64_t wordsA[kKeyWords];
    uint64_t wordsB[kKeyWords];
    std::memcpy(wordsA, &a, sizeof(wordsA));
    std::memcpy(wordsB, &b, sizeof(wordsB));
    // Word 6 (bytes 48 to 55, channels 12 and 13) decides first; word 0 counts only when the six
    // others match. Equal keys give false both ways, which std::map needs to recognise a
    // duplicate.
    for (int32_t i = kKeyWords - 1; i >= 0; --i)
    {
        if (wordsA[i] != wordsB[i])
            return wordsA[i] < wordsB[i];
    }
    return false;
}

VertexDeclarationCache::VertexDeclarationCache() : VertexDeclarationCache(GetGfxThreadingMode()) {}

VertexDeclarationCache::VertexDeclarationCache(GfxThreadingMode mode)
    : m_Map(KeyLess(), Map::allocator_type(kMemVertexData)), m_Concurrent(kMemGfxDevice, true),
      m_IsConcurrent(VertexDeclarationCacheCpp::IsConcurrentMode(mode))
{
}

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsInfo& channels)
{
    if (m_IsConcurrent)
    {
        return m_Concurrent.Get(channels,
                                [this](const VertexChannelsInfo& key) { return CreateVertexDeclaration(key); });
    }
    Map::iterator found = m_Map.lower_bound(channels);
    // lower_bound yields the first key not less than the request, so one reversed comparison
    // proves equality. On a miss the same iterator is the exact insertion hint, which saves a
    // second search.
    if (found != m_Map.end() && !m_Map.key_comp()(channels, found->first))
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(channels);
    m_Map.emplace_hint(found, channels, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    if (m_IsConcurrent)
        m_Concurrent.ForEachAndClear([](VertexDeclaration*) {});
    m_Map.clear();
}
