#pragma once
// The Metal stand-in's command objects: queues, command buffers and the render, compute and blit
// encoders. An encoder appends each call with its arguments to its command buffer's record, in call
// order, and retains the objects it was given until the command buffer goes; a render pass's clears
// fill its attachments as its encoder begins, the only pixels a pass writes. Committed command
// buffers complete in commit order on the layer's completion thread, which runs their completion
// handlers once each. Tests may hold completion back (MTLSetCompletionHeld).
//
// Threads: one thread encodes a command buffer; commit and the queries from any thread.
#include "StandIns/Metal/MetalObjects.h"

#include <condition_variable>
#include <mutex>

class MTLCommandBuffer;
class MTLDrawable;

// One recorded call: the encoder it went through (its index in the command buffer, -1 for the
// command buffer's own calls), the call's name, its numbers and its objects in argument order.
struct MTLRecordedCall
{
    int32_t encoder = -1;
    std::string name;
    std::vector<double> numbers;
    std::vector<const MTLObject*> objects;
    std::string text;
};

class MTLCommandEncoder : public MTLObject
{
public:
    void endEncoding();
    bool hasEnded() const { return m_Ended; }
    void pushDebugGroup(const std::string& name);
    void popDebugGroup();
    void insertDebugSignpost(const std::string& name);
    void updateFence(MTLFence* fence);
    void waitForFence(MTLFence* fence);

protected:
    MTLCommandEncoder(MTLCommandBuffer& owner, int32_t index) : m_Owner(owner), m_Index(index) {}
    // Appends a call; every object is retained by the command buffer.
    void Record(const char* name, std::vector<double> numbers, std::vector<MTLObject*> objects = {},
                std::string text = {});

private:
    MTLCommandBuffer& m_Owner;
    int32_t m_Index;
    bool m_Ended = false;
};

class MTLRenderCommandEncoder : public MTLCommandEncoder
{
public:
    MTLRenderCommandEncoder(MTLCommandBuffer& owner, int32_t index, const MTLRenderPassDescriptor& pass)
        : MTLCommandEncoder(owner, index), m_Pass(pass)
    {
    }
    const char* className() const override { return "MTLRenderCommandEncoder"; }
    const MTLRenderPassDescriptorFields& passDescriptor() const { return m_Pass; }
    void setRenderPipelineState(MTLRenderPipelineState* state);
    void setDepthStencilState(MTLDepthStencilState* state);
    void setVertexBuffer(MTLBuffer* buffer, size_t offset, uint32_t index);
    void setFragmentBuffer(MTLBuffer* buffer, size_t offset, uint32_t index);
    // Offset-only changes of a bound buffer, and ranges of buffers (first, count) in one call.
    void setVertexBufferOffset(size_t offset, uint32_t index);
    void setFragmentBufferOffset(size_t offset, uint32_t index);
    void setVertexBuffers(MTLBuffer* const* buffers, const size_t* offsets, uint32_t first, uint32_t count);
    void setFragmentBuffers(MTLBuffer* const* buffers, const size_t* offsets, uint32_t first, uint32_t count);
    void setVertexBytes(const void* bytes, size_t length, uint32_t index);
    void setFragmentBytes(const void* bytes, size_t length, uint32_t index);
    void setVertexTexture(MTLTexture* texture, uint32_t index);
    void setFragmentTexture(MTLTexture* texture, uint32_t index);
    void setFragmentSamplerState(MTLSamplerState* sampler, uint32_t index);
    // Ranges of textures and samplers (first, count) in one call.
    void setVertexTextures(MTLTexture* const* textures, uint32_t first, uint32_t count);
    void setFragmentTextures(MTLTexture* const* textures, uint32_t first, uint32_t count);
    void setVertexSamplerState(MTLSamplerState* sampler, uint32_t index);
    void setVertexSamplerStates(MTLSamplerState* const* samplers, uint32_t first, uint32_t count);
    void setFragmentSamplerStates(MTLSamplerState* const* samplers, uint32_t first, uint32_t count);
    void setViewport(double x, double y, double width, double height, double znear, double zfar);
    void setScissorRect(uint32_t x, uint32_t y, uint32_t width, uint32_t height);
    void setCullMode(uint32_t mode);
    void setFrontFacingWinding(uint32_t winding);
    void setDepthBias(float bias, float slope, float clamp);
    // Store actions left unknown when the pass began, decided before it ends (the pass copy follows).
    void setColorStoreAction(MTLStoreAction action, uint32_t index);
    void setDepthStoreAction(MTLStoreAction action);
    void setStencilStoreAction(MTLStoreAction action);
    // Fences ordered against render stages (bit 0 vertex, bit 1 fragment).
    void updateFenceAfterStages(MTLFence* fence, uint32_t stages);
    void waitForFenceBeforeStages(MTLFence* fence, uint32_t stages);
    void setStencilReferenceValue(uint32_t value);
    void setBlendColor(float r, float g, float b, float a);
    void drawPrimitives(uint32_t primitive, uint32_t vertexStart, uint32_t vertexCount, uint32_t instanceCount);
    void drawIndexedPrimitives(uint32_t primitive, uint32_t indexCount, uint32_t indexType, MTLBuffer* indexBuffer,
                               size_t indexOffset, uint32_t instanceCount);
    // Tessellation: the factors' buffer and scale, and the patches drawn from the stage buffers.
    void setTessellationFactorBuffer(MTLBuffer* buffer, size_t offset, uint32_t instanceStride);
    void setTessellationFactorScale(float scale);
    void drawPatches(uint32_t controlPoints, uint32_t patchStart, uint32_t patchCount, MTLBuffer* patchIndexBuffer,
                     size_t patchIndexOffset, uint32_t instanceCount, uint32_t baseInstance);
    // The counts are words the GPU reads at the indirect offset (the layer reads none).
    void drawPrimitives(uint32_t primitive, MTLBuffer* indirectBuffer, size_t indirectOffset);
    void drawIndexedPrimitives(uint32_t primitive, uint32_t indexType, MTLBuffer* indexBuffer, size_t indexOffset,
                               MTLBuffer* indirectBuffer, size_t indirectOffset);

private:
    MTLRenderPassDescriptorFields m_Pass;
};

