#pragma once
// Device memory a transient geometry buffer may be paired with: each acquisition points the buffer
// at a fresh block of the device's per-frame memory, so blocks the GPU may still read are never
// written again. Made by the device with its transient buffer; destroyed through the virtual
// destructor by the geometry code that keeps the pair.
//
// Threads: the thread that writes the buffer's geometry.
#include <cstdint>

class GfxBuffer;

class DynamicVBOScratchMemory
{
public:
    virtual ~DynamicVBOScratchMemory() = default;
    // size bytes of fresh memory behind the buffer, whose size becomes size (0 when none could be had).
    virtual void AcquireChunk(GfxBuffer* buffer, uint32_t size) = 0;
};
