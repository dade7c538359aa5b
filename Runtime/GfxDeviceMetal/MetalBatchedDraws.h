#pragma once
// The batch the batch renderer hands DrawBuffersBatched, as the Metal device reads the 80 bytes of
// GfxDrawBuffersBatchDesc: items with their draw records, texture groups and vertex stream sets,
// shared constants (one slice per item) and shared per-item instance data, all bound as slices of
// one upload block each.
//
// Threads: the thread that drives the device; instance-data blocks are shared with their producer
// through their atomic reference count.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <atomic>
#include <cstdint>

class BufferMetal;
class GfxBuffer;
class VertexDeclaration;

struct MetalBatchItem
{
    // Flags: the item has per-item constants and a second texture group; it starts the next
    // stream set; its transform mirrors.
    static constexpr uint8_t kPerItemConstants = 1u << 0;
    static constexpr uint8_t kNextStreamSet = 1u << 1;
    static constexpr uint8_t kNegativeScale = 1u << 2;

    BufferMetal* constants = nullptr; // may be null
    uint8_t flags = 0;
    uint8_t recordCount = 0;
    uint8_t fragmentTextures = 0;       // first group
    uint8_t secondVertexTextures = 0;   // second group
    uint8_t secondFragmentTextures = 0; // second group
    uint8_t padding[3] = {};
};
static_assert(sizeof(MetalBatchItem) == 16, "the batch renderer writes 16-byte items");

struct MetalBatchStreamSet
{
    static constexpr int32_t kMaxStreams = 8;
    VertexDeclaration* declaration = nullptr;
    GfxBuffer* indexBuffer = nullptr; // batch items are indexed
    int32_t streamCount = 0;
    int32_t padding = 0;
    GfxBuffer* vertexBuffers[kMaxStreams] = {};
};
static_assert(sizeof(MetalBatchStreamSet) == 88, "the batch renderer writes 88-byte stream sets");

// Freed with its own memory label by the last holder.
struct MetalBatchInstanceData
{
    int32_t label = 0;
    std::atomic<int32_t> references{1};
    int32_t instanceCount = 0;
    uint32_t instanceSize = 0;
    const void* data = nullptr;
};

struct MetalBatchDesc
{
    // Binding words: bit 25 with the buffer index in bits 4 to 7 (vertex), bit 26 with bits 8 to 11
    // (fragment); 0 turns the feature off.
    static constexpr uint32_t kVertexBit = 1u << 25;
    static constexpr uint32_t kFragmentBit = 1u << 26;

    int32_t itemCount = 0;
    int32_t padding = 0;
    MetalBatchItem* items = nullptr; // the device frees it (TempJobAlloc) after drawing
    MetalBatchInstanceData* const* instanceData = nullptr;
    const DrawBuffersRange* records = nullptr;
    const GfxTextureBinding* textures = nullptr;
    const MetalBatchStreamSet* streamSets = nullptr;
    const uint8_t* sharedConstants = nullptr;
    uint32_t perItemConstantsWord = 0;
    uint32_t sharedConstantsWord = 0;
    uint32_t instanceDataWord = 0;
    int32_t sharedConstantSize = 0;
    int32_t reserveSize = 0;
    int32_t padding2 = 0;
};
static_assert(sizeof(MetalBatchDesc) == sizeof(GfxDrawBuffersBatchDesc), "read over the batch setup's 80 bytes");

// The stride of shared constants: the size rounded up to 64.
uint32_t GetMetalBatchConstantStride(int32_t sharedConstantSize);