class MTLComputeCommandEncoder : public MTLCommandEncoder
{
public:
    MTLComputeCommandEncoder(MTLCommandBuffer& owner, int32_t index) : MTLCommandEncoder(owner, index) {}
    const char* className() const override { return "MTLComputeCommandEncoder"; }
    void setComputePipelineState(MTLComputePipelineState* state);
    void setBuffer(MTLBuffer* buffer, size_t offset, uint32_t index);
    void setBufferOffset(size_t offset, uint32_t index);
    void setBuffers(MTLBuffer* const* buffers, const size_t* offsets, uint32_t first, uint32_t count);
    void setBytes(const void* bytes, size_t length, uint32_t index);
    void setTexture(MTLTexture* texture, uint32_t index);
    void setTextures(MTLTexture* const* textures, uint32_t first, uint32_t count);
    void setSamplerState(MTLSamplerState* sampler, uint32_t index);
    void setSamplerStates(MTLSamplerState* const* samplers, uint32_t first, uint32_t count);
    // The region of stage-input positions the next dispatch reads its inputs for.
    void setStageInRegion(const MTLRegion& region);
    void dispatchThreadgroups(const MTLSize& groups, const MTLSize& threadsPerGroup);
    // The group counts are three u32 values the GPU reads at the offset (the layer reads none).
    void dispatchThreadgroupsWithIndirectBuffer(MTLBuffer* arguments, size_t offset, const MTLSize& threadsPerGroup);
};

class MTLBlitCommandEncoder : public MTLCommandEncoder
{
public:
    MTLBlitCommandEncoder(MTLCommandBuffer& owner, int32_t index) : MTLCommandEncoder(owner, index) {}
    const char* className() const override { return "MTLBlitCommandEncoder"; }
    // Copies the bytes (the layer keeps buffer bytes, so a buffer copy is real).
    void copyFromBuffer(MTLBuffer* source, size_t sourceOffset, MTLBuffer* destination, size_t destinationOffset,
                        size_t size);
    // Copies the bytes the source's level holds (none: nothing is made up); the first form copies
    // the whole level.
    void copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel, MTLTexture* destination,
                         uint32_t destinationSlice, uint32_t destinationLevel);
    void copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel, const MTLOrigin& sourceOrigin,
                         const MTLSize& sourceSize, MTLTexture* destination, uint32_t destinationSlice,
                         uint32_t destinationLevel, const MTLOrigin& destinationOrigin);
    // Copies the region's bytes of one slice and level into the buffer, rows and depth planes at the
    // given pitches (the texture may be private); nothing when the region or buffer do not fit.
    void copyFromTexture(MTLTexture* source, uint32_t sourceSlice, uint32_t sourceLevel, const MTLOrigin& sourceOrigin,
                         const MTLSize& sourceSize, MTLBuffer* destination, size_t destinationOffset,
                         size_t destinationBytesPerRow, size_t destinationBytesPerImage);
    void generateMipmapsForTexture(MTLTexture* texture);
    // Recorded only: the stand-in's textures have one memory layout.
    void optimizeContentsForGPUAccess(MTLTexture* texture);
    void fillBuffer(MTLBuffer* buffer, size_t offset, size_t length, uint8_t value);
};

