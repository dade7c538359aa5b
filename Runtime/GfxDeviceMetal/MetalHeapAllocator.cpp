/*
 * Places buffers and textures in Metal heaps that are sorted by kind, size class and category. An
 * allocation looks for a listed heap with room, creates one if there is none, and then makes the
 * resource inside it. Heap textures are also recorded by heap, with a reference, until
 * ReleaseTexture. Aliasable resources wait in a queue until MakePendingAliasable opens their
 * memory for reuse, and Trim gives unused heaps back. The lists, the texture map and the queue
 * share m_Lock; FindHeap, CreateHeap and TrimLists do not take it and rely on the caller holding
 * it.
 */
#include "Runtime/GfxDeviceMetal/MetalHeapAllocator.h"

#include "Runtime/GfxDeviceMetal/GraphicsCapsMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "StandIns/Metal/Metal.h"

namespace MetalHeapAllocatorCpp
{
// Largest request of each class, in bytes; kHeapSizes gives the size of a new heap for the same
// index. Each heap size must be above its bound, so that a request of the class fits with its
// alignment. A request of 70000 bytes falls in class 2 and, if no heap has room, creates one of
// 2097152 bytes.
constexpr uint64_t kClassBounds[MetalHeapAllocator::kExactClass] = {16384,   65536,    262144,  1048576,
                                                                    4194304, 16777216, 67108864};
constexpr uint64_t kHeapSizes[MetalHeapAllocator::kExactClass] = {1048576,  2097152,  2097152,  4194304,
                                                                  12582912, 33554432, 134217728};
constexpr int32_t kIdleFrames = 60;
constexpr uint32_t kShaderWriteUsage = 2, kRenderTargetUsage = 4;
constexpr uint32_t kStorageShift = 4, kCacheMask = 0xF;
constexpr uint32_t kAliasableCategory = 2, kTargetCategory = 1;

int32_t FrameIndex()
{
    return GetMetalFrameIndex().load(std::memory_order_acquire);
}

// Kind = CPU cache mode + 2 x storage mode; only shared and private storage get heaps.
int32_t Kind(uint64_t options)
{
    // Options 0x21 give 1 + 2 x 2 = 5, and CreateHeap takes this apart again: 5 / 2 = 2 is the
    // storage mode, 5 % 2 = 1 the cache mode.
    return static_cast<int32_t>((options & kCacheMask) + 2 * (options >> kStorageShift));
}

bool HasHeaps()
{
    return GetGraphicsCapsMetal().hasHeaps && GetMetalGlobals().device != nullptr;
}
} // namespace MetalHeapAllocatorCpp

MetalHeapAllocator::~MetalHeapAllocator()
{
    // Each container drops only the references it took itself: the queue's, then the map's on
    // textures and heaps, and last the lists' on the heaps.
    Mutex::AutoLock lock(m_Lock);
    for (MTLObject* object : m_PendingAliasable)
        object->release();
    m_PendingAliasable.clear();
    for (auto& [heap, textures] : m_TexturesByHeap)
    {
        for (MTLTexture* texture : textures)
            texture->release();
        heap->release();
    }
    m_TexturesByHeap.clear();
    for (Lists* lists : {&m_BufferHeaps, &m_TextureHeaps})
        for (auto& byClass : *lists)
            for (auto& byCategory : byClass)
                for (std::vector<Entry>& list : byCategory)
                {
                    for (Entry& entry : list)
                        entry.heap->release();
                    list.clear();
                }
}

int32_t MetalHeapAllocator::SizeClass(uint64_t size)
{
    // Bounds are inclusive: 16384 bytes is class 0 and 16385 is class 1. Anything above the last
    // bound goes to the exact class.
    for (int32_t i = 0; i < kExactClass; ++i)
        if (MetalHeapAllocatorCpp::kClassBounds[i] >= size)
            return i;
    return kExactClass;
}

size_t MetalHeapAllocator::GetHeapCount(bool textures) const
{
    Mutex::AutoLock lock(m_Lock);
    size_t count = 0;
    for (const auto& byClass : textures ? m_TextureHeaps : m_BufferHeaps)
        for (const auto& byCategory : byClass)
            for (const std::vector<Entry>& list : byCategory)
                count += list.size();
    return count;
}

