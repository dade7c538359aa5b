// DrawBuffersBatched on the Metal device: one upload block for the items' shared constants and one
// for their instance data, each item binding only its slices (offset-only changes where the buffer
// stays), its textures re-sent only when the item changed them.
#include "Runtime/GfxDeviceMetal/MetalBatchedDraws.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/GfxDeviceMetal.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/MetalScratchBuffer.h"
#include "StandIns/Metal/Metal.h"

#include <algorithm>
#include <cstring>

namespace MetalBatchedDrawsCpp
{
constexpr uint32_t kAlignment = 64;
// Instance data, shared constants and per-item constants are each bound under a slot number of
// their own.
constexpr int32_t kInstanceSlot = 1;
constexpr int32_t kSharedSlot = 2;
constexpr int32_t kPerItemSlot = 3;
// The label for freeing the item array, which DrawBuffersBatched does once its loop is over.
const MemLabelId kItemsLabel = kMemTempJobAlloc;

// Rounds up to a multiple of 64: 0 stays 0, 1 becomes 64 and 100 becomes 128. The sum is made in
// 64 bits and narrowed at the end.
uint32_t RoundUp(uint64_t value)
{
    return static_cast<uint32_t>((value + kAlignment - 1) / kAlignment * kAlignment);
}

// Each enabled stage of a binding word with its buffer index.
template <class F> void ForEachStage(uint32_t word, F&& bind)
{
    // The word 0x06000230 has both stage bits set, so bind runs twice: for the vertex stage with
    // index 3 and for the fragment stage with index 2.
    if ((word & MetalBatchDesc::kVertexBit) != 0)
        bind(static_cast<int32_t>(MetalStage::Vertex), static_cast<int32_t>((word >> 4) & 0xF));
    if ((word & MetalBatchDesc::kFragmentBit) != 0)
        bind(static_cast<int32_t>(MetalStage::Fragment), static_cast<int32_t>((word >> 8) & 0xF));
}

// The instance chunks of a block: as many instances as 32-bit byte counts allow, at least one.
template <class F> void ForEachChunk(const MetalBatchInstanceData& block, F&& chunk)
{
    const uint32_t size = block.instanceSize;
    // With 64-byte instances the limit is 67108863, so 100000000 instances split into chunks of
    // 67108863 and 32891137. A size of 0 gives a limit of 0, which the loop condition needs in
    // order to stop after one pass.
    const uint32_t limit = size != 0 ? 0xFFFFFFFFu / size : 0;
    uint32_t remaining = static_cast<uint32_t>(std::max(block.instanceCount, 0));
    // The body runs before the test, so a block without instances still yields one chunk with a
    // count of 0 and the caller still encodes a draw for it.
    do
    {
        const uint32_t count = std::min(limit, remaining);
        chunk(count);
        remaining -= count;
    } while (remaining > 0 && limit > 0);
}

// Gives up one reference. fetch_sub returns the count before the subtraction, so 1 means this was
// the last holder. The acquire-release order makes the other holders' work on the block visible
// before it is destroyed.
void ReleaseInstanceData(MetalBatchInstanceData* block)
{
    if (block == nullptr || block->references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Copied out first, because the label lives inside the block that the next line destroys.
    const MemLabelId label(block->label);
    block->~MetalBatchInstanceData();
    QUARN_FREE(label, block);
}
} // namespace MetalBatchedDrawsCpp

// A negative size counts as 0 and gives a stride of 0; 64 stays 64 and 65 becomes 128.
uint32_t GetMetalBatchConstantStride(int32_t sharedConstantSize)
{
    return MetalBatchedDrawsCpp::RoundUp(static_cast<uint64_t>(std::max(sharedConstantSize, 0)));
}

// Uploads the shared constants of all items, sizes one block for all instance data, then walks the
// items in order. Stream sets, textures and records are flat arrays read through cursors, and the
// two upload blocks through running offsets, so each item must advance them by exactly its own
// share, drawn or not. The call uses up its input: it frees the item array and drops one reference
// on each instance block it visits.
void GfxDeviceMetal::DrawBuffersBatched(const GfxDrawBuffersBatchDesc& setup)
{
    using namespace MetalBatchedDrawsCpp;
    MetalBatchDesc batch;
    // A byte copy lets the setup be read as MetalBatchDesc without aliasing another type. The
    // static_assert in the header keeps the two sizes equal.
    std::memcpy(static_cast<void*>(&batch), &setup, sizeof(batch));
    MetalConstantBufferState* constants = m_Context.GetConstantBuffers();
    const int32_t items = std::max(batch.itemCount, 0);
    const uint32_t stride = GetMetalBatchConstantStride(batch.sharedConstantSize);
    MetalScratchBuffer& scratch = GetScratchBuffer(0);

    MetalScratchAllocation shared;
    if (batch.sharedConstantSize >= 1 && items > 0 && batch.sharedConstants != nullptr)
    {
        auto* bytes = static_cast<uint8_t*>(scratch.Allocate(items * stride, &shared, kAlignment));
        // The buffer must reach reserveSize bytes past the last slice. With offset 256, 4 items, a
        // stride of 128 and a reserve of 512 it needs 256 + 512 + 512 = 1280 bytes. The sum is
        // made in 64 bits so that it cannot wrap.
        if (shared.buffer != nullptr &&
            shared.buffer->length() < uint64_t{shared.offset} + static_cast<uint64_t>(items) * stride +
                                          static_cast<uint64_t>(std::max(batch.reserveSize, 0)))
        {
            // The buffer is released before the handle is reset, since the reset drops the only
            // pointer to it held here.
            MTLRelease(shared.buffer);
            shared = MetalScratchAllocation();
            bytes = static_cast<uint8_t*>(
                scratch.Allocate(items * RoundUp(static_cast<uint64_t>(std::max(batch.reserveSize, 0))), &shared,
                                 kAlignment));
        }
        // The source is packed and the destination is strided: with a size of 100, item 2 is read
        // at byte 200 and written at byte 256.
        if (bytes != nullptr)
            for (int32_t i = 0; i < items; ++i)
                std::memcpy(bytes + static_cast<size_t>(stride) * i,
                            batch.sharedConstants + static_cast<size_t>(batch.sharedConstantSize) * i,
                            static_cast<size_t>(batch.sharedConstantSize));
    }

    // Both the word and the array are needed. If either is missing, the items draw their own
    // records without instance blocks.
    const bool instanced = batch.instanceDataWord != 0 && batch.instanceData != nullptr;
    MetalScratchAllocation instances;
    uint8_t* instanceBytes = nullptr;
    if (instanced)
    {
        // Adds up the rounded chunk sizes exactly as the draw loop advances instanceOffset. The
        // two must agree, or the later copies would run past the block.
        uint64_t total = 0;
        for (int32_t i = 0; i < items; ++i)
            if (const MetalBatchInstanceData* block = batch.instanceData[i])
                ForEachChunk(*block, [&](uint32_t count) { total += RoundUp(uint64_t{block->instanceSize} * count); });
        // Asks for at least 64 bytes, so the request is not empty when no item has instance data.
        instanceBytes = static_cast<uint8_t*>(
            scratch.Allocate(static_cast<uint32_t>(std::max<uint64_t>(total, kAlignment)), &instances, kAlignment));
        // Binds the block once at offset 0 before the loop; the chunks later bind the same
        // allocation again with their own size and offset.
        if (constants != nullptr)
            ForEachStage(batch.instanceDataWord, [&](int32_t column, int32_t index)
                         { constants->BindExternalBuffer(column, index, kInstanceSlot, 0, instances, 0); });
    }

    BeforeDrawCall();
    const MetalBatchStreamSet* streams = nullptr;
    const MetalBatchStreamSet* nextStreams = batch.streamSets;
    const GfxTextureBinding* textures = batch.textures;
    const DrawBuffersRange* records = batch.records;
    uint32_t sharedOffset = 0;
    uint32_t instanceOffset = 0;
    bool previousFlip = false;
    for (int32_t i = 0; i < items; ++i)
    {
        const MetalBatchItem& item = batch.items[i];
        // The first item takes a set with or without the flag, because streams is still null. With
        // the flag on items 0 and 3, items 0 to 2 use the first set and later ones the second.
        if ((item.flags & MetalBatchItem::kNextStreamSet) != 0 || streams == nullptr)
            streams = nextStreams++;
        const bool flip = (item.flags & MetalBatchItem::kNegativeScale) != 0;
        // The flip is set for the first item regardless, as the state left by earlier draws is not
        // known here, and after that only when it changes.
        if (i == 0 || flip != previousFlip)
            SetNegativeScaleFlip(flip);
        previousFlip = flip;
        bool texturesChanged = false;
        if (item.fragmentTextures != 0)
        {
            SetTextures(ShaderStage::Fragment, item.fragmentTextures, textures);
            textures += item.fragmentTextures;
            texturesChanged = true;
        }
        const bool perItem = (item.flags & MetalBatchItem::kPerItemConstants) != 0;
        // With instancing an item uses exactly one record, whatever its recordCount says.
        const int32_t itemRecords = instanced ? 1 : item.recordCount;
        MetalBatchInstanceData* block = instanced ? batch.instanceData[i] : nullptr;
        const PipelineRecord pipeline =
            ApplyRenderPipelineAndState(streams->declaration, streams->vertexBuffers, nullptr, streams->streamCount,
                                        false);
        if (!pipeline.found)
        {
            // Passed over as if drawn: its slices, its second texture group, records and instances.
            if (batch.sharedConstantsWord != 0)
                sharedOffset += stride;
            // The first texture group was already stepped over above, so only the second remains.
            // Its counts matter only with the per-item flag, as in the drawing path.
            if (perItem)
                textures += item.secondVertexTextures + item.secondFragmentTextures;
            if (block != nullptr)
            {
                ForEachChunk(*block, [&](uint32_t count)
                             { instanceOffset += RoundUp(uint64_t{block->instanceSize} * count); });
                // The batch's reference has to be dropped for a skipped item too, or the block
                // would never be freed.
                ReleaseInstanceData(block);
            }
            records += itemRecords;
            continue;
        }
        // Becomes true once a constant buffer was bound for this item, so that slots are committed
        // only when there is something new.
        bool bound = false;
        if (batch.sharedConstantsWord != 0 && constants != nullptr)
        {
            ForEachStage(batch.sharedConstantsWord, [&](int32_t column, int32_t index)
                         {
                             // The size passed is the unrounded one, while the offset moves by the
                             // stride: size 100 puts the third item at offset 256.
                             constants->BindExternalBuffer(column, index, kSharedSlot,
                                                           static_cast<uint32_t>(batch.sharedConstantSize), shared,
                                                           sharedOffset);
                             bound = true;
                         });
            sharedOffset += stride;
        }
        if (perItem)
        {
            // Per-item constants come from the item's own buffer at offset 0, not from the upload
            // blocks.
            if (batch.perItemConstantsWord != 0 && item.constants != nullptr && constants != nullptr)
                ForEachStage(batch.perItemConstantsWord, [&](int32_t column, int32_t index)
                             {
                                 constants->BindExternalBuffer(column, index, kPerItemSlot, item.constants->GetSize(),
                                                               item.constants->GetAllocation(), 0);
                                 bound = true;
                             });
            if (item.secondVertexTextures != 0)
            {
                SetTextures(ShaderStage::Vertex, item.secondVertexTextures, textures);
                textures += item.secondVertexTextures;
                texturesChanged = true;
            }
            if (item.secondFragmentTextures != 0)
            {
                SetTextures(ShaderStage::Fragment, item.secondFragmentTextures, textures);
                textures += item.secondFragmentTextures;
                texturesChanged = true;
            }
        }
        MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
        // Waits until both texture groups are set, so each stage is applied once per item at most.
        if (texturesChanged && encoder != nullptr)
            for (const MetalStage stage : {MetalStage::Vertex, MetalStage::Fragment})
                m_TextureBindings.ApplyBindings(stage, *encoder, false);
        GfxBuffer* const indexBuffer = streams->indexBuffer;
        const uint32_t indexFormat = indexBuffer != nullptr ? indexBuffer->GetDesc().stride : 0;
        if (block != nullptr)
        {
            const auto* source = static_cast<const uint8_t*>(block->data);
            uint64_t copied = 0;
            // Two cursors move at different rates. For 3 instances of 48 bytes, copied grows by
            // 144 because the source is packed, and instanceOffset by 192 because slices are
            // aligned.
            ForEachChunk(*block, [&](uint32_t count)
                         {
                             const uint64_t bytes = uint64_t{block->instanceSize} * count;
                             if (instanceBytes != nullptr && source != nullptr && bytes != 0)
                                 std::memcpy(instanceBytes + instanceOffset, source + copied, bytes);
                             copied += bytes;
                             // Starts from the item's own bindings, so shared or per-item
                             // constants are committed even if the instance word names no stage.
                             bool chunkBound = bound;
                             if (constants != nullptr)
                                 ForEachStage(batch.instanceDataWord, [&](int32_t column, int32_t index)
                                              {
                                                  constants->BindExternalBuffer(column, index, kInstanceSlot,
                                                                                static_cast<uint32_t>(bytes),
                                                                                instances, instanceOffset);
                                                  chunkBound = true;
                                              });
                             // The slots must be committed before the draw is encoded, or it would
                             // use the previous bindings.
                             if (chunkBound && constants != nullptr)
                                 constants->CommitSlots();
                             // The record is copied because the array is const and each chunk
                             // needs its own instance count; the rest of the range is the same for
                             // all chunks.
                             DrawBuffersRange record = *records;
                             record.instanceCount = count;
                             EncodeDrawRecords(pipeline, indexBuffer, indexFormat, streams->vertexBuffers, nullptr,
                                               streams->streamCount, &record, 1, 0);
                             instanceOffset += RoundUp(bytes);
                         });
            // Dropped only after the last chunk, since data and instanceSize are read from the
            // block until then.
            ReleaseInstanceData(block);
        }
        else
        {
            if (bound && constants != nullptr)
                constants->CommitSlots();
            EncodeDrawRecords(pipeline, indexBuffer, indexFormat, streams->vertexBuffers, nullptr,
                              streams->streamCount, records, itemRecords, 0);
        }
        records += itemRecords;
    }
    // The items are read until the loop ends, so they are freed here. The buffer references go
    // after the last draw is encoded; a handle is still null if its upload was not made.
    QUARN_FREE(kItemsLabel, batch.items);
    MTLRelease(shared.buffer);
    MTLRelease(instances.buffer);
}
