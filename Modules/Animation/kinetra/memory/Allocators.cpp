/*
 * Requests go either straight to the engine under a label or to a bump cursor that is aligned up,
 * checked against the room left and moved past the request. The chained form keeps a singly linked
 * list whose tail is m_Current; both Allocate and Reserve append there and move the cursor into
 * the new block, so room left in earlier blocks is not used again. Release walks the list from
 * m_Head, after which every pointer handed out from the chain dangles.
 */
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include "Runtime/Allocator/AllocationFunctions.h"

namespace kinetra::memory
{
namespace AllocatorsDetail
{
// Relies on alignment being a power of two, since the mask clears the low bits: 24 at 16 gives 39
// & ~15 = 32, and 32 stays 32.
uintptr_t AlignUp(uintptr_t value, uint64_t alignment)
{
    return (value + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
}
} // namespace AllocatorsDetail
using AllocatorsDetail::AlignUp;

void* HeapAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return AllocateWithLabel(size, m_Label, alignment, kAllocationSite, __LINE__);
}

void HeapAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeWithLabel(pointer, m_Label);
}

void* InPlaceAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    const uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_BufferBegin) + m_BufferSize;
    // Compared as remaining room so that a huge size cannot wrap the address around.
    if (aligned > end || size > end - aligned)
        return nullptr;
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}

ChainedAllocator::Block* ChainedAllocator::OpenBlock(uint64_t size, uint64_t alignment)
{
    // A request above the block size gets a block of its own size: 5000 with 4096-byte blocks
    // gives a payload of 5000.
    const uint64_t payload = size > m_BlockSize ? size : m_BlockSize;
    const uint64_t unit = alignment <= 16 ? 16 : alignment;
    // The block is only 16-aligned: above 16, aligning the payload may skip up to alignment - 1 bytes
    // more than the rounded header accounts for.
    const uint64_t slack = alignment <= 16 ? 0 : alignment - 1;
    const uint64_t header = AlignUp(sizeof(Block), unit);
    if (payload > UINT64_MAX - header - slack - unit)
        return nullptr;
    // With alignment 64, a 24-byte Block and a 4096-byte payload, this is 64 + 4096 + 63 = 4223.
    // If memory sits 48 past a multiple of 64, the payload starts 80 bytes in and ends at 4176,
    // still inside.
    const uint64_t total = header + AlignUp(payload, unit) + slack;
    void* memory = AllocateWithLabelAndOptions(total, 16, m_Label, kAllocateMayFail, kAllocationSite, __LINE__);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->payloadSize = payload;
    block->payloadBegin =
        reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(memory) + sizeof(Block), alignment));
    return block;
}

void* ChainedAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    if (m_Head == nullptr)
    {
        Block* first = OpenBlock(size, alignment);
        if (first == nullptr)
            return nullptr;
        m_Head = m_Current = first;
        m_Cursor = first->payloadBegin;
    }
    uintptr_t aligned = AlignUp(reinterpret_cast<uintptr_t>(m_Cursor), alignment);
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Current->payloadBegin) + m_Current->payloadSize;
    if (aligned > end || size > end - aligned)
    {
        Block* next = OpenBlock(size, alignment);
        if (next == nullptr)
            return nullptr;
        // The current block is the tail, so its next is null and this link drops no block.
        m_Current->next = next;
        m_Current = next;
        // OpenBlock has already aligned the payload and sized it for this request, so no second
        // room check is needed.
        aligned = reinterpret_cast<uintptr_t>(next->payloadBegin);
    }
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}

bool ChainedAllocator::Reserve(uint64_t size)
{
    if (size == 0)
        return true;
    const uint64_t header = AlignUp(sizeof(Block), 16);
    if (size > UINT64_MAX - header - 16)
        return false;
    void* memory =
        AllocateWithLabelAndOptions(AlignUp(size, 16) + header, 16, m_Label, kAllocateMayFail, kAllocationSite, __LINE__);
    if (memory == nullptr)
        return false;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    block->payloadSize = size;
    block->payloadBegin = reinterpret_cast<uint8_t*>(AlignUp(reinterpret_cast<uintptr_t>(memory) + sizeof(Block), 16));
    if (m_Current != nullptr)
    {
        // Blocks after the current one (none in a chain that only grows) stay linked behind the new one.
        block->next = m_Current->next;
        m_Current->next = block;
    }
    else
        m_Head = block;
    m_Current = block;
    m_Cursor = block->payloadBegin;
    return true;
}

void ChainedAllocator::Release()
{
    for (Block* block = m_Head; block != nullptr;)
    {
        // Read before the free, because the link lives inside the block being freed.
        Block* next = block->next;
        FreeWithLabel(block, m_Label);
        block = next;
    }
    // A null head is what makes the next Allocate open a first block.
    m_Head = m_Current = nullptr;
    m_Cursor = nullptr;
}
} // namespace kinetra::memory
