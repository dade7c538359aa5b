/*
 * Turns the ID lists of a command buffer into objects for one execution and answers the target
 * lookups its commands make. Setup drops what an earlier run left, fills the lists and built-in
 * targets, and then appends the buffer's draws to the render queue; lookups by reference or name
 * are refused until it has finished. Temporaries are added, found and released through one
 * pointer, which leads either to the state's own list or to the caller's, and cleanup gives back
 * only the state's own. Replaceable function pointers shared by all states supply camera targets,
 * renderers and argument buffers.
 */
#include "Runtime/Camera/CommandBufferExecution/RenderingCommandBufferState.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RenderNodes/MeshRenderingData.h"
#include "Runtime/Camera/RenderNodes/RenderNodeDraw.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include <cstdio>
#include <cstring>

namespace RenderingCommandBufferStateCpp
{
// `haveCamera` separates two cases that both return null: no current camera, and a camera that has
// no texture for this type.
RenderTexture* CurrentCameraTarget(int32_t type, bool& haveCamera)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    haveCamera = camera != nullptr;
    return camera != nullptr ? camera->GetRenderTexture(type) : nullptr;
}

CommandBufferBuiltinTargetSource s_BuiltinSource = &CurrentCameraTarget;

// An object that exists but is no renderer gives null through the cast, just like ID 0.
BaseRenderer* RendererOfObject(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<BaseRenderer*>(PPtr<Object>(instanceID).Resolve()) : nullptr;
}
CommandBufferRendererResolver s_RendererResolver = &RendererOfObject;
CommandBufferArgumentBufferResolver s_ArgumentBufferResolver = &FindComputeDeviceBuffer;
} // namespace RenderingCommandBufferStateCpp

// Null is stored as it is and turns the lookup off, unlike in the two setters below, where null
// brings back the default.
CommandBufferArgumentBufferResolver SetCommandBufferArgumentBufferResolver(CommandBufferArgumentBufferResolver resolver)
{
    using namespace RenderingCommandBufferStateCpp;
    CommandBufferArgumentBufferResolver previous = s_ArgumentBufferResolver;
    s_ArgumentBufferResolver = resolver;
    return previous;
}

GfxBuffer* GetCommandBufferArgumentBuffer(uint32_t computeBufferID)
{
    using namespace RenderingCommandBufferStateCpp;
    return s_ArgumentBufferResolver != nullptr && computeBufferID != 0 ? s_ArgumentBufferResolver(computeBufferID)
                                                                       : nullptr;
}

// The stored pointer is never null, which PrepareDrawNodes relies on when it calls it without a
// test.
CommandBufferRendererResolver SetCommandBufferRendererResolver(CommandBufferRendererResolver resolver)
{
    using namespace RenderingCommandBufferStateCpp;
    CommandBufferRendererResolver previous = s_RendererResolver;
    s_RendererResolver = resolver != nullptr ? resolver : &RendererOfObject;
    return previous;
}

// As with the renderer resolver, null selects the default, so SetupForExecution can call the
// source unchecked.
CommandBufferBuiltinTargetSource SetCommandBufferBuiltinTargetSource(CommandBufferBuiltinTargetSource source)
{
    using namespace RenderingCommandBufferStateCpp;
    CommandBufferBuiltinTargetSource previous = s_BuiltinSource;
    s_BuiltinSource = source != nullptr ? source : &CurrentCameraTarget;
    return previous;
}

void RenderingCommandBufferState::SetupForExecution(RenderingCommandBuffer& buffer, RenderNodeQueue& queue,
                                                    dynamic_array<TempRTPair>* externalTemporaries,
                                                    RenderTexture* cameraTargetOverride)
{
    using namespace RenderingCommandBufferStateCpp;
    // Without this, a second setup would append to the old lists and the commands' indices would
    // pick objects of the earlier buffer.
    Cleanup();
    m_Owner = &buffer;
    m_Ready = false;
    // IDs that resolve to nothing are still pushed, as null, because commands address these lists
    // by position: if the second of three is gone, the third stays at index 2.
    for (int32_t id : buffer.GetRenderTargets())
        m_RenderTargets.push_back(PPtr<RenderTexture>(id).Resolve());
    for (int32_t id : buffer.GetTextures())
        m_Textures.push_back(PPtr<Texture>(id).Resolve());
    for (int32_t id : buffer.GetMaterials())
    {
        Material* material = PPtr<Material>(id).Resolve();
        m_Materials.push_back(material);
        // The reference acquired here is held for the whole execution and released in Cleanup.
        // Materials, shared data and shaders get one entry each per ID, so one index fits all
        // three lists.
        m_SharedMaterials.push_back(material != nullptr ? material->AcquireSharedMaterialData() : nullptr);
        m_Shaders.push_back(material != nullptr ? material->GetShader() : nullptr);
    }
    m_Temporaries = externalTemporaries != nullptr ? externalTemporaries : &m_OwnTemporaries;
    bool haveCamera = false;
    // Called only to learn whether there is a camera; the texture it returns is dropped. Without a
    // camera the loop sets each built-in to null.
    s_BuiltinSource(CommandTargetType::kCameraTarget, haveCamera);
    for (int32_t i = 0; i < CommandTargetType::kBuiltinCount; ++i)
    {
        bool unused = false;
        m_Builtin[i] = haveCamera ? s_BuiltinSource(i, unused) : nullptr;
    }
    // Applied after the loop so that it wins over the camera's own target, and also works when
    // there is no camera.
    if (cameraTargetOverride != nullptr)
        m_Builtin[CommandTargetType::kCameraTarget] = cameraTargetOverride;
    // Has to follow the material loop, since the draws look up their materials in the list filled
    // there.
    if (!buffer.GetDrawNodes().empty())
        PrepareDrawNodes(queue);
    m_Ready = true;
}

