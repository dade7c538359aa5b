#include "StandIns/ScriptRuntime/ObjectSlabHeap.h"

#include "StandIns/ScriptRuntime/LabelAllocator.h"
#include "Runtime/Allocator/AsanPoisoning.h"
#include "Runtime/Logging/LogAssert.h"

#include <bit>
#include <cstring>
#include <mutex>

namespace ScriptRuntime
{
// A slab: this header, then blockCount blocks of one size class. Aligned to its size, so a block finds
// its slab by masking its address. A set bit in freeBits or ownerFreeBits is a free block. Only the
// owning thread clears bits (it takes whole words); other threads set bits in freeBits (atomic OR), the
// owner in ownerFreeBits (plain stores: it is the only thread that touches them).
struct ObjectSlab
{
    static constexpr uint32_t kMaxWords = 64;

    ObjectSlab* next;                   // in the owner's list of the class, or in the list of slabs without an owner
    std::atomic<ObjectSlabHeap*> owner; // null while no thread owns the slab
    uint32_t sizeClass;
    uint32_t blockSize;
    uint32_t blockCount;
    uint32_t wordCount;
    uint32_t indexMultiplier; // offset * indexMultiplier >> 32 is the block index (exact for slab offsets)
    // Set by a free since the owner last began to scan the slab: worth a scan when the owner needs blocks.
    std::atomic<bool> hasFrees;
    bool hasOwnerFrees; // the same for the owner's own frees
    alignas(64) std::atomic<uint64_t> freeBits[kMaxWords];
    uint64_t ownerFreeBits[kMaxWords];

