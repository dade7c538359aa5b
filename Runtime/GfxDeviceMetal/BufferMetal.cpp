/*
 * Keeps a GPU buffer's bytes in one current block, normally taken from a ring the buffer owns, and
 * moves a dynamic buffer to a new block when the CPU maps it while the GPU may still use the old
 * one. Allocate sets up the storage; a write is then a Map, the caller's stores and an Unmap,
 * which stamps the block with the current frame. Private storage has no CPU address, so its writes
 * go to a staging block that Unmap copies over with a blit. ReleaseStorage returns the object to
 * its empty state before new storage is taken.
 */
#include "Runtime/GfxDeviceMetal/BufferMetal.h"

#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalGlobals.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/LogSink/Format.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstring>

namespace BufferMetalCpp
{
constexpr uint32_t kRingIdentifier = 1;
constexpr uint32_t kDynamicBlocks = 16, kDynamicBlocksKept = 4;
constexpr uint32_t kBlockAlignment = 16;
constexpr uint64_t kSharedStorage = 0;
constexpr uint64_t kPrivateStorageMode = static_cast<uint64_t>(MTLStorageMode::Private);
// Private is mode 2 in Metal, so the option value is 2 << 4 = 32.
constexpr uint64_t kPrivateStorage = kPrivateStorageMode << 4; // resource options: the storage mode from bit 4
constexpr uint32_t kStagingAlignment = 64;
constexpr uint32_t kDrawTargets = kGfxBufferTargetVertex | kGfxBufferTargetIndex;

// Immutable vertex and index storage made without data is filled later, by GPU copies or by
// writes, and read only by draws: the GPU's alone.
bool UsesPrivateStorage(const GfxBufferDesc& desc, const void* data)
{
    // A target bit other than vertex or index survives the mask and keeps the buffer in shared
    // storage, as does a target of 0.
    return data == nullptr && desc.mode == kGfxBufferModeImmutable && desc.target != 0 &&
           (desc.target & ~kDrawTargets) == 0;
}

bool IsCompleted(const MetalScratchAllocation& block)
{
    // The comparison is strict: a block stamped in frame 7 counts as completed once the completed
    // index reaches 8.
    return static_cast<int32_t>(block.frame) < GetMetalGlobals().completedFrameIndex.load(std::memory_order_acquire);
}
} // namespace BufferMetalCpp

BufferMetal::~BufferMetal()
{
    ReleaseStorage();
}

void* BufferMetal::MapDirect(uint32_t offset, uint32_t length)
{
    if (GetDesc().mode != kGfxBufferModeDirect)
        return nullptr;
    // The device thread's first SetBufferData signals; later waits find the storage published.
    if (!m_HasStorage.load(std::memory_order_acquire))
        m_StorageSemaphore.WaitForSignal();
    // The caller's offset counts from the data, while Map counts from the start of the block,
    // header included.
    return Map(m_DataOffset + offset, length);
}

void BufferMetal::SetLastGPUWriter(MTLCommandBuffer* commandBuffer)
{
    MTLAssign(m_LastGPUWriter, commandBuffer);
}

void BufferMetal::SetLastCounterWriter(MTLCommandBuffer* commandBuffer)
{
    MTLAssign(m_LastCounterWriter, commandBuffer);
}

MTLCommandBuffer* BufferMetal::TakeLastGPUWriter()
{
    // The member is cleared without a release, so its reference passes to the caller.
    MTLCommandBuffer* writer = m_LastGPUWriter;
    m_LastGPUWriter = nullptr;
    return writer;
}

