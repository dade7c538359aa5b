#pragma once
// The part of the Metal device that talks to Metal's command objects: the command queue in use, the
// frame's main command buffer and a compute buffer that runs before it, at most one open encoder of
// each kind (opened on demand and reused until ended), commits with an optional wait, fences between
// encoders while render targets live in heaps, the debug-group names replayed on every new encoder,
// and the render-target set, pending clear, viewport and scissor the pass code builds passes from.
// Only the main display's command queue is used: there is no XR display here.
//
// Threads: the thread that drives the device; no lock. Completion handlers never touch it.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderTargetSetup.h"
#include "Runtime/Math/ColorRGBAf.h"

#include <cstdint>
#include <memory>

class GfxDeviceMetalBase;
class GpuProgram;
class MTLBlitCommandEncoder;
class MTLCommandBuffer;
class MTLCommandEncoder;
class MTLCommandQueue;
class MTLComputeCommandEncoder;
class MTLComputePipelineState;
class MTLFence;
class MTLRenderCommandEncoder;
class MTLRenderPassDescriptor;
class MTLTexture;
class MetalConstantBufferState;
class MetalScratchBuffer;
struct ComputeProgramMetal;

enum class MetalCommitWait : int32_t
{
    None = 0,
    Scheduled = 1,
    Completed = 2,
};

// A clear asked for while no render encoder was open: the next pass's load actions perform it.
struct MetalPendingClear
{
    uint32_t flags = 0; // bit 0 colour, bit 1 depth, bit 2 stencil
    ColorRGBAf color{0, 0, 0, 0};
    float depth = 1.0f;
    uint32_t stencil = 0;
    bool pending = false;
};

// {current, previous}: rotated before an encoder waits on the previous one.
struct MetalFencePair
{
    MTLFence* current = nullptr;
    MTLFence* previous = nullptr;
};

// Sub-pass index maps meaning "no remapping", in both words.
constexpr uint32_t kMetalNoSubPassRemap = 0x01234567u;
constexpr uint64_t kMetalNoRemapKey = 0x0123456701234567ull;

class MetalCommandContext
{
public:
    using EndOfPassCallback = void (*)(void* userData);

    MetalCommandContext();
    ~MetalCommandContext();
    MetalCommandContext(const MetalCommandContext&) = delete;
    MetalCommandContext& operator=(const MetalCommandContext&) = delete;

    void SetOwner(GfxDeviceMetalBase* device) { m_Owner = device; }
    GfxDeviceMetalBase* GetOwner() const { return m_Owner; }
    void SetEndOfPassCallback(EndOfPassCallback callback, void* userData);

    // --- command buffers ---
    // The main command buffer (no reference for the caller), made when asked and there is none.
    MTLCommandBuffer* GetCommandBuffer(bool create);
    MTLCommandBuffer* GetComputeCommandBuffer() const { return m_ComputeCommandBuffer; }
    MTLCommandQueue* GetCommandQueue() const { return m_Queue; }
    void Commit(MetalCommitWait wait);
    // Commits now, or when the open render encoder ends.
    void RequestCommit();
    bool IsCommitRequested() const { return m_CommitRequested; }

    // --- encoders (owned by their command buffers; valid until ended) ---
    // Takes the descriptor's reference: it is the open pass's until EndRenderPass.
    void BeginRenderEncoder(MTLRenderPassDescriptor* descriptor);
    void EndRenderPass();
    MTLComputeCommandEncoder* GetComputeEncoder();
    MTLComputeCommandEncoder* GetTessellationComputeEncoder();
    void EndComputeEncoder();
    MTLBlitCommandEncoder* GetBlitEncoder();
    void EndBlitEncoder();
    MTLRenderCommandEncoder* GetRenderEncoder() const { return m_RenderEncoder; }
    // Counts the render encoders begun: state given to one encoder is not on the next, even when the
    // next takes the same address.
    uint64_t GetRenderEncoderSerial() const { return m_RenderEncoderSerial; }
    // The first open among render, compute and blit, or null.
    MTLCommandEncoder* GetCurrentEncoder() const;
    MTLRenderPassDescriptor* GetRenderPassDescriptor() const { return m_PassDescriptor; }

