/*
 * Gives transient geometry its memory by replacing the one block held in m_Block and handing it to
 * the buffer being written.
 */
#include "Runtime/GfxDeviceMetal/MetalDynamicVBOScratchMemory.h"

#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "StandIns/Metal/Metal.h"

MetalDynamicVBOScratchMemory::~MetalDynamicVBOScratchMemory()
{
    MTLRelease(m_Block.buffer);
    m_Block.contents = nullptr;
}

bool MetalDynamicVBOScratchMemory::Allocate(uint32_t size)
{
    m_RequestedSize = size;
    MTLRelease(m_Block.buffer);
    // Emptied first, so that a failed allocation cannot leave the previous block in place.
    m_Block = MetalScratchAllocation();
    m_Scratch.Allocate(size, &m_Block, MetalScratchBuffer::kAlignment);
    return m_Block.buffer != nullptr && m_Block.contents != nullptr;
}

void MetalDynamicVBOScratchMemory::AcquireChunk(GfxBuffer* buffer, uint32_t size)
{
    // Runs before the null check, so the block and requested size change even without a buffer.
    const bool had = Allocate(size);
    if (buffer == nullptr)
        return;
    auto& target = *static_cast<BufferMetal*>(buffer);
    if (had)
        target.AdoptBlock(m_Block);
    else
        target.AdoptBlock(MetalScratchAllocation());
}
