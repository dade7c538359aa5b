#pragma once
// The Metal device's GfxBuffer: its bytes live in blocks of a ring of its own (a MetalScratchBuffer
// whose chunks are the buffer's size). A write to a dynamic buffer whose block the GPU may still
// read goes to a fresh block seeded with the old contents; a block whose frame has completed is
// written in place. Compute kinds keep a 32-bit counter word in front of their data. Immutable
// vertex and index buffers made without data are private: writes reach them by a staging blit.
// Threads: the thread that drives the device; MapDirect and the direct write's Unmap on the main
// thread while the device thread runs (direct-write buffers only, which never move to fresh blocks).
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "Runtime/ThreadPrimitives/Semaphore.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class MTLCommandBuffer;

class BufferMetal : public GfxBuffer
{
public:
    static constexpr uint32_t kComputeTargets = 0x1F0;
    static constexpr uint32_t kCounterTargets = 0xC0;
    static constexpr uint32_t kCounterBytes = 4;

    explicit BufferMetal(const GfxBufferDesc& desc) : GfxBuffer(desc) {}
    ~BufferMetal() override;

    // Storage for the description's size (one byte for none, with the console line), filled with
    // the data when given.
    void Allocate(const void* data);
    // A CPU pointer to length bytes at offset (0: to the end), in a block the GPU no longer reads
    // (for private storage, in the staging block); null without storage or when the range leaves
    // the block.
    void* Map(uint32_t offset, uint32_t length);
    // The block's last use is this frame; private storage receives the first length bytes written
    // (at most the mapped range) from the staging block by a blit after the open render pass.
    void Unmap(uint32_t length);
    bool IsPrivate() const;
    // A draw reads the block in this frame.
    void StampUse();
    void ReleaseStorage();
    // A transient buffer's storage: the block (its buffer retained here), the size its length; an
    // empty block leaves no storage and size 0.
    void AdoptBlock(const MetalScratchAllocation& block);
    bool OwnsStorage() const { return m_Ring != nullptr; }
    uint32_t GetTransientSize() const { return m_TransientSize; }

    const MetalScratchAllocation& GetAllocation() const { return m_Current; }
    bool IsDynamic() const { return m_Dynamic; }
    bool WasCarriedOver() const { return m_CarriedOver; }
    // 4 for compute kinds (the counter word), else 0.
    uint32_t GetDataOffset() const { return m_DataOffset; }
    // The block's bytes: the buffer's size plus the counter word.
    uint32_t GetBlockLength() const { return m_BlockLength; }
    const std::string& GetName() const { return m_Name; }
    // Compute kinds and target bit 9: named "Compute_<id>" and found by their ID.
    bool IsRegistered() const { return (GetDesc().target & kRegisteredTargets) != 0; }
    bool HasCounter() const { return (GetDesc().target & kCounterTargets) != 0; }

    // The main thread's write of a direct-write buffer (mode kGfxBufferModeDirect) while the device
    // thread owns the device, at offset after the counter word: waits until the device thread gave
    // the buffer its storage; null for every other mode.
    void* MapDirect(uint32_t offset, uint32_t length);

    // The command buffer that last wrote the buffer on the GPU (retained), handed over to a waiter.
    void SetLastGPUWriter(MTLCommandBuffer* commandBuffer);
    MTLCommandBuffer* TakeLastGPUWriter();
    // The command buffer that last used the counter word on the GPU (retained).
    void SetLastCounterWriter(MTLCommandBuffer* commandBuffer);
    MTLCommandBuffer* GetLastCounterWriter() const { return m_LastCounterWriter; }

private:
    static constexpr uint32_t kRegisteredTargets = kComputeTargets | 0x200;
    // Main-thread maps that may wait for the first storage (each consumes one signal).
    static constexpr int32_t kDirectWaiters = 1024;
    bool TakeBlock();
    void* MapStaging();
    void CopyStagingToStorage(uint32_t length);

    MetalScratchAllocation m_Current;
    MetalScratchAllocation m_Staging; // the open write's upload block, while the storage is private
    bool m_Fresh = false;             // a first block: its staging block starts zeroed
    std::unique_ptr<MetalScratchBuffer> m_Ring;
    int64_t m_MappedOffset = -1;
    int64_t m_MappedLength = -1;
    bool m_CarriedOver = false;
    std::string m_Name;
    bool m_Dynamic = false;
    uint32_t m_DataOffset = 0;
    uint32_t m_BlockLength = 0;
    uint32_t m_TransientSize = 0;
    MTLCommandBuffer* m_LastGPUWriter = nullptr;
    MTLCommandBuffer* m_LastCounterWriter = nullptr;
    // Direct-write buffers: the device thread's allocation is published to the main thread.
    std::atomic<bool> m_HasStorage{false};
    Semaphore m_StorageSemaphore;
};