// A heap of the class with room, or of the next class when that has room too (it wins).
MTLHeap* MetalHeapAllocator::FindHeap(Lists& lists, int32_t kind, int32_t category, int32_t sizeClass, uint64_t size,
                                      uint64_t alignment)
{
    auto walk = [&](int32_t inClass) -> Entry*
    {
        // First fit: the heap must offer one free range of this size at the alignment, not just
        // enough free bytes in total.
        for (Entry& entry : lists[kind][inClass][category])
            if (entry.heap->maxAvailableSizeWithAlignment(alignment) >= size)
                return &entry;
        return nullptr;
    };
    Entry* found = nullptr;
    // Aliasable requests search their own class alone, the exact class included. Other requests of
    // the exact class skip the search, so each of them gets a new heap.
    if (category == static_cast<int32_t>(MetalHeapAllocatorCpp::kAliasableCategory))
    {
        found = walk(sizeClass);
    }
    else if (sizeClass < kExactClass)
    {
        found = walk(sizeClass);
        // The limit keeps sizeClass + 1 below kExactClass, so ordinary requests never land in a
        // heap that was sized for a single resource.
        if (sizeClass <= kExactClass - 2)
        {
            if (Entry* next = walk(sizeClass + 1))
                found = next;
        }
    }
    if (found == nullptr)
        return nullptr;
    // Marks the heap as used in this frame, which restarts the idle count that TrimLists checks.
    found->frame = MetalHeapAllocatorCpp::FrameIndex();
    return found->heap;
}

MTLHeap* MetalHeapAllocator::CreateHeap(Lists& lists, int32_t kind, int32_t category, int32_t sizeClass, uint64_t size)
{
    using namespace MetalHeapAllocatorCpp;
    const MTLStorageMode storage = static_cast<MTLStorageMode>(kind / 2);
    if (storage != MTLStorageMode::Shared && storage != MTLStorageMode::Private)
        return nullptr;
    const MTLClass* type = GetMetalClass(MetalClass::HeapDescriptor);
    // Either way the descriptor comes with one reference, which is released once the heap has been
    // made.
    MTLHeapDescriptor* descriptor =
        type != nullptr ? static_cast<MTLHeapDescriptor*>(type->alloc_init()) : new MTLHeapDescriptor();
    // An exact-class heap is as large as the one resource it is made for.
    descriptor->size = sizeClass == kExactClass ? size : kHeapSizes[sizeClass];
    descriptor->storageMode = storage;
    descriptor->cpuCacheMode = static_cast<uint32_t>(kind % 2);
    MTLHeap* heap = GetMetalGlobals().device->newHeapWithDescriptor(*descriptor);
    descriptor->release();
    // The list takes over the reference from newHeapWithDescriptor. The heap stays listed even if
    // the resource then cannot be made in it, and a later trim can remove it.
    if (heap != nullptr)
        lists[kind][sizeClass][category].push_back(Entry{heap, FrameIndex()});
    return heap;
}

MTLBuffer* MetalHeapAllocator::AllocateBuffer(uint32_t length, uint64_t options, MetalScratchAllocation* record,
                                              bool aliasable)
{
    using namespace MetalHeapAllocatorCpp;
    if (!HasHeaps())
        return nullptr;
    Mutex::AutoLock lock(m_Lock);
    const MTLSizeAndAlign needed =
        GetMetalGlobals().device->heapBufferSizeAndAlignWithLength(length, static_cast<uint32_t>(options));
    const int32_t kind = Kind(options);
    // The class comes from the plain length, while the search and an exact heap's size use the
    // device's figure, which may be larger.
    const int32_t sizeClass = SizeClass(length);
    const int32_t category = aliasable ? static_cast<int32_t>(kAliasableCategory) : 0;
    // Checked before kind is used as an index into the lists.
    if (kind >= kKinds)
        return nullptr;
    MTLHeap* heap = FindHeap(m_BufferHeaps, kind, category, sizeClass, needed.size, needed.align);
    if (heap == nullptr)
        heap = CreateHeap(m_BufferHeaps, kind, category, sizeClass, needed.size);
    if (heap == nullptr)
        return nullptr;
    MTLBuffer* buffer = heap->newBufferWithLength(length, static_cast<uint32_t>(options));
    if (buffer == nullptr)
        return nullptr;
    // The queue holds its own reference, so the buffer outlives an early release by the caller
    // until MakePendingAliasable has dealt with it.
    if (aliasable)
        m_PendingAliasable.push_back(buffer->retain());
    if (record != nullptr)
    {
        MTLAssign(record->buffer, buffer);
        record->storageMode = options >> kStorageShift;
        // Private storage cannot be reached by the CPU, so there is no address to record.
        record->contents =
            record->storageMode == static_cast<uint64_t>(MTLStorageMode::Private) ? nullptr : buffer->contents();
        record->offset = 0;
        record->size = length;
        record->frame = static_cast<uint32_t>(FrameIndex());
    }
    return buffer;
}

