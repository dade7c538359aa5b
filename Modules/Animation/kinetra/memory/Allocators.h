#pragma once
// The allocators every creation and destruction of animation runtime data takes: the caller picks
// where the data lives by the allocator it passes. HeapAllocator takes one engine block per request
// under its label; InPlaceAllocator carves requests out of a buffer its caller holds; ChainedAllocator
// bumps through a chain of large blocks that an asset frees all at once. None of them locks: a heap
// allocator may be used from any thread, the other two by one thread at a time.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

namespace kinetra
{
class RuntimeBaseAllocator
{
public:
    virtual ~RuntimeBaseAllocator() = default;
    // size bytes aligned to alignment (a power of two), or null.
    virtual void* Allocate(uint64_t size, uint64_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;

    template <class T> T* Construct(uint64_t count = 1)
    {
        return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
    }
};

namespace memory
{
// Where heap blocks of the animation runtime are recorded as taken.
inline constexpr const char* kAllocationSite = "Modules/Animation/kinetra/memory";

class HeapAllocator final : public RuntimeBaseAllocator
{
public:
    explicit HeapAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(uint64_t size, uint64_t alignment) override;
    // Frees with this allocator's label; null is ignored.
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};

class InPlaceAllocator final : public RuntimeBaseAllocator
{
public:
    InPlaceAllocator(void* buffer, uint64_t size)
        : m_Cursor(static_cast<uint8_t*>(buffer)), m_BufferBegin(static_cast<uint8_t*>(buffer)), m_BufferSize(size)
    {
    }
    // Null, with the cursor unchanged, when the request would end past the buffer.
    void* Allocate(uint64_t size, uint64_t alignment) override;
    // The buffer is its owner's: nothing comes back before the owner frees it.
    void Deallocate(void*) override {}
    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    uint8_t* m_Cursor;
    uint8_t* m_BufferBegin;
    uint64_t m_BufferSize;
};

class ChainedAllocator final : public RuntimeBaseAllocator
{
public:
    // The header at the start of each engine block of the chain.
    struct Block
    {
        Block* next;
        uint8_t* payloadBegin;
        uint64_t payloadSize;
    };
    static constexpr uint64_t kDefaultBlockSize = 4096;

    explicit ChainedAllocator(MemLabelId label, uint64_t blockSize = kDefaultBlockSize)
        : m_BlockSize(blockSize), m_Label(label)
    {
    }
    ~ChainedAllocator() override { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Null when a new block is needed and the engine gives none; the blocks already in the chain stay.
    void* Allocate(uint64_t size, uint64_t alignment) override;
    // Memory comes back only with the whole chain.
    void Deallocate(void*) override {}
    // Makes the next allocations of a block of known size (a blob about to be read) land in one block:
    // a fresh block of exactly size bytes (16-aligned data) becomes the current one. Size 0 does
    // nothing. False, with the chain unchanged, when the engine gives no memory.
    bool Reserve(uint64_t size);
    // Frees every block; the allocator can be used again and starts a new chain.
    void Release();

    const Block* GetHead() const { return m_Head; }
    const Block* GetCurrent() const { return m_Current; }
    const uint8_t* GetCursor() const { return m_Cursor; }

private:
    Block* OpenBlock(uint64_t size, uint64_t alignment);

    Block* m_Head = nullptr;
    Block* m_Current = nullptr;
    uint8_t* m_Cursor = nullptr;
    uint64_t m_BlockSize;
    MemLabelId m_Label;
};
} // namespace memory
} // namespace kinetra
