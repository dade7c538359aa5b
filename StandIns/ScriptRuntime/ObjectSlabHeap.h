#pragma once
// Where small script objects live. Parsers and model readers make and drop hundreds of thousands of
// small objects between two safe points; going to the memory manager for each costs more than the
// object's own work, and blocks handed out again in the order they were freed scatter a freshly built
// tree over memory, so walking it misses the caches. So each thread carves blocks of one 16-byte size
// class (16 to 512 bytes) out of 64 KiB slabs and hands them out in address order (how, and where
// slabs come from and go: at ObjectSlabHeap).
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace ScriptRuntime
{
struct ObjectSlab;

// A slab keeps a bitmap of its free blocks, the owning thread takes free blocks a bitmap word at a
// time from the lowest address up, and a freed block sets its bit again (a plain store on the owning
// thread, one atomic OR on any other), so a freed tree's memory is handed out again front to back.
// Slabs come from the memory manager under the managed heap's label (the label accounts every slab,
// in use or idle); larger blocks, and blocks of threads without a heap, go to the memory manager
// directly. A thread's slabs that hold no object are given back once the thread holds more than
// kMaxIdleBytes of slabs; at thread end the slabs still holding objects pass to the next thread that
// needs a slab of their class.
struct ObjectSlabHeap
{
    static constexpr size_t kGranule = 16;
    static constexpr uint32_t kClassCount = 32; // blocks of 16 to 512 bytes
    static constexpr size_t kLargestSlabBlock = kGranule * kClassCount;
    static constexpr size_t kSlabSize = size_t(64) << 10;
    static constexpr size_t kMaxIdleBytes = size_t(32) << 20;

    struct SizeClass
    {
        ObjectSlab* slabs = nullptr;   // every slab of the class this heap owns
        ObjectSlab* current = nullptr; // the slab blocks are taken from
        uint32_t nextWord = 0;         // the next bitmap word of current to take
        uint64_t taken = 0;            // free blocks taken from word nextWord - 1 of current
        uint32_t slabCount = 0;        // the slabs in slabs
        // Slabs made or adopted since the last search of the class's slabs that found no free block, and
        // whether this thread freed into one of them since: a search reads every slab's header, so with
        // nothing freed it runs only once the class has grown by an eighth (blocks other threads freed
        // wait that long at most).
        uint32_t madeSinceSearch = 0;
        bool ownerFreedSinceSearch = false;
    };
    SizeClass classes[kClassCount + 1];
    size_t slabBytes = 0;      // slabs this heap owns
    size_t freedSinceTrim = 0; // bytes freed into this heap's slabs on its thread since the last trim
};

// The size class (1 to kClassCount) of a block of totalSize bytes, or 0 when it is not carved from slabs.
constexpr uint32_t ObjectBlockClassOf(size_t totalSize)
{
    return totalSize == 0 || totalSize > ObjectSlabHeap::kLargestSlabBlock
               ? 0u
               : static_cast<uint32_t>((totalSize + ObjectSlabHeap::kGranule - 1) / ObjectSlabHeap::kGranule);
}

// What a new block holds: zeroes, or whatever the memory held (for a caller that writes every byte before
// anything reads it). A slab's block is zeroed either way: its former object's bytes are cheap to clear.
enum class BlockFill
{
    kZeroed,
    kUnzeroedWhenLarge,
};

// A zeroed, 16-aligned block of totalSize bytes; *sizeClass receives its class (0: from the memory
// manager). The heap may be null (a thread without state). Null when memory runs out.
void* AllocateObjectBlock(ObjectSlabHeap* heap, size_t totalSize, uint32_t* sizeClass,
                          BlockFill fill = BlockFill::kZeroed);
// Frees a block on any thread; heap is the calling thread's (may be null), which counts what it frees.
void FreeObjectBlock(ObjectSlabHeap* heap, void* block, uint32_t sizeClass);
// Blocks freed together, in order, as FreeObjectBlock frees each: a run of them in one bitmap word of
// another thread's slab sets its bits with one atomic OR.
struct FreedBlock
{
    void* block;
    uint32_t sizeClass;
};
void FreeObjectBlocks(ObjectSlabHeap* heap, const FreedBlock* blocks, size_t count);
// Gives the heap's slabs that hold no object back to the memory manager while it owns more than
// kMaxIdleBytes, once the thread has freed a quarter of that since the last time (cheap otherwise).
void TrimObjectSlabs(ObjectSlabHeap* heap);
// The thread ends: slabs without objects go back to the memory manager, the others wait for a thread
// that needs a slab of their class.
void ReleaseObjectSlabs(ObjectSlabHeap* heap);
} // namespace ScriptRuntime
