#pragma once
// Serves straight from the system heap. One instance is the memory manager's bootstrap allocator
// (everything before activation and after shutdown, and the Bootstrap label), another serves
// NewDelete. It keeps no statistics; it does keep a record of its live blocks, because asking the
// system heap about a pointer it did not hand out is undefined (and fatal under the sanitizer),
// while the manager's ownership search asks every allocator about any pointer.
// Blocks of up to SmallBlockHeap::kMaxBlockSize bytes (alignment up to 16) come from a heap of small
// blocks kept per thread, which knows its own blocks by their range and headers; the record holds
// the rest. Any thread: the system heap locks itself, the record needs no lock (see AddressBitmap).
#include "Runtime/Allocator/AddressBitmap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/SmallBlockHeap.h"
#include "Runtime/Allocator/SystemBlockCache.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    // recordOf: the allocator whose record of live blocks (and heap of small blocks) this one shares (it must outlive this one);
    // null keeps a record of its own. The NewDelete instance keeps its blocks in the bootstrap instance's
    // record: both serve from the one system heap, so each releases the other's blocks, and blocks that
    // outlive the manager's shutdown (which destroys the NewDelete instance) are still released by the
    // bootstrap instance, as the system heap would release them: a library's static objects give their
    // memory back after the engine's end.
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete", IphoneNewLabelAllocator* recordOf = nullptr);
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* ptr, size_t size, size_t alignment) override;
    void Deallocate(void* ptr) override;
    // One record look-up decides and releases, instead of Contains and then Deallocate.
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    // The spans of small blocks.
    size_t GetReservedMemorySize() const override;
    // Gives the calling thread's kept blocks back to the system heap (small blocks to the heap's pool).
    void ThreadCleanup() override;

    // The heap of small blocks this allocator serves from (its own, or the record owner's).
    SmallBlockHeap& GetSmallBlocks() const { return m_SmallBlocks; }

private:
    // A small block moved to a new size or alignment: a fresh block, the data, the old one released.
    void* MoveSmallBlock(void* ptr, size_t size, size_t alignment);
    // Null when the record could not be extended; the block is then given back. place: where the
    // record kept the block's bit before it was released (null: found by walking the record).
    void* Record(void* ptr, const void* place = nullptr);
    // Whether the block was recorded (and is no longer); place (when given) receives where.
    bool Forget(void* ptr, const void** place = nullptr);
    // A kept block carries its place in the record, so taking it again sets its bit without a walk.
    void GiveBack(void* ptr, const void* place);

    AddressBitmap m_OwnRecord;
    AddressBitmap& m_LiveBlocks; // m_OwnRecord, or the record this allocator shares
    SmallBlockHeap m_OwnSmallBlocks;
    SmallBlockHeap& m_SmallBlocks; // m_OwnSmallBlocks, or the record owner's
    // Released blocks kept per thread for reuse; a reused block may be larger than asked for, as a system
    // heap block may.
    SystemBlockCache m_Cache;
};
