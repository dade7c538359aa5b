#pragma once
// A heap block shared by the renderers and their geometry jobs, copied on write: each holder owns one
// reference, and a writer with other holders takes a copy first. Block derives from SharedBlock<Block>
// and gives `static Block* Create(MemLabelId)` and `void CopyContentsFrom(const Block&)`.
//
// Threads: references are taken and dropped from any thread; only a block with one holder is written.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <atomic>
#include <cstdint>

template <class Block> class SharedBlock
{
public:
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The holder that drops the last reference frees the block.
    void Release() const
    {
        // Acquire with the release: the last holder sees every other holder's reads done (one
        // read-modify-write rather than a separate fence, which the thread sanitizer does not follow).
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        Block* self = const_cast<Block*>(static_cast<const Block*>(this));
        QUARN_DELETE(self, m_Label);
    }
    // Acquire: a count of 1 seen here comes after every other holder's reads (so writing is safe).
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // This block when it has one holder; otherwise a copy with one holder, this block losing the
    // caller's reference. The caller stores the result in place of this block.
    Block* Unshare()
    {
        if (GetRefCount() == 1)
            return static_cast<Block*>(this);
        Block* copy = Block::Create(m_Label);
        copy->CopyContentsFrom(static_cast<const Block&>(*this));
        Release();
        return copy;
    }

protected:
    explicit SharedBlock(MemLabelId label) : m_Label(label) {}
    ~SharedBlock() = default;

private:
    MemLabelId m_Label;
    mutable std::atomic<int32_t> m_RefCount{1};
};
