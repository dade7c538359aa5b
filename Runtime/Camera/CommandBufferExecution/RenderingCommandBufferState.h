#pragma once
// The state of one execution of a command buffer: its instance-ID lists resolved once into objects,
// the built-in render textures of the camera that is rendering, the buffer's draw nodes prepared as
// render nodes of the queue, and the temporary render textures its GetTemporaryRT commands made,
// which go back to the pool at ReleaseTemporaryRT or at the end (unless an external list keeps them
// for its owner).
//
// Threads: main thread, for the length of one execution.
#include "Runtime/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BaseRenderer;
class GfxBuffer;
class Material;
class RenderNodeQueue;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;
struct ShaderPassContext;

// Where the built-in render textures come from; the render manager's current camera by default.
// Tests and the render context give their own.
using CommandBufferBuiltinTargetSource = RenderTexture* (*)(int32_t type, bool& haveCamera);
CommandBufferBuiltinTargetSource SetCommandBufferBuiltinTargetSource(CommandBufferBuiltinTargetSource source);
// How a draw node's renderer instance ID becomes the renderer: by default the object of the ID, when
// it is a renderer. Renderers that are no engine objects (tests) give their own.
using CommandBufferRendererResolver = BaseRenderer* (*)(int32_t instanceID);
CommandBufferRendererResolver SetCommandBufferRendererResolver(CommandBufferRendererResolver resolver);
// The device buffer an indirect mesh draw reads its arguments from, by compute buffer ID; by default
// the live compute buffer's. Returns the previous resolver.
using CommandBufferArgumentBufferResolver = GfxBuffer* (*)(uint32_t computeBufferID);
CommandBufferArgumentBufferResolver SetCommandBufferArgumentBufferResolver(CommandBufferArgumentBufferResolver resolver);
GfxBuffer* GetCommandBufferArgumentBuffer(uint32_t computeBufferID);

class RenderingCommandBufferState
{
public:
    RenderingCommandBufferState() = default;
    RenderingCommandBufferState(const RenderingCommandBufferState&) = delete;
    RenderingCommandBufferState& operator=(const RenderingCommandBufferState&) = delete;
    ~RenderingCommandBufferState() { Cleanup(); }

    void SetupForExecution(RenderingCommandBuffer& buffer, RenderNodeQueue& queue,
                           dynamic_array<TempRTPair>* externalTemporaries, RenderTexture* cameraTargetOverride);
    // True when the reference is usable; the texture is then its target (null may be the back
    // buffer). Missing targets are logged once per message.
    bool GetAndCheckRT(int32_t type, int32_t nameID, const char* label, RenderTexture*& texture) const;
    TempRTPair* FindTempRTPair(int32_t nameID);
    // Returns the temporaries of its own list, drops the material references.
    void Cleanup();

    // Kinds 26 and 27.
    void GetTemporaryRT(const RenderingCommandPayload::GetTemporaryRT& command, ShaderPassContext& passContext);
    void ReleaseTemporaryRT(int32_t nameID);

    RenderTexture* GetRenderTarget(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(m_RenderTargets.size()) ? m_RenderTargets[index] : nullptr;
    }
    Texture* GetTexture(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(m_Textures.size()) ? m_Textures[index] : nullptr;
    }
    Material* GetMaterial(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(m_Materials.size()) ? m_Materials[index] : nullptr;
    }
    Shader* GetShader(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(m_Shaders.size()) ? m_Shaders[index] : nullptr;
    }
    SharedMaterialData* GetSharedMaterialData(int32_t index) const
    {
        return index >= 0 && index < static_cast<int32_t>(m_SharedMaterials.size()) ? m_SharedMaterials[index]
                                                                                      : nullptr;
    }
    int32_t GetNodeIndex(int32_t drawNode) const
    {
        return drawNode >= 0 && drawNode < static_cast<int32_t>(m_NodeIndices.size()) ? m_NodeIndices[drawNode] : -1;
    }
    RenderTexture* GetBuiltinTarget(int32_t type) const { return m_Builtin[type]; }
    const dynamic_array<TempRTPair>& GetTemporaries() const { return *m_Temporaries; }
    bool IsReady() const { return m_Ready; }

private:
    void PrepareDrawNodes(RenderNodeQueue& queue);

    RenderingCommandBuffer* m_Owner = nullptr;
    bool m_Ready = false;
    dynamic_array<TempRTPair>* m_Temporaries = &m_OwnTemporaries;
    dynamic_array<TempRTPair> m_OwnTemporaries{kMemTempAlloc};
    RenderTexture* m_Builtin[CommandTargetType::kBuiltinCount] = {};
    dynamic_array<RenderTexture*> m_RenderTargets{kMemTempAlloc};
    dynamic_array<Texture*> m_Textures{kMemTempAlloc};
    dynamic_array<Material*> m_Materials{kMemTempAlloc};
    dynamic_array<Shader*> m_Shaders{kMemTempAlloc};
    dynamic_array<SharedMaterialData*> m_SharedMaterials{kMemTempAlloc};
    dynamic_array<int32_t> m_NodeIndices{kMemTempAlloc};
};
