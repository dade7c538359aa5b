#pragma once
// The device-independent cache of vertex declarations: one declaration per distinct layout, made by the device's
// subclass on first request and kept for the device's life (equal layouts share one declaration, so its address
// identifies a layout). When the engine runs a render thread or graphics jobs (threading modes 2 to 5 when the cache is
// made), the recording thread asks while the worker draws, so lookups go through the lock-free double cache; otherwise
// through an ordered map without a lock.
//
// Threads: GetVertexDeclaration from any thread when concurrent, else from the device's thread; Clear and destruction
// only while no other thread uses the cache (the device's destruction).
#include "Runtime/Allocator/LabelAllocator.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"

#include <cstdint>
#include <map>

enum class GfxThreadingMode : int32_t;

class VertexDeclarationCache
{
public:
    using ConcurrentCache = GfxDoubleCache<VertexChannelsInfo, VertexDeclaration*>;

    // Concurrent by the process's threading mode (GetGfxThreadingMode).
    VertexDeclarationCache();
    explicit VertexDeclarationCache(GfxThreadingMode mode);
    VertexDeclarationCache(const VertexDeclarationCache&) = delete;
    VertexDeclarationCache& operator=(const VertexDeclarationCache&) = delete;
    // Frees the map's nodes and the double cache's tables; declarations are the subclass's to
    // destroy (DestroyVertexDeclaration).
    virtual ~VertexDeclarationCache();

    // The layout's declaration, made once through CreateVertexDeclaration.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels);
    // Forgets every declaration without destroying one: the double cache starts over when the
    // cache is concurrent, and the map loses its nodes.
    void Clear();

    bool IsConcurrent() const { return m_IsConcurrent; }
    size_t GetMapCount() const { return m_Map.size(); }
    const ConcurrentCache& GetConcurrentCache() const { return m_Concurrent; }

protected:
    // The device's declaration for the layout; runs under the double cache's writer lock when
    // concurrent, so each layout is made exactly once.
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo& channels) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    // The 56 bytes as seven 64-bit words, the last word first.
    struct KeyLess
    {
        bool operator()(const VertexChannelsInfo& a, const VertexChannelsInfo& b) const;
    };
    using Map = std::map<VertexChannelsInfo, VertexDeclaration*, KeyLess,
                         LabelAllocator<std::pair<const VertexChannelsInfo, VertexDeclaration*>>>;

    Map m_Map;                    // the device's thread only; used when not concurrent
    ConcurrentCache m_Concurrent; // made with its first table
    bool m_IsConcurrent;
};
