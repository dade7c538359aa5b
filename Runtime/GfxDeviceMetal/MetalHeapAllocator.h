#pragma once
// Metal heaps for GPU work buffers and surface textures: heaps grouped by resource options (kind),
// size class and category (ordinary, render target or shader write, aliasable), reused while they
// have room, stamped with the frame index whenever they serve, and released once empty and idle for
// more than 60 frames (class 7, one resource's exact size: as soon as empty). A texture heap whose
// textures are still recorded is kept. Without heap support buffers get none and textures come
// from the device.
//
// Threads: any thread, under the allocator's lock; Trim and MakePendingAliasable at frame end.
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <vector>

class MTLBuffer;
class MTLHeap;
class MTLObject;
class MTLTexture;
class MTLTextureDescriptor;
struct MetalScratchAllocation;

class MetalHeapAllocator
{
public:
    static constexpr int32_t kKinds = 6, kClasses = 8, kCategories = 3;
    static constexpr int32_t kExactClass = 7;
    static constexpr uint32_t kAliasable = 1; // AllocateTexture's flag

    MetalHeapAllocator() = default;
    ~MetalHeapAllocator();
    MetalHeapAllocator(const MetalHeapAllocator&) = delete;
    MetalHeapAllocator& operator=(const MetalHeapAllocator&) = delete;

    // One reference, or null without heaps or room; the record, when given, describes the buffer.
    MTLBuffer* AllocateBuffer(uint32_t length, uint64_t options, MetalScratchAllocation* record, bool aliasable);
    // One reference; from the device when no heap serves.
    MTLTexture* AllocateTexture(const MTLTextureDescriptor& descriptor, uint32_t flags);
    // Forgets a heap texture before its owner releases it.
    void ReleaseTexture(MTLTexture* texture);
    void Trim(bool force);
    void MakePendingAliasable();

    static int32_t SizeClass(uint64_t size);
    size_t GetHeapCount(bool textures) const;

private:
    struct Entry
    {
        MTLHeap* heap;
        int32_t frame;
    };
    using Lists = std::vector<Entry>[kKinds][kClasses][kCategories];

    MTLHeap* FindHeap(Lists& lists, int32_t kind, int32_t category, int32_t sizeClass, uint64_t size,
                      uint64_t alignment);
    MTLHeap* CreateHeap(Lists& lists, int32_t kind, int32_t category, int32_t sizeClass, uint64_t size);
    void TrimLists(Lists& lists, bool textures, bool force);

    mutable Mutex m_Lock;
    Lists m_BufferHeaps;
    Lists m_TextureHeaps;
    std::map<MTLHeap*, std::set<MTLTexture*>> m_TexturesByHeap; // both retained
    std::deque<MTLObject*> m_PendingAliasable;                  // retained
};