    // --- render-target bookkeeping ---
    void SetRenderTargetSet(const RenderTargetSetup& set);
    const RenderTargetSetup& GetRenderTargetSet() const { return m_Targets; }
    RenderTargetSetup& GetRenderTargetSet() { return m_Targets; }
    bool UsesHeapTargets() const { return m_HeapTargets; }
    void SetPendingClear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil);
    MetalPendingClear& GetPendingClear() { return m_PendingClear; }
    void ResetPendingClear() { m_PendingClear = MetalPendingClear(); }
    void SetAttachmentContentsNeeded(const RenderSurfaceBase* surface, bool needed);
    // The resolve texture of the open pass's colour attachment holding the surface, or null.
    MTLTexture* GetResolveTexture(const RenderSurfaceBase* surface) const;

    // --- constant buffers and stage buffer slots ---
    // Made by the device over its upload ring; every encoder's end resets the stage tables and
    // marks the slots to be bound again, each commit drops the slots' blocks, and a new render
    // encoder is given the vertex and fragment buffers set since the last encoder ended.
    void CreateConstantBuffers(MetalScratchBuffer& ring);
    void DestroyConstantBuffers();
    MetalConstantBufferState* GetConstantBuffers() const { return m_Constants.get(); }

    // --- debug groups (the names stay the caller's until popped) ---
    void PushDebugGroup(const char* name);
    void PopDebugGroup();

    // --- what the pass, draw and program code keep here ---
    RectInt viewport;
    RectInt scissor;
    ColorRGBAf defaultClearColors[kMaxSupportedRenderTargets] = {};
    float defaultClearDepth = 0.0f;
    uint32_t defaultClearStencil = 0;
    bool resolveAssigned[kMaxSupportedRenderTargets] = {};
    int32_t depthAttachmentIndex = -1; // inside the current native render pass
    uint32_t subPassInputMap = kMetalNoSubPassRemap;
    uint32_t subPassOutputMap = kMetalNoSubPassRemap;
    uint64_t remapKey = kMetalNoRemapKey;
    // Filled by the program code: the bound stage programs and their parameter layouts.
    GpuProgram* stagePrograms[kShaderStageCount] = {};
    const void* stageParameters[kShaderStageCount] = {};
    MetalFencePair tessellationFence; // pair C: signalled by the render or compute encoder that ends
    // Pair C's next fence (the current one becomes the previous); null without fences.
    MTLFence* RotateTessellationFence() { return RotateFence(tessellationFence); }
    // The compute program SetComputeProgram opened its pass for, and the pipeline its encoder was
    // given last (null: nothing given).
    const ComputeProgramMetal* computeProgram = nullptr;
    const MTLComputePipelineState* computePipeline = nullptr;

    // Fences made since start-up (tests see that none are made without heap targets).
    uint32_t GetFencesMade() const { return m_FencesMade; }

private:
    MTLCommandQueue* SelectCommandQueue(bool create);
    void CreateCommandBuffer();
    MTLComputeCommandEncoder* BeginComputeEncoder(MTLCommandBuffer* commandBuffer);
    void EndRenderEncoder();
    void EncoderEnded();
    void ResolveDeferredStoreActions();
    MTLFence* RotateFence(MetalFencePair& pair);
    void ReleaseFences(MetalFencePair& pair);
    void PushDebugGroupsOn(MTLCommandEncoder& encoder) const;
    void PopDebugGroupsFrom(MTLCommandEncoder& encoder) const;

    GfxDeviceMetalBase* m_Owner = nullptr;
    MTLCommandQueue* m_Queue = nullptr;
    MTLCommandBuffer* m_CommandBuffer = nullptr;
    MTLCommandBuffer* m_ComputeCommandBuffer = nullptr;
    MetalFencePair m_FencesA;
    MetalFencePair m_FencesB;
    bool m_HeapTargets = false;
    MTLRenderCommandEncoder* m_RenderEncoder = nullptr;
    uint64_t m_RenderEncoderSerial = 0;
    MTLComputeCommandEncoder* m_ComputeEncoder = nullptr;
    MTLBlitCommandEncoder* m_BlitEncoder = nullptr;
    bool m_CommitRequested = false;
    bool m_ContentsNeeded[kMaxSupportedRenderTargets] = {};
    MetalPendingClear m_PendingClear;
    MTLRenderPassDescriptor* m_PassDescriptor = nullptr;
    RenderTargetSetup m_Targets;
    EndOfPassCallback m_EndOfPass = nullptr;
    void* m_EndOfPassData = nullptr;
    uint32_t m_FencesMade = 0;
    std::unique_ptr<MetalConstantBufferState> m_Constants;
};