void BufferMetal::Allocate(const void* data)
{
    using namespace BufferMetalCpp;
    // Resets m_DataOffset as well, which the code below sets again only for compute buffers.
    ReleaseStorage();
    const GfxBufferDesc& desc = GetDesc();
    uint32_t length = desc.size;
    if (length == 0)
    {
        PrintConsoleMessage("Metal: buffer with 0 size was requested\n");
        length = 1;
    }
    const bool compute = (desc.target & kComputeTargets) != 0;
    // Only dynamic buffers change blocks in Map; immutable and direct ones stay in the single
    // block they take here.
    m_Dynamic = compute || (desc.mode != kGfxBufferModeImmutable && desc.mode != kGfxBufferModeDirect);
    if (compute)
    {
        m_DataOffset = kCounterBytes;
        length += kCounterBytes;
    }
    m_BlockLength = length;
    const uint64_t storage = UsesPrivateStorage(desc, data) ? kPrivateStorage : kSharedStorage;
    m_Ring = m_Dynamic ? std::make_unique<MetalScratchBuffer>(kRingIdentifier, length, kDynamicBlocks,
                                                              kDynamicBlocksKept, storage)
                       : std::make_unique<MetalScratchBuffer>(kRingIdentifier, length, 1, 1, storage);
    // Set before the first TakeBlock, which copies the name to the block's label.
    if (IsRegistered())
        m_Name = Format("Compute_%d", static_cast<int32_t>(desc.bufferID)).c_str();
    // A dynamic buffer with initial data skips this, because the Map below finds no current block
    // and takes one itself. A buffer that is not dynamic never takes a block in Map, so it must
    // get it here.
    if (data == nullptr || !m_Dynamic)
        m_Fresh = TakeBlock();
    if (data == nullptr)
    {
        if (IsRegistered() && m_Current.contents != nullptr)
            memset(static_cast<uint8_t*>(m_Current.contents) + m_Current.offset, 0, length);
    }
    else if (auto* bytes = static_cast<uint8_t*>(Map(0, length)))
    {
        if (compute)
            memset(bytes, 0, kCounterBytes);
        // Copies desc.size rather than length, which also counts the header and the one byte given
        // to an empty buffer.
        memcpy(bytes + m_DataOffset, data, desc.size);
        Unmap(length);
    }
    // The exchange lets only the first allocation signal, once for each of kDirectWaiters possible
    // waits in MapDirect.
    if (desc.mode == kGfxBufferModeDirect && !m_HasStorage.exchange(true, std::memory_order_acq_rel))
        for (int32_t i = 0; i < kDirectWaiters; ++i)
            m_StorageSemaphore.Signal();
}

// A fresh block of the ring; false when the ring could give none.
bool BufferMetal::TakeBlock()
{
    MetalScratchAllocation block;
    m_Ring->Allocate(m_BlockLength, &block, BufferMetalCpp::kBlockAlignment);
    // A missing CPU address is a failure for shared storage but normal for private storage. On
    // failure m_Current keeps its old block.
    if (block.buffer == nullptr ||
        (block.contents == nullptr && block.storageMode != BufferMetalCpp::kPrivateStorageMode))
    {
        MTLRelease(block.buffer);
        return false;
    }
    if (!m_Name.empty())
        block.buffer->label = m_Name;
    // Drops the old block's reference; the new block's reference moves into m_Current without a
    // retain.
    MTLRelease(m_Current.buffer);
    m_Current = block;
    return true;
}

void* BufferMetal::Map(uint32_t offset, uint32_t length)
{
    if ((m_Ring == nullptr && m_Current.buffer == nullptr) || offset > m_BlockLength)
        return nullptr;
    if (length == 0)
        length = m_BlockLength - offset;
    // Comparing with the remaining bytes avoids an overflowing offset + length. In a 256-byte
    // block at offset 192, length 0 becomes 64, while 65 is refused.
    if (length > m_BlockLength - offset)
        return nullptr;
    if (IsPrivate())
    {
        m_MappedOffset = offset;
        m_MappedLength = length;
        return MapStaging();
    }
    // The GPU may still read the current block, so writing continues in a new one. The old bytes
    // are copied across because the caller may map only part of the buffer and expects the rest to
    // stay.
    if (m_Ring != nullptr && m_Dynamic && (m_Current.buffer == nullptr || !BufferMetalCpp::IsCompleted(m_Current)))
    {
        MetalScratchAllocation old = m_Current;
        // TakeBlock releases the current block, so this extra reference keeps its contents
        // readable for the copy.
        if (old.buffer != nullptr)
            old.buffer->retain();
        m_Ring->FrameUpdate();
        if (!TakeBlock())
        {
            MTLRelease(old.buffer);
            return nullptr;
        }
        if (old.buffer != nullptr)
        {
            memcpy(static_cast<uint8_t*>(m_Current.contents) + m_Current.offset,
                   static_cast<const uint8_t*>(old.contents) + old.offset, std::min(old.size, m_Current.size));
            m_CarriedOver = true;
            MTLRelease(old.buffer);
        }
        else if (m_DataOffset != 0)
        {
            // A compute buffer's first block has nothing to carry over, so its counters and data
            // start at zero.
            memset(static_cast<uint8_t*>(m_Current.contents) + m_Current.offset, 0, m_Current.size);
        }
    }
    if (m_Current.contents == nullptr)
        return nullptr;
    m_MappedOffset = offset;
    m_MappedLength = length;
    return static_cast<uint8_t*>(m_Current.contents) + m_Current.offset + offset;
}