// Appends one queue slot per draw node and records its index, or -1 if the draw can't be made.
// With 10 nodes already queued and three draws of which the second fails, the slots are 10 to 12
// and m_NodeIndices holds 10, -1, 12.
void RenderingCommandBufferState::PrepareDrawNodes(RenderNodeQueue& queue)
{
    using namespace RenderingCommandBufferStateCpp;
    const dynamic_array<CommandBufferDrawNode>& drawNodes = m_Owner->GetDrawNodes();
    dynamic_array<RenderNode>& nodes = queue.GetNodeArray();
    const size_t first = nodes.size();
    nodes.resize_initialized(first + drawNodes.size(), RenderNode{});
    GfxDevice& device = GetGfxDevice();
    // Draws of one mesh in a row share its drawing record (each node holds a reference): its streams
    // and declarations are made once, not per draw.
    Mesh* sharedMesh = nullptr;
    MeshRenderingData* shared = nullptr;
    for (size_t i = 0; i < drawNodes.size(); ++i)
    {
        const CommandBufferDrawNode& drawNode = drawNodes[i];
        const uint32_t queueIndex = static_cast<uint32_t>(first + i);
        Material* material = GetMaterial(drawNode.materialIndex);
        BaseRenderer* renderer = drawNode.rendererInstanceID != 0 ? s_RendererResolver(drawNode.rendererInstanceID) : nullptr;
        Mesh* mesh = drawNode.meshInstanceID != 0 ? PPtr<Mesh>(drawNode.meshInstanceID).Resolve() : nullptr;
        int32_t nodeIndex = -1;
        // A resolved renderer takes precedence over the mesh. Both ways need a material, so a draw
        // without one ends with index -1.
        if (renderer != nullptr && material != nullptr)
        {
            RenderNodeRequest request;
            // The renderer is told which slot to fill; a negative result from it is treated as a
            // failed draw.
            request.outputIndex = queueIndex;
            nodeIndex = renderer->AddAsRenderNode(queue, request);
        }
        else if (material != nullptr && mesh != nullptr)
        {
            if ((drawNode.flags & kDrawNodeInstanced) != 0 && !material->GetEnableInstancingVariants())
            {
                ReportLogEntryOnce(Format("CommandBuffer: material '%s' cannot be used with DrawMeshInstanced because "
                                          "it doesn't enable instancing.",
                                          material->GetName()),
                                   kLogScriptingError, material->GetInstanceID());
            }
            else
            {
                // Only neighbouring draws share: meshes A, A, B, A make three records. Releasing
                // the old one drops just this loop's reference, as the nodes made from it hold
                // their own.
                if (mesh != sharedMesh)
                {
                    if (shared != nullptr)
                        shared->Release();
                    shared = MeshRenderingData::Create(device, *mesh, kMemRenderer);
                    // Set even if Create gave null, so the following draws of the same mesh fail
                    // without another attempt.
                    sharedMesh = mesh;
                }
                if (shared != nullptr)
                {
                    // The node takes its own reference.
                    SetupMeshRenderNode(queue.GetDataCursor(), queue.GetNode(queueIndex), shared, nullptr, nullptr);
                    nodeIndex = static_cast<int32_t>(queueIndex);
                }
            }
        }
        // The slot stays in the queue even though the draw failed, so it must not keep a cleanup
        // callback.
        if (nodeIndex < 0)
            queue.GetNode(queueIndex).cleanupCallback = nullptr;
        m_NodeIndices.push_back(nodeIndex);
    }
    // Drops the loop's reference to the last record.
    if (shared != nullptr)
        shared->Release();
}

