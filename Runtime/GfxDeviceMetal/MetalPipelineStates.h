#pragma once
// The Metal device's pipeline states: what Metal fixes when a pipeline is made and an encoder cannot
// change. A render pipeline is described by a metal::PipeKey (canonical object pointers, the
// fragment function's remap key, the format-set index, the vertex streams' first buffer index and
// strides) and made once per key by the key's vertex program (GpuProgramMetal::GetPipelineState); a
// compute pipeline is made once per function and stage-input layout by the device's compute
// pipeline cache. Failures print once and are kept as null.
//
// Threads: the thread that drives the device; render pipeline lookups take no lock.
#include "Runtime/BaseClasses/Serialize/GfxDoubleCache.h"
#include "Runtime/GfxDeviceMetal/MetalCommandContext.h" // kMetalNoRemapKey

#include <cstdint>
#include <map>

class GpuProgram;
class GpuProgramMetal;
class MTLComputePipelineState;
class MTLFunction;
class MTLRenderPipelineState;
class MetalFormatSets;
class ChannelVertexDeclaration;
struct DeviceBlendState;

namespace metal
{
constexpr uint32_t kPipeStreamCount = 8;
constexpr uint8_t kPipeStreamUnbound = 255; // a stride byte: the stream is not bound
constexpr uint8_t kPipeTessellated = 1;     // flags bit 0

// Hashed and compared as its bytes: the constructor zero-fills it, padding included.
struct PipeKey
{
    GpuProgramMetal* vertexProgram;
    GpuProgramMetal* fragmentProgram;
    const ChannelVertexDeclaration* vertexDeclaration; // null: the draw supplies no layout
    const DeviceBlendState* blendState;                // canonical, or null
    uint64_t remapKey;
    uint16_t formatSet;         // index in the device's format sets
    uint16_t firstVertexBuffer; // buffer index of stream 0; stream s is at this + s
    uint8_t flags;
    uint8_t strides[kPipeStreamCount]; // 0: every vertex reads one element; 255: not bound
    uint8_t padding[3];

    PipeKey();
};
static_assert(sizeof(PipeKey) == 56, "no bytes outside the fields");

// Each vertex program's pipelines by key; the cache holds one reference to each state.
using PipelineCache = GfxDoubleCache<PipeKey, MTLRenderPipelineState*>;
void ReleasePipelineState(MTLRenderPipelineState* const& state);

// Compared as five 64-bit words, last first; zero-filled by the constructor.
struct ComputePipelineKey
{
    MTLFunction* function;
    const GpuProgram* programInputs;                   // channel mask and attribute indices, or null
    const ChannelVertexDeclaration* vertexDeclaration; // the channel records of the data read
    uint32_t indexType;                                // 0 none, 2 16-bit, 4 32-bit indices
    uint16_t firstBuffer;
    uint8_t strides[kPipeStreamCount]; // 255: stream absent
    uint8_t padding[2];

    ComputePipelineKey();
};
static_assert(sizeof(ComputePipelineKey) == 40, "compared as five words");
} // namespace metal

// A new pipeline state for the key (one reference), or null: no vertex or fragment program, an
// unknown format set, or Metal refusing the descriptor ("Metal: Error creating pipeline state").
// Asking for blending on a format that cannot blend prints "Metal: Blending not supported for
// format %d" and leaves that attachment unblended. A tessellated key stores the vertex program's
// control-point and per-patch strides.
MTLRenderPipelineState* CreateRenderPipelineState(const metal::PipeKey& key, const MetalFormatSets& formatSets);

class MetalComputePipelineCache
{
public:
    MetalComputePipelineCache() = default;
    MetalComputePipelineCache(const MetalComputePipelineCache&) = delete;
    MetalComputePipelineCache& operator=(const MetalComputePipelineCache&) = delete;
    ~MetalComputePipelineCache();
    // The key's state (the cache keeps it), made on first use; a failure prints "Metal: Error
    // creating compute pipeline state" once and stays null.
    MTLComputePipelineState* GetComputePipelineState(const metal::ComputePipelineKey& key);
    size_t GetCount() const { return m_States.size(); }
    // Erases every entry holding the state; an erased key without program inputs gives back the
    // function reference it held.
    void EraseState(const MTLComputePipelineState* state);
    // Erases the entries keyed by the function (a failed creation's), giving back its reference.
    void EraseFunction(MTLFunction* function);

private:
    struct LastWordFirst
    {
        bool operator()(const metal::ComputePipelineKey& a, const metal::ComputePipelineKey& b) const;
    };
    std::map<metal::ComputePipelineKey, MTLComputePipelineState*, LastWordFirst> m_States;
};