MTLTexture* MetalHeapAllocator::AllocateTexture(const MTLTextureDescriptor& descriptor, uint32_t flags)
{
    using namespace MetalHeapAllocatorCpp;
    MTLDevice* device = GetMetalGlobals().device;
    if (device == nullptr)
        return nullptr;
    // Without heaps the texture comes straight from the device. AllocateBuffer returns null in the
    // same case and leaves the fallback to its caller.
    if (!HasHeaps())
        return device->newTextureWithDescriptor(descriptor);
    Mutex::AutoLock lock(m_Lock);
    const uint64_t options = static_cast<uint64_t>(descriptor.storageMode) << kStorageShift;
    const int32_t kind = Kind(options);
    const bool aliasable = (flags & kAliasable) != 0;
    // Aliasable wins over usage: a render target with the flag goes to the aliasable category, not
    // the target one.
    const int32_t category = aliasable ? static_cast<int32_t>(kAliasableCategory)
                             : (descriptor.usage & (kShaderWriteUsage | kRenderTargetUsage)) != 0
                                 ? static_cast<int32_t>(kTargetCategory)
                                 : 0;
    const MTLSizeAndAlign needed = device->heapTextureSizeAndAlignWithDescriptor(descriptor);
    const int32_t sizeClass = SizeClass(needed.size);
    MTLHeap* heap = FindHeap(m_TextureHeaps, kind, category, sizeClass, needed.size, needed.align);
    if (heap == nullptr)
        heap = CreateHeap(m_TextureHeaps, kind, category, sizeClass, needed.size);
    MTLTexture* texture = heap != nullptr ? heap->newTextureWithDescriptor(descriptor) : nullptr;
    // A texture made here belongs to no heap, so it is neither recorded nor queued, and
    // ReleaseTexture ignores it.
    if (texture == nullptr)
        return device->newTextureWithDescriptor(descriptor);
    auto [entry, added] = m_TexturesByHeap.try_emplace(heap);
    if (added)
        heap->retain(); // the map's own reference while it lists the heap
    // The map's reference comes on top of the one returned to the caller, and is taken only when
    // the texture is newly listed, so that one release balances it.
    if (entry->second.insert(texture).second)
        texture->retain();
    if (aliasable)
        m_PendingAliasable.push_back(texture->retain());
    return texture;
}

void MetalHeapAllocator::ReleaseTexture(MTLTexture* texture)
{
    if (!MetalHeapAllocatorCpp::HasHeaps() || texture == nullptr || texture->heap() == nullptr)
        return;
    Mutex::AutoLock lock(m_Lock);
    auto found = m_TexturesByHeap.find(texture->heap());
    // Drops the map's reference, not the caller's. Erasing first means that a repeated call for a
    // texture still alive releases nothing. An emptied set stays in the map, with its reference on
    // the heap, until TrimLists removes both.
    if (found != m_TexturesByHeap.end() && found->second.erase(texture) != 0)
        texture->release();
}

void MetalHeapAllocator::TrimLists(Lists& lists, bool textures, bool force)
{
    const int32_t frame = MetalHeapAllocatorCpp::FrameIndex();
    for (auto& byClass : lists)
        for (int32_t sizeClass = 0; sizeClass < kClasses; ++sizeClass)
            for (std::vector<Entry>& list : byClass[sizeClass])
                for (auto it = list.begin(); it != list.end();)
                {
                    auto recorded = m_TexturesByHeap.find(it->heap);
                    const bool holdsTextures = recorded != m_TexturesByHeap.end() && !recorded->second.empty();
                    // A heap last chosen in frame 100 is looked at from frame 161 on. Exact-class
                    // heaps do not wait, and force skips the wait for the others. Texture heaps
                    // with recorded textures are passed over in each case.
                    const bool examined =
                        (sizeClass == kExactClass || frame - it->frame > MetalHeapAllocatorCpp::kIdleFrames || force) &&
                        !(textures && holdsTextures);
                    // Even a forced trim keeps a heap in which resources still occupy memory.
                    if (!examined || it->heap->usedSize() != 0)
                    {
                        ++it;
                        continue;
                    }
                    // Two references can be held on a heap, the map's and the list's, and each is
                    // dropped together with its entry. Without the first release, a heap that once
                    // held textures would never be freed.
                    if (recorded != m_TexturesByHeap.end())
                    {
                        m_TexturesByHeap.erase(recorded);
                        it->heap->release();
                    }
                    it->heap->release();
                    // erase returns the next entry, so the iterator advances here only when the
                    // heap is kept.
                    it = list.erase(it);
                }
}

void MetalHeapAllocator::Trim(bool force)
{
    if (!MetalHeapAllocatorCpp::HasHeaps())
        return;
    Mutex::AutoLock lock(m_Lock);
    TrimLists(m_BufferHeaps, false, force);
    TrimLists(m_TextureHeaps, true, force);
}

void MetalHeapAllocator::MakePendingAliasable()
{
    Mutex::AutoLock lock(m_Lock);
    // Until this runs, queued resources keep their memory to themselves. Afterwards the heap may
    // give the same bytes to later resources, so contents still needed must have been used by
    // then.
    while (!m_PendingAliasable.empty())
    {
        MTLObject* object = m_PendingAliasable.front();
        m_PendingAliasable.pop_front();
        if (auto* buffer = dynamic_cast<MTLBuffer*>(object))
            buffer->makeAliasable();
        else if (auto* texture = dynamic_cast<MTLTexture*>(object))
            texture->makeAliasable();
        // The queue's reference goes last, since it may be the only one keeping the object alive
        // during makeAliasable.
        object->release();
    }
}