using MTLCommandBufferHandler = std::function<void(MTLCommandBuffer&)>;

class MTLCommandQueue;
class MTLCommandBuffer : public MTLObject
{
public:
    explicit MTLCommandBuffer(MTLCommandQueue& queue) : m_Queue(queue) {}
    ~MTLCommandBuffer() override;
    const char* className() const override { return "MTLCommandBuffer"; }

    // The encoders are owned by the command buffer (no reference is handed out): valid while it lives.
    MTLRenderCommandEncoder* renderCommandEncoderWithDescriptor(const MTLRenderPassDescriptor& pass);
    MTLComputeCommandEncoder* computeCommandEncoder();
    MTLBlitCommandEncoder* blitCommandEncoder();
    void presentDrawable(MTLDrawable* drawable);
    void addCompletedHandler(MTLCommandBufferHandler handler);
    // Reserves the command buffer's place in its queue's order: it completes before buffers
    // enqueued or committed after it, even when those commit first.
    void enqueue();
    // Hands the command buffer to its queue's completion order; a second commit is ignored.
    void commit();
    // Committed buffers count as scheduled at once (the layer has no GPU to wait for).
    void waitUntilScheduled() {}
    // Blocks until completed; not while completion is held.
    void waitUntilCompleted();
    MTLCommandBufferStatus status() const;
    MTLCommandQueue& commandQueue() const { return m_Queue; }
    // Index of this command buffer in its queue's commit order (0 before commit).
    uint64_t commitIndex() const { return m_CommitIndex; }
    // When the GPU ran it, in seconds of the layer's clock: both taken as it completes, the end
    // the start plus MTLSetCommandBufferGPUDuration's value (0 before completion).
    double GPUStartTime() const { return m_GPUStartTime; }
    double GPUEndTime() const { return m_GPUEndTime; }

    const std::vector<MTLRecordedCall>& record() const { return m_Record; }
    size_t encoderCount() const { return m_Encoders.size(); }
    const MTLCommandEncoder* encoder(size_t index) const
    {
        return index < m_Encoders.size() ? m_Encoders[index] : nullptr;
    }
    // Committed (set by commit before the buffer can complete; read by the completion thread).
    bool IsCommitted() const { return m_Committed.load(std::memory_order_acquire); }
    void Append(MTLRecordedCall call, const std::vector<MTLObject*>& objects);
    // The completion thread's call.
    void Complete();

private:
    MTLCommandQueue& m_Queue;
    std::vector<MTLRecordedCall> m_Record;
    std::vector<MTLObject*> m_Retained;
    std::vector<MTLCommandEncoder*> m_Encoders;
    std::vector<MTLCommandBufferHandler> m_Handlers;
    mutable std::mutex m_StatusMutex;
    std::condition_variable m_Completed;
    MTLCommandBufferStatus m_Status = MTLCommandBufferStatus::NotEnqueued; // m_StatusMutex
    uint64_t m_CommitIndex = 0;
    std::atomic<bool> m_Committed{false};
    double m_GPUStartTime = 0.0; // written by the completion thread before the handlers run
    double m_GPUEndTime = 0.0;
};

class MTLCommandQueue : public MTLObject
{
public:
    const char* className() const override { return "MTLCommandQueue"; }
    // One reference.
    MTLCommandBuffer* commandBuffer() { return new MTLCommandBuffer(*this); }
    uint64_t NextCommitIndex() { return ++m_Commits; }

private:
    std::atomic<uint64_t> m_Commits{0};
};

// While held, committed command buffers wait; releasing the hold completes them in commit order.
void MTLSetCompletionHeld(bool held);
// Tests see every command buffer as it is committed, on the committing thread, before it can
// complete (retain it to read its record later); an empty function stops it.
void MTLSetCommitObserver(std::function<void(MTLCommandBuffer&)> observer);
// The GPU time every command buffer completed from now on reports (seconds; 0 at start: the
// layer runs no GPU work).
void MTLSetCommandBufferGPUDuration(double seconds);
// True on the layer's completion thread.
bool MTLIsCompletionThread();
// Blocks until every committed command buffer has completed (not while completion is held).
void MTLWaitForCompletionIdle();
