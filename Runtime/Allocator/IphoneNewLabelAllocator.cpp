/*
 * Serves blocks from three sources tried in order: a small block heap, a cache of kept system
 * blocks, and the C heap. Blocks from the last two are entered in a record of live blocks, which
 * answers ownership; small blocks are recognised by address range, so releases, resizes and
 * queries test that range before touching the record. On release the record entry goes first, then
 * the block passes to the cache or to free. The record and the small heap may be shared between
 * allocators, while the cache is each one's own.
 */
#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include "Runtime/Allocator/LowLevelAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace IphoneNewLabelAllocatorFile
{
void Release(void* block)
{
    free(block);
}

size_t UsableSize(void* block)
{
    return malloc_usable_size(block);
}

// Kept blocks are aligned to 16 (SystemBlockCache::Take).
constexpr size_t kKeptAlignment = 16;
} // namespace IphoneNewLabelAllocatorFile

// With recordOf, this allocator uses that one's record and small heap, so each recognises blocks
// the other served; recordOf must then outlive it.
IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name, IphoneNewLabelAllocator* recordOf)
    : BaseAllocator(name), m_LiveBlocks(recordOf != nullptr ? recordOf->m_LiveBlocks : m_OwnRecord),
      m_SmallBlocks(recordOf != nullptr ? recordOf->m_SmallBlocks : m_OwnSmallBlocks),
      m_Cache(SystemBlockCache::kUsedByAllocators ? &IphoneNewLabelAllocatorFile::Release : nullptr,
              SystemBlockCache::kUsedByAllocators ? &IphoneNewLabelAllocatorFile::UsableSize : nullptr)
{
}

// Blocks still live stay with their owners; only an own record goes (a shared one stays with its owner).
IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

void* IphoneNewLabelAllocator::Record(void* ptr, const void* place)
{
    if (ptr == nullptr)
        return nullptr;
    if (m_LiveBlocks.SetAt(ptr, place) == AddressBitmap::SetResult::kNoMemory)
    {
        // An unrecorded block could not be recognised later, so it is given back and the caller
        // sees an ordinary failed allocation.
        GiveBack(ptr, nullptr);
        return nullptr;
    }
    return ptr;
}

void IphoneNewLabelAllocator::GiveBack(void* ptr, const void* place)
{
    if (!m_Cache.Put(ptr, place))
        free(ptr);
}

void IphoneNewLabelAllocator::ThreadCleanup()
{
    m_Cache.ReleaseCallingThreadBlocks();
    m_SmallBlocks.ReleaseCallingThreadBlocks();
}

bool IphoneNewLabelAllocator::Forget(void* ptr, const void** place)
{
    return m_LiveBlocks.Clear(ptr, place);
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment <= IphoneNewLabelAllocatorFile::kKeptAlignment)
    {
        if constexpr (SmallBlockHeap::kUsedByAllocators)
        {
            if (void* small = m_SmallBlocks.Allocate(size))
                return small;
        }
        // The place travels with the block: Take fills it in, Record stores it beside the address,
        // and Forget hands it back for Put on release.
        const void* place = nullptr;
        if (void* kept = m_Cache.Take(size, &place))
            return Record(kept, place);
        size = m_Cache.GetSystemRequestSize(size);
    }
    void* ptr = nullptr;
    // Alignments up to 8 go to malloc; 16 may be served by the sources above, but takes
    // posix_memalign once it gets here.
    if (alignment > 8)
    {
        if (posix_memalign(&ptr, alignment, size) != 0)
            return nullptr;
    }
    else
    {
        ptr = malloc(size);
    }
    LowLevelAllocator::AdviseHugePages(ptr, size);
    return Record(ptr);
}

void* IphoneNewLabelAllocator::MoveSmallBlock(void* ptr, size_t size, size_t alignment)
{
    // Size zero acts as a release and returns null, matching the realloc path for system blocks.
    if (size == 0)
    {
        m_SmallBlocks.TryDeallocate(ptr);
        return nullptr;
    }
    const size_t had = m_SmallBlocks.GetBlockSize(ptr);
    // A block of 64 bytes asked to become 40 keeps its address; asked to become 100, it moves.
    if (alignment <= IphoneNewLabelAllocatorFile::kKeptAlignment && size <= had)
        return ptr;
    void* fresh = Allocate(size, alignment);
    // On failure the old block stays live and unchanged, so the caller still owns it.
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, ptr, std::min(size, had));
    m_SmallBlocks.TryDeallocate(ptr);
    return fresh;
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, size_t alignment)
{
    // An address in the small heap's range must not reach realloc or free, which know nothing of
    // it.
    if (m_SmallBlocks.IsInRange(ptr))
        return m_SmallBlocks.Contains(ptr) ? MoveSmallBlock(ptr, size, alignment) : nullptr;
    if (size != 0 && alignment > 8)
    {
        // realloc cannot keep a larger alignment: move to a fresh aligned block.
        void* fresh = nullptr;
        if (posix_memalign(&fresh, alignment, size) != 0)
            return nullptr;
        LowLevelAllocator::AdviseHugePages(fresh, size);
        fresh = Record(fresh);
        if (fresh == nullptr)
            return nullptr;
        if (ptr != nullptr && Forget(ptr))
        {
            // The copy is bounded by both sizes, and the old one has to be read before free.
            memcpy(fresh, ptr, std::min(size, malloc_usable_size(ptr)));
            free(ptr);
        }
        return fresh;
    }

    // The block leaves the record before realloc releases it: once released, another thread may
    // get the same address and record it.
    const bool owned = ptr != nullptr && Forget(ptr);
    void* moved = realloc(ptr, size);
    if (moved == nullptr)
    {
        // realloc(ptr, 0) released the block; any other null left it live.
        if (owned && size != 0)
            m_LiveBlocks.Set(ptr);
        return nullptr;
    }
    LowLevelAllocator::AdviseHugePages(moved, size);
    return Record(moved);
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    if (m_SmallBlocks.IsInRange(ptr))
    {
        m_SmallBlocks.TryDeallocate(ptr);
        return;
    }
    const void* place = nullptr;
    // The entry is cleared before the block is given back, since a later clear could erase the
    // entry of a new owner of the same address.
    Forget(ptr, &place);
    GiveBack(ptr, place);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (m_SmallBlocks.IsInRange(ptr))
        return m_SmallBlocks.TryDeallocate(ptr);
    const void* place = nullptr;
    // Unlike in Deallocate, a pointer absent from the record is left untouched and answered with
    // false.
    if (ptr == nullptr || !Forget(ptr, &place))
        return false;
    GiveBack(ptr, place);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    if (m_SmallBlocks.IsInRange(ptr))
        return m_SmallBlocks.Contains(ptr);
    return ptr != nullptr && m_LiveBlocks.Test(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    if (m_SmallBlocks.IsInRange(ptr))
        return m_SmallBlocks.GetBlockSize(ptr);
    // This is the usable size, which can exceed the size that was requested.
    return malloc_usable_size(const_cast<void*>(ptr));
}

size_t IphoneNewLabelAllocator::GetReservedMemorySize() const
{
    // A shared heap is counted once, by the allocator whose record it is.
    const size_t spans = &m_SmallBlocks == &m_OwnSmallBlocks ? m_SmallBlocks.GetSpanBytes() : 0;
    return BaseAllocator::GetReservedMemorySize() + spans;
}