    char* FirstBlock() { return reinterpret_cast<char*>(this) + sizeof(ObjectSlab); }
};
static_assert(sizeof(ObjectSlab) % 16 == 0, "blocks stay 16-byte aligned");
static_assert((ObjectSlabHeap::kSlabSize - sizeof(ObjectSlab)) / ObjectSlabHeap::kGranule <= ObjectSlab::kMaxWords * 64,
              "the bitmap covers a slab of the smallest blocks");

namespace ObjectSlabHeapCpp
{
// Slabs whose thread ended while they still held objects, for the next thread that needs their class.
std::mutex s_OwnerlessMutex;
ObjectSlab* s_Ownerless = nullptr; // under s_OwnerlessMutex
std::atomic<int32_t> s_OwnerlessCount{0};

ObjectSlab* SlabOf(void* block)
{
    return reinterpret_cast<ObjectSlab*>(reinterpret_cast<uintptr_t>(block) & ~(ObjectSlabHeap::kSlabSize - 1));
}

bool HoldsNoObject(ObjectSlab* slab)
{
    uint32_t free = 0;
    for (uint32_t w = 0; w < slab->wordCount; ++w)
        free += static_cast<uint32_t>(
            std::popcount(slab->freeBits[w].load(std::memory_order_acquire) | slab->ownerFreeBits[w]));
    return free == slab->blockCount;
}

ObjectSlab* MakeSlab(uint32_t sizeClass)
{
    void* memory = AllocateWithLabelAndOptions(ObjectSlabHeap::kSlabSize, ObjectSlabHeap::kSlabSize, kManagedHeapLabel,
                                               kAllocateMayFail, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    if (reinterpret_cast<uintptr_t>(memory) % ObjectSlabHeap::kSlabSize != 0)
        FatalErrorString("The memory manager did not align an object slab to its size");
    ObjectSlab* slab = new (memory) ObjectSlab();
    slab->next = nullptr;
    slab->sizeClass = sizeClass;
    slab->blockSize = sizeClass * static_cast<uint32_t>(ObjectSlabHeap::kGranule);
    slab->blockCount = static_cast<uint32_t>((ObjectSlabHeap::kSlabSize - sizeof(ObjectSlab)) / slab->blockSize);
    slab->wordCount = (slab->blockCount + 63) / 64;
    slab->indexMultiplier = static_cast<uint32_t>(((uint64_t{1} << 32) + slab->blockSize - 1) / slab->blockSize);
    slab->owner.store(nullptr, std::memory_order_relaxed);
    slab->hasFrees.store(false, std::memory_order_relaxed);
    slab->hasOwnerFrees = false;
    for (uint32_t w = 0; w < ObjectSlab::kMaxWords; ++w)
    {
        const uint32_t first = w * 64;
        const uint32_t bits = first >= slab->blockCount ? 0 : std::min<uint32_t>(64, slab->blockCount - first);
        slab->freeBits[w].store(bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1, std::memory_order_relaxed);
        slab->ownerFreeBits[w] = 0;
    }
    PoisonAllocatorMemory(slab->FirstBlock(), ObjectSlabHeap::kSlabSize - sizeof(ObjectSlab));
    return slab;
}

void FreeSlab(ObjectSlab* slab)
{
    UnpoisonAllocatorMemory(slab->FirstBlock(), ObjectSlabHeap::kSlabSize - sizeof(ObjectSlab));
    slab->~ObjectSlab();
    FreeWithLabel(slab, kManagedHeapLabel);
}

ObjectSlab* TakeOwnerless(uint32_t sizeClass)
{
    if (s_OwnerlessCount.load(std::memory_order_relaxed) == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_OwnerlessMutex);
    for (ObjectSlab** link = &s_Ownerless; *link != nullptr; link = &(*link)->next)
        if ((*link)->sizeClass == sizeClass)
        {
            ObjectSlab* slab = *link;
            *link = slab->next;
            slab->next = nullptr;
            s_OwnerlessCount.fetch_sub(1, std::memory_order_relaxed);
            return slab;
        }
    return nullptr;
}

// Makes the next slab of the class (after current, round the list) that had blocks freed since it was
// last scanned the current one. False when there is none.
bool MoveToSlabWithFrees(ObjectSlabHeap::SizeClass& state)
{
    ObjectSlab* start = state.current != nullptr && state.current->next != nullptr ? state.current->next : state.slabs;
    ObjectSlab* slab = start;
    while (slab != nullptr)
    {
        if (slab->hasOwnerFrees || slab->hasFrees.load(std::memory_order_seq_cst))
        {
            // Cleared before the scan (whose first read of each word is sequentially consistent too, so it
            // sees every bit set before the clear). A block another thread frees meanwhile may be missed
            // (its flag was set before the clear, its bit after the scan passed): it waits for the slab's
            // next flag.
            slab->hasOwnerFrees = false;
            slab->hasFrees.store(false, std::memory_order_seq_cst);
            state.current = slab;
            state.nextWord = 0;
            return true;
        }
        slab = slab->next != nullptr ? slab->next : state.slabs;
        if (slab == start)
            break;
    }
    return false;
}

// A class searches its slabs for freed blocks, when this thread freed none into them, once it has grown
// by 1/kGrowthBetweenSearches of its slabs: a search for each new slab made growing to n slabs cost n^2/2
// reads of slab headers that share a cache set.
constexpr uint32_t kGrowthBetweenSearches = 8;

// Fills state.taken with free blocks of the class, taking a new slab when no slab has any. False when
// memory runs out.
bool TakeFreeBlocks(ObjectSlabHeap* heap, ObjectSlabHeap::SizeClass& state, uint32_t sizeClass)
{
    for (;;)
    {
        if (ObjectSlab* slab = state.current)
            while (state.nextWord < slab->wordCount)
            {
                const uint32_t w = state.nextWord++;
                std::atomic<uint64_t>& word = slab->freeBits[w];
                state.taken = slab->ownerFreeBits[w];
                slab->ownerFreeBits[w] = 0;
                if (word.load(std::memory_order_seq_cst) != 0)
                    state.taken |= word.exchange(0, std::memory_order_acquire);
                if (state.taken != 0)
                    return true;
            }
        if (state.ownerFreedSinceSearch || state.madeSinceSearch >= state.slabCount / kGrowthBetweenSearches)
        {
            if (MoveToSlabWithFrees(state))
                continue;
            state.ownerFreedSinceSearch = false;
            state.madeSinceSearch = 0;
        }
        ObjectSlab* slab = TakeOwnerless(sizeClass);
        if (slab == nullptr)
            slab = MakeSlab(sizeClass);
        if (slab == nullptr)
            return false;
        slab->owner.store(heap, std::memory_order_relaxed);
        if (state.current != nullptr)
        {
            slab->next = state.current->next;
            state.current->next = slab;
        }
        else
        {
            slab->next = state.slabs;
            state.slabs = slab;
        }
        heap->slabBytes += ObjectSlabHeap::kSlabSize;
        ++state.slabCount;
        ++state.madeSinceSearch;
        state.current = slab;
        state.nextWord = 0;
    }
}

// Puts the blocks the heap took but did not hand out back into the current slab's bitmap.
void ReturnTaken(ObjectSlabHeap::SizeClass& state)
{
    if (state.taken != 0)
        state.current->ownerFreeBits[state.nextWord - 1] |= state.taken;
    state.taken = 0;
}
} // namespace ObjectSlabHeapCpp

void* AllocateObjectBlock(ObjectSlabHeap* heap, size_t totalSize, uint32_t* sizeClass, BlockFill fill)
{
    using namespace ObjectSlabHeapCpp;
    const uint32_t cls = heap != nullptr ? ObjectBlockClassOf(totalSize) : 0;
    *sizeClass = cls;
    if (cls == 0)
        return fill == BlockFill::kZeroed
                   ? AllocateZeroedWithLabel(1, totalSize, 16, kManagedHeapLabel, kAllocateMayFail, __FILE__, __LINE__)
                   : AllocateWithLabelAndOptions(totalSize, 16, kManagedHeapLabel, kAllocateMayFail, __FILE__, __LINE__);
    ObjectSlabHeap::SizeClass& state = heap->classes[cls];
    if (state.taken == 0 && !TakeFreeBlocks(heap, state, cls))
        return nullptr;
    const uint32_t index = (state.nextWord - 1) * 64 + static_cast<uint32_t>(std::countr_zero(state.taken));
    state.taken &= state.taken - 1;
    const size_t blockSize = size_t(cls) * ObjectSlabHeap::kGranule;
    char* block = state.current->FirstBlock() + index * blockSize;
    UnpoisonAllocatorMemory(block, blockSize);
    // A granule at a time: most objects take a few granules, where the string instruction the compiler
    // picks for a fill of unknown length pays its start-up on every object.
    for (size_t offset = 0; offset < blockSize; offset += ObjectSlabHeap::kGranule)
        std::memset(block + offset, 0, ObjectSlabHeap::kGranule);
    return block;
}

namespace ObjectSlabHeapCpp
{
uint32_t BlockIndexOf(ObjectSlab* slab, void* block)
{
    const uint64_t offset = static_cast<uint64_t>(static_cast<char*>(block) - slab->FirstBlock());
    return static_cast<uint32_t>((offset * slab->indexMultiplier) >> 32);
}

// Whether the block is the calling thread's to free with plain stores: its slab is the heap's.
bool FreesAsOwner(ObjectSlabHeap* heap, void* block, uint32_t sizeClass)
{
    return sizeClass == 0 || (heap != nullptr && SlabOf(block)->owner.load(std::memory_order_relaxed) == heap);
}

// Sets the free bits of another thread's slab's word. The flag before the bits: once a bit is set the
// slab may hold no object, and its owner may give it back at once, so the bits are the last thing this
// thread touches of it.
void SetForeignFreeBits(ObjectSlab* slab, uint32_t word, uint64_t bits)
{
    if (!slab->hasFrees.load(std::memory_order_seq_cst))
        slab->hasFrees.store(true, std::memory_order_seq_cst);
    slab->freeBits[word].fetch_or(bits, std::memory_order_seq_cst);
}
} // namespace ObjectSlabHeapCpp

void FreeObjectBlock(ObjectSlabHeap* heap, void* block, uint32_t sizeClass)
{
    using namespace ObjectSlabHeapCpp;
    if (sizeClass == 0)
    {
        FreeWithLabel(block, kManagedHeapLabel);
        return;
    }
    ObjectSlab* slab = SlabOf(block);
    const uint32_t index = BlockIndexOf(slab, block);
    PoisonAllocatorMemory(block, slab->blockSize); // before the bit: once set, the owner may hand it out
    const uint64_t bit = uint64_t{1} << (index % 64);
    if (heap != nullptr && slab->owner.load(std::memory_order_relaxed) == heap)
    {
        slab->ownerFreeBits[index / 64] |= bit;
        slab->hasOwnerFrees = true;
        heap->classes[sizeClass].ownerFreedSinceSearch = true;
        heap->freedSinceTrim += slab->blockSize;
        return;
    }
    SetForeignFreeBits(slab, index / 64, bit);
}

void FreeObjectBlocks(ObjectSlabHeap* heap, const FreedBlock* blocks, size_t count)
{
    using namespace ObjectSlabHeapCpp;
    size_t i = 0;
    while (i < count)
    {
        if (FreesAsOwner(heap, blocks[i].block, blocks[i].sizeClass))
        {
            FreeObjectBlock(heap, blocks[i].block, blocks[i].sizeClass);
            ++i;
            continue;
        }
        // Every block of the run is poisoned before any of its bits is set: the slab stays owned by its
        // thread, with the run's blocks still taken, until the one OR.
        ObjectSlab* slab = SlabOf(blocks[i].block);
        const uint32_t word = BlockIndexOf(slab, blocks[i].block) / 64;
        uint64_t bits = 0;
        for (; i < count && blocks[i].sizeClass != 0 && SlabOf(blocks[i].block) == slab; ++i)
        {
            const uint32_t index = BlockIndexOf(slab, blocks[i].block);
            if (index / 64 != word)
                break;
            PoisonAllocatorMemory(blocks[i].block, slab->blockSize);
            bits |= uint64_t{1} << (index % 64);
        }
        SetForeignFreeBits(slab, word, bits);
    }
}

void TrimObjectSlabs(ObjectSlabHeap* heap)
{
    using namespace ObjectSlabHeapCpp;
    if (heap->freedSinceTrim < ObjectSlabHeap::kMaxIdleBytes / 4 || heap->slabBytes <= ObjectSlabHeap::kMaxIdleBytes)
        return;
    heap->freedSinceTrim = 0;
    for (ObjectSlabHeap::SizeClass& state : heap->classes)
        for (ObjectSlab** link = &state.slabs; *link != nullptr && heap->slabBytes > ObjectSlabHeap::kMaxIdleBytes;)
        {
            ObjectSlab* slab = *link;
            // No object in it means no thread can free into it: it is the heap's alone.
            if (slab == state.current || !HoldsNoObject(slab))
            {
                link = &slab->next;
                continue;
            }
            *link = slab->next;
            heap->slabBytes -= ObjectSlabHeap::kSlabSize;
            --state.slabCount;
            FreeSlab(slab);
        }
}

void ReleaseObjectSlabs(ObjectSlabHeap* heap)
{
    using namespace ObjectSlabHeapCpp;
    for (ObjectSlabHeap::SizeClass& state : heap->classes)
    {
        ReturnTaken(state);
        while (ObjectSlab* slab = state.slabs)
        {
            state.slabs = slab->next;
            if (HoldsNoObject(slab))
            {
                FreeSlab(slab);
                continue;
            }
            // Other threads free into it from now on; the owner's frees join theirs.
            slab->owner.store(nullptr, std::memory_order_release);
            for (uint32_t w = 0; w < slab->wordCount; ++w)
                if (slab->ownerFreeBits[w] != 0)
                {
                    slab->freeBits[w].fetch_or(slab->ownerFreeBits[w], std::memory_order_release);
                    slab->ownerFreeBits[w] = 0;
                }
            slab->hasFrees.store(true, std::memory_order_seq_cst);
            std::lock_guard<std::mutex> lock(s_OwnerlessMutex);
            slab->next = s_Ownerless;
            s_Ownerless = slab;
            s_OwnerlessCount.fetch_add(1, std::memory_order_relaxed);
        }
        state = ObjectSlabHeap::SizeClass();
    }
    heap->slabBytes = 0;
    heap->freedSinceTrim = 0;
}
} // namespace ScriptRuntime
