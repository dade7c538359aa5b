/*
 * Forwards both calls to the paged blocks under one label, so a block is freed with its allocation
 * label.
 */
#include "Modules/Animation/kinetra/memory/PooledAllocator.h"

#include "Runtime/Allocator/PagedBlocks.h"

namespace kinetra::memory
{
void* PooledAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    return PagedBlocks::Allocate(size, alignment, m_Label);
}

void PooledAllocator::Deallocate(void* pointer)
{
    PagedBlocks::Deallocate(pointer, m_Label);
}
} // namespace kinetra::memory