void BufferMetal::StampUse()
{
    m_Current.frame = static_cast<uint32_t>(GetMetalFrameIndex().load(std::memory_order_acquire));
}

bool BufferMetal::IsPrivate() const
{
    return m_Current.buffer != nullptr && m_Current.storageMode == BufferMetalCpp::kPrivateStorageMode;
}

// A block of the whole buffer's length from the device's upload ring (its shared scratch buffer);
// the pointer is at the mapped offset in it.
void* BufferMetal::MapStaging()
{
    using namespace BufferMetalCpp;
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    if (device == nullptr)
        return nullptr;
    // Drops a staging block left by an earlier Map that had no Unmap.
    MTLRelease(m_Staging.buffer);
    m_Staging = MetalScratchAllocation();
    auto* bytes =
        static_cast<uint8_t*>(device->GetScratchBuffer(0).Allocate(m_BlockLength, &m_Staging, kStagingAlignment));
    if (bytes == nullptr)
    {
        MTLRelease(m_Staging.buffer);
        m_Staging = MetalScratchAllocation();
        return nullptr;
    }
    // Nothing has been written to the private block yet, so mapped bytes that the caller leaves
    // alone arrive as zeros and not as old scratch contents.
    if (m_Fresh)
        memset(bytes, 0, m_BlockLength);
    m_Staging.frame = static_cast<uint32_t>(GetMetalFrameIndex().load(std::memory_order_acquire));
    return bytes + m_MappedOffset;
}

// The written bytes from the staging block into the private block, on the blit encoder after the
// open render pass ended. Private buffers are never dynamic: the copy lands in the one block, after
// the draws encoded before it.
void BufferMetal::CopyStagingToStorage(uint32_t length)
{
    GfxDeviceMetal* device = GetCurrentMetalDevice();
    if (device == nullptr || m_Staging.buffer == nullptr || m_MappedOffset < 0)
        return;
    MetalCommandContext& context = device->GetCommandContext();
    device->EndCurrentRenderPass(true);
    MTLBlitCommandEncoder* blit = context.GetBlitEncoder();
    // The caller may report more than it mapped: 64 bytes mapped and 100 reported copies 64.
    const uint32_t copied = std::min(length, static_cast<uint32_t>(m_MappedLength));
    if (blit != nullptr && copied != 0)
        blit->copyFromBuffer(m_Staging.buffer, m_Staging.offset + static_cast<uint32_t>(m_MappedOffset),
                             m_Current.buffer, m_Current.offset + static_cast<uint32_t>(m_MappedOffset), copied);
    context.EndBlitEncoder();
}

void BufferMetal::Unmap(uint32_t length)
{
    if (IsPrivate())
    {
        // Must run before the mapped range is reset below, since the copy takes its offset and
        // length from it.
        CopyStagingToStorage(length);
        MTLRelease(m_Staging.buffer);
        m_Staging = MetalScratchAllocation();
    }
    m_Fresh = false;
    StampUse();
    m_MappedOffset = m_MappedLength = -1;
    m_CarriedOver = false;
}

// Uses a block that belongs to someone else, so it takes its own reference. With no ring and
// m_Dynamic false, Map writes in place and never moves to another block.
void BufferMetal::AdoptBlock(const MetalScratchAllocation& block)
{
    ReleaseStorage();
    m_Dynamic = false;
    m_Current = block;
    if (m_Current.buffer != nullptr)
        m_Current.buffer->retain();
    m_BlockLength = m_TransientSize = block.buffer != nullptr ? block.size : 0;
    SetDescSize(m_TransientSize);
}

// m_HasStorage is left as it is, so a later Allocate does not signal the semaphore again.
void BufferMetal::ReleaseStorage()
{
    MTLRelease(m_Staging.buffer);
    m_Staging = MetalScratchAllocation();
    m_Fresh = false;
    MTLRelease(m_Current.buffer);
    m_Current = MetalScratchAllocation();
    m_MappedOffset = m_MappedLength = -1;
    m_CarriedOver = false;
    m_DataOffset = 0;
    m_BlockLength = 0;
    m_Ring.reset();
    MTLRelease(m_LastGPUWriter);
    MTLRelease(m_LastCounterWriter);
}
