#pragma once
// The allocator of an animator's lasting bound data (its avatar data, its playables' caches and value
// arrays): its blocks come from the engine's paged blocks (Runtime/Allocator/PagedBlocks.h) under its
// label, so the data of animators bound one after another lies together on few pages, however many
// holes the bindings of other animators left when they were freed. Any thread, as the pages.
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cstdint>

namespace kinetra::memory
{
class PooledAllocator final : public RuntimeBaseAllocator
{
public:
    explicit PooledAllocator(MemLabelId label) : m_Label(label) {}
    void* Allocate(uint64_t size, uint64_t alignment) override;
    // Frees with this allocator's label; null is ignored.
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
};
} // namespace kinetra::memory
