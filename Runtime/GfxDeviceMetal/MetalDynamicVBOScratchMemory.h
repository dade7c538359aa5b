#pragma once
// The Metal device's transient geometry memory: each acquisition carves a 64-byte-aligned block of
// the device's scratch buffer 0 and points the transient BufferMetal at it. When no block can be
// had the buffer is left with no storage and size 0, so that its map fails rather than reach a
// block of an earlier frame the GPU may still read.
//
// Threads: the thread writing the geometry; the scratch buffer's lock guards the allocation.
#include "Runtime/GfxDevice/DynamicVBOScratchMemory.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"

class MetalDynamicVBOScratchMemory : public DynamicVBOScratchMemory
{
public:
    explicit MetalDynamicVBOScratchMemory(MetalScratchBuffer& scratch) : m_Scratch(scratch) {}
    ~MetalDynamicVBOScratchMemory() override;
    MetalDynamicVBOScratchMemory(const MetalDynamicVBOScratchMemory&) = delete;
    MetalDynamicVBOScratchMemory& operator=(const MetalDynamicVBOScratchMemory&) = delete;

    void AcquireChunk(GfxBuffer* buffer, uint32_t size) override;
    // The allocation alone: true when a block was had.
    bool Allocate(uint32_t size);
    const MetalScratchAllocation& GetBlock() const { return m_Block; }
    uint32_t GetRequestedSize() const { return m_RequestedSize; }

private:
    MetalScratchBuffer& m_Scratch;
    MetalScratchAllocation m_Block; // its buffer retained
    uint32_t m_RequestedSize = 0;
};
