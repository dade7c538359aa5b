#pragma once
// What the walk over a command buffer's stream shares with the files of its kinds' effects: the payload
// read and the stream's alignment (inline: they run once a command), what the kinds changed for the
// put-back, the executor that runs one command by its family, and the device state an execution saves.
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/AsyncGPUReadbackManaged.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class GfxDevice;
struct MeshRenderNodeData;
struct RenderNode;
class RenderNodeQueue;
class RenderTexture;
class RenderingCommandBufferState;
class ShaderPropertySheet;
struct ShaderPassContext;
class Texture;

namespace RenderingCommandBufferExecuteCpp
{
using namespace RenderingCommandPayload;

inline size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

template <class Payload> Payload Read(const uint8_t* payload)
{
    Payload value;
    memcpy(&value, payload, sizeof(Payload));
    return value;
}

// What the commands changed, for the put-back.
struct Changes
{
    bool renderTargets = false;
    bool scissor = false;
    RenderTexture* shadowMap = nullptr;
    int32_t shadowMapFilterMode = 0;
};

// The device state an execution puts back.
struct SavedDeviceState
{
    float depthBias = 0.0f, slopeBias = 0.0f;
    bool scissorEnabled = false;
    RectInt scissor;
    RenderSurfaceHandle colors[kMaxSupportedRenderTargets];
    RenderSurfaceHandle depth;
    int32_t colorCount = 1;
    RenderTexture* activeTexture = nullptr;
    int32_t cubeFace = -1;
    Matrix4x4f world, view, projection;

    void Save(GfxDevice& device);
    // The saved state set again, with what `changes` says the commands touched; the pass context's
    // executing flag back to `executing`.
    void PutBack(GfxDevice& device, const Changes& changes, ShaderPassContext& passContext,
                 uint8_t executing) const;
};

class Executor
{
public:
    Executor(RenderingCommandBuffer& buffer, ShaderPassContext& passContext, RenderNodeQueue& queue,
             RenderingCommandBufferState& state);

    void Run(RenderingCommandType kind, const uint8_t* payload);
    Changes changes;

private:
    // Draws: renderers, meshes, procedural and instanced draws. Whether the kind is one of them.
    bool RunDraw(RenderingCommandType kind, const uint8_t* payload);
    // Compute: parameters, dispatches, counters and random-write targets. Whether the kind is one of them.
    bool RunCompute(RenderingCommandType kind, const uint8_t* payload);
    // Texture copies, plug-in events, fences and asynchronous readbacks. Whether the kind is one of them.
    bool RunDeviceRequest(RenderingCommandType kind, const uint8_t* payload);
    // Render targets, viewport and scissor, blits, clears and temporary targets. Whether the kind is one of them.
    bool RunTarget(RenderingCommandType kind, const uint8_t* payload);
    // Global properties, keywords, matrices and the device's render state. Whether the kind is one of them.
    bool RunGlobalState(RenderingCommandType kind, const uint8_t* payload);
    void DrawRenderer(const RenderingCommandPayload::DrawRenderer& command);
    void DrawMesh(const RenderingCommandPayload::DrawMesh& command);
    template <class Command, class Draw> void DrawProcedural(RenderingCommandType kind, const Command& command, Draw&& issue);
    const ShaderPropertySheet* SheetOf(int32_t index) const;
    const MeshRenderNodeData* MeshNodeOf(int32_t drawNodeIndex, const RenderNode*& node) const;
    void DrawMeshInstanced(const RenderingCommandPayload::DrawMeshInstanced& command);
    void DrawMeshInstancedIndirect(const RenderingCommandPayload::DrawMeshInstancedIndirect& command);
    void SetComputeTextureParam(const RenderingCommandPayload::SetComputeTextureParam& command);
    void DispatchCompute(const RenderingCommandPayload::DispatchCompute& command);
    void SetRandomWriteTargetTexture(const RenderingCommandPayload::SetRandomWriteTargetTexture& command);
    Texture* CopyTextureOf(const CommandTargetRef& ref, const char* label, bool create);
    void CopyTexture(const RenderingCommandPayload::CopyTexture& command);
    void IncrementUpdateCount(const RenderingCommandPayload::IncrementUpdateCount& command);
    Texture* PluginTextureOf(const RenderingCommandPayload::PluginBlitTarget& target, const char* label);
    void IssuePluginCustomBlit(const RenderingCommandPayload::IssuePluginCustomBlit& command);
    void RequestReadback(const ScriptingGCHandle& callback, AsyncGPUReadbackHandle request);
    void SetShadowSamplingMode(const RenderingCommandPayload::SetShadowSamplingMode& command);
    void SetRenderTarget(const RenderingCommandPayload::SetRenderTarget& command);
    void SetRTBuffers(const RenderingCommandPayload::SetRTBuffers& command);
    void Blit(const RenderingCommandPayload::Blit& command);
    void SetGlobalTexture(const RenderingCommandPayload::SetGlobalTexture& command);

    RenderingCommandBuffer& m_Buffer;
    ShaderPassContext& m_Context;
    RenderNodeQueue& m_Queue;
    RenderingCommandBufferState& m_State;
    GfxDevice& m_Device;
};
} // namespace RenderingCommandBufferExecuteCpp