// `texture` is both input and output: some paths leave the caller's value in place, so it should
// be initialised before the call. A true result does not promise a non-null texture.
bool RenderingCommandBufferState::GetAndCheckRT(int32_t type, int32_t nameID, const char* label,
                                                RenderTexture*& texture) const
{
    using namespace RenderingCommandBufferStateCpp;
    QUARN_FAIL_RETURN_IF(
        !m_Ready, false,
        Format("CommandBufferState %s GetAndCheckRT called while command buffer is not setup for execution",
               m_Owner != nullptr ? m_Owner->GetName().c_str() : "")
            .c_str());
    if (type == CommandTargetType::kActive)
    {
        texture = RenderTexture::GetActive(0);
        return true;
    }
    if (type >= CommandTargetType::kCameraTarget && type < CommandTargetType::kBuiltinCount)
    {
        texture = m_Builtin[type];
        // A null camera target is a valid answer, while any other built-in that is null counts as
        // missing.
        if (type == CommandTargetType::kCameraTarget || texture != nullptr)
            return true;
        ReportLogEntryOnce(Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)",
                                  type, m_Owner->GetName().c_str(), label),
                           kModeWarning);
        return false;
    }
    // No name to look up: success, with the texture the caller passed in left unchanged.
    if (nameID == -1)
        return true;
    // The first entry with the name decides. If its texture is null, the search ends and the
    // target is reported as missing.
    for (const TempRTPair& pair : *m_Temporaries)
        if (pair.nameID == nameID)
        {
            texture = pair.texture;
            if (texture != nullptr)
                return true;
            break;
        }
    texture = nullptr;
    ReportLogEntryOnce(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                              FastPropertyName::GetName(nameID), m_Owner->GetName().c_str(), label),
                       kModeWarning);
    return false;
}

// The pointer leads into the list itself, so it must not be kept across a command that adds or
// releases a temporary. An unknown name gives null without a message.
TempRTPair* RenderingCommandBufferState::FindTempRTPair(int32_t nameID)
{
    using namespace RenderingCommandBufferStateCpp;
    QUARN_FAIL_RETURN_IF(!m_Ready, nullptr,
                         Format("CommandBufferState %s FindTempRTPair %s called while command buffer is not setup for "
                                "execution",
                                m_Owner != nullptr ? m_Owner->GetName().c_str() : "", FastPropertyName::GetName(nameID))
                             .c_str());
    for (TempRTPair& pair : *m_Temporaries)
        if (pair.nameID == nameID)
            return &pair;
    return nullptr;
}

void RenderingCommandBufferState::GetTemporaryRT(const RenderingCommandPayload::GetTemporaryRT& command,
                                                 ShaderPassContext& passContext)
{
    // Copied because the stereo usage may be replaced by the device's current state.
    RenderTextureDescriptor desc = command.desc;
    if (command.applyStereoUsage != 0)
        desc.stereoUsage = GetGfxDevice().GetSinglePassStereo() != 0 ? 2 : 0;
    RenderBufferManager* manager = GetRenderBufferManager();
    RenderTexture* texture = manager != nullptr ? manager->GetTempBuffer(desc) : nullptr;
    // Nothing is recorded on failure, so this command adds no entry for later lookups to find.
    if (texture == nullptr)
        return;
    texture->Create();
    texture->SetFilterMode(command.filterMode);
    m_Temporaries->push_back(TempRTPair{command.nameID, texture});
    ShaderTextureName name(command.nameID);
    // Taken after Create and SetFilterMode, so that the facts come from the texture as it will be
    // used.
    const ShaderTextureFacts facts = GetShaderTextureFacts(*texture);
    passContext.properties.SetTexture(name, &facts);
}

void RenderingCommandBufferState::ReleaseTemporaryRT(int32_t nameID)
{
    TempRTPair* pair = FindTempRTPair(nameID);
    if (pair == nullptr)
        return;
    if (RenderBufferManager* manager = GetRenderBufferManager(); manager != nullptr && pair->texture != nullptr)
        manager->ReleaseTempBuffer(pair->texture);
    *pair = m_Temporaries->back();
    // The last entry has just been copied over the released one, which avoids shifting the rest
    // but does not keep the order: releasing A from A, B, C leaves C, B.
    m_Temporaries->pop_back();
}

// Runs before each setup, after the commands and in the destructor, so it has to cope with a state
// that was never set up. Temporaries in an external list are left to its owner.
void RenderingCommandBufferState::Cleanup()
{
    ReleaseTempRTPairs(m_OwnTemporaries);
    for (SharedMaterialData* data : m_SharedMaterials)
        if (data != nullptr)
            data->Release();
    m_SharedMaterials.clear();
    m_RenderTargets.clear();
    m_Textures.clear();
    m_Materials.clear();
    m_Shaders.clear();
    m_NodeIndices.clear();
    // Lets go of the caller's list, which may not outlive this execution.
    m_Temporaries = &m_OwnTemporaries;
    m_Ready = false;
}
