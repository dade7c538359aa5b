#pragma once
// A recorded list of rendering commands: script code records into it (CommandBuffer), cameras, lights
// and the scriptable render context execute it, as often as they like. Recording never touches the
// device: each command is a 32-bit kind code and a fixed-size payload in one byte stream
// (RenderingCommandPayloads.h), and the engine objects a command names go into side lists by instance
// ID (property blocks as owned sheets). Execution, the camera layer's (RenderingCommandBufferExecute.h),
// walks the stream against the device and puts back the state it changed unless the caller keeps it.
// Threads: main thread; the reference count is atomic.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/CommandBuffers/RenderingCommandPayloads.h"
#include "Runtime/Containers/GrowableBuffer.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/ScriptingTypes/ScriptBindingRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

class ComputeBuffer;
class ComputeShader;
class GfxBuffer;
class Material;
struct Vector4f;
class Mesh;
class RenderTexture;
class ShaderPropertySheet;
class Texture;
struct GPUFence;

// A renderer as the recorder sees it: its instance ID only (the buffer resolves it when it runs).
struct CommandBufferDrawNode
{
    int32_t rendererInstanceID = 0;
    int32_t meshInstanceID = 0;
    int32_t materialIndex = 0;
    uint32_t flags = 0; // bit 0: drawn instanced
};
static_assert(sizeof(CommandBufferDrawNode) == 16);
// CommandBufferDrawNode::flags: drawn instanced (the material must enable instancing).
constexpr uint32_t kDrawNodeInstanced = 1u << 0;

// A texture or render target as a command names it: an object (instance ID, 0 for none), or a kind
// of target (CommandTargetType) with a shader property name ID, and the sub-resource to bind.
struct RenderTargetIdentifier
{
    int32_t type = 0;
    int32_t nameID = -1;
    int32_t instanceID = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;
    int32_t depthSlice = 0;
};
static_assert(sizeof(RenderTargetIdentifier) == sizeof(ScriptBindingRecords::RenderTargetIdentifier) &&
              offsetof(RenderTargetIdentifier, instanceID) == offsetof(ScriptBindingRecords::RenderTargetIdentifier, instanceID) &&
              offsetof(RenderTargetIdentifier, depthSlice) == offsetof(ScriptBindingRecords::RenderTargetIdentifier, depthSlice),
              "scripts hand identifiers over by address");

// The graphics queue: buffers of cameras, lights and the render context run on it.
constexpr int32_t kCommandBufferQueueGraphics = 3;
// CommandBufferExecutionFlags: the buffer may run on an asynchronous compute queue.
constexpr uint32_t kCommandBufferExecutionAsyncCompute = 2;
// The texture pairs a GetTemporaryRT command makes: its name ID and the pooled texture.
struct TempRTPair
{
    int32_t nameID = -1;
    RenderTexture* texture = nullptr;
};
// Returns every texture of the list to the render buffer manager and empties the list.
void ReleaseTempRTPairs(dynamic_array<TempRTPair>& pairs);

class RenderingCommandBuffer
{
public:
    static constexpr size_t kInitialCapacity = 256;
    static constexpr size_t kGrowthStep = 8192;
    static constexpr const char* kDefaultName = "Unnamed command buffer";

    explicit RenderingCommandBuffer(MemLabelId label = kMemDefault);
    // The stream byte for byte with the source's capacity, the sheets shared, the lists and the name
    // copied; queue type 3, and the camera-target mark is not carried over. Starts with one owner.
    RenderingCommandBuffer(const RenderingCommandBuffer& other);
    RenderingCommandBuffer& operator=(const RenderingCommandBuffer&) = delete;
    ~RenderingCommandBuffer();

    // A buffer on the heap under the label with one owner (the script object's).
    static RenderingCommandBuffer* Create(MemLabelId label);
    // A heap copy under the source's label.
    static RenderingCommandBuffer* CreateCopy(const RenderingCommandBuffer& source);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one owner; the last one of a heap buffer destroys it. A buffer made on the stack or as a
    // member is never freed here: its own owner (the first reference) never drops.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // --- recording ---
    int32_t RegisterMaterial(const Material* material);
    int32_t RegisterDrawNode(int32_t rendererInstanceID, int32_t materialIndex, int32_t meshInstanceID, uint32_t flags);
    // -1 for no block; otherwise an owned copy of the block.
    int32_t RegisterPropertySheet(const ShaderPropertySheet* block);

    void AddDrawRenderer(int32_t rendererInstanceID, const Material* material, int32_t subMeshIndex, int32_t shaderPass);
    // The draws in order, as one AddDrawRenderer each would record them (the materials by instance ID).
    void AddDrawRenderers(const ScriptBindingRecords::RendererDraw* draws, size_t count);
    void AddDrawMesh(const Mesh* mesh, const Matrix4x4f& matrix, const Material* material, int32_t subMeshIndex,
                     int32_t shaderPass, const ShaderPropertySheet* properties);
    void AddSetRenderTarget(const RenderTargetIdentifier& target, int32_t colorLoad, int32_t colorStore,
                            int32_t depthLoad, int32_t depthStore);
    // At most 8 colour targets (callers check); null action arrays record 0.
    void AddSetRenderTargetMulti(const RenderTargetIdentifier* colors, int32_t colorCount,
                                 const RenderTargetIdentifier& depth, const int32_t* colorLoads,
                                 const int32_t* colorStores, int32_t depthLoad, int32_t depthStore);
    // A source texture is named by instance ID as {type 20, name ID -1}.
    void AddBlit(const Texture* sourceTexture, const RenderTargetIdentifier* sourceIdentifier,
                 const RenderTargetIdentifier& destination, const Material* material, int32_t pass,
                 const float scale[2], const float offset[2], int32_t sourceDepthSlice, int32_t destinationDepthSlice);
    void AddClearRenderTarget(bool clearDepth, bool clearColor, const float color[4], float depth);
    void AddGetTemporaryRT(int32_t nameID, int32_t width, int32_t height, int32_t depthBits, int32_t filterMode,
                           int32_t graphicsFormat, int32_t antiAliasing, bool randomWrite, int32_t memorylessMode,
                           bool dynamicScale);
    void AddReleaseTemporaryRT(int32_t nameID);
    void AddSetGlobalFloat(int32_t nameID, float value);
    void AddSetGlobalVector(int32_t nameID, const float value[4]);
    void AddSetGlobalTexture(int32_t nameID, const RenderTargetIdentifier& texture);

    // Procedural draws: the material's passes with the matrix and an optional property block.
    void AddDrawProcedural(const Matrix4x4f& matrix, const Material* material, int32_t shaderPass, int32_t topology,
                           int32_t vertexCount, int32_t instanceCount, const ShaderPropertySheet* properties);
    // A null index buffer draws the index count unindexed.
    void AddDrawProceduralIndexed(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, const Material* material,
                                  int32_t shaderPass, int32_t topology, int32_t indexCount, int32_t instanceCount,
                                  const ShaderPropertySheet* properties);
    // The draw's arguments come from the compute buffer (its device handle) at the byte offset.
    void AddDrawProceduralIndirect(const Matrix4x4f& matrix, const Material* material, int32_t shaderPass,
                                   int32_t topology, const ComputeBuffer& arguments, int32_t argumentOffset,
                                   const ShaderPropertySheet* properties);
    void AddDrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, const Matrix4x4f& matrix, const Material* material,
                                          int32_t shaderPass, int32_t topology, const ComputeBuffer& arguments,
                                          int32_t argumentOffset, const ShaderPropertySheet* properties);
    // The block is required: it holds the per-instance values ("quarn_ObjectToWorldArray" the count).
    void AddDrawMeshInstanced(const Mesh* mesh, int32_t subMeshIndex, const Material* material, int32_t shaderPass,
                              const ShaderPropertySheet& instances);
    void AddDrawMeshInstancedIndirect(const Mesh* mesh, int32_t subMeshIndex, const Material* material,
                                      int32_t shaderPass, const ComputeBuffer& arguments, int32_t argumentOffset,
                                      const ShaderPropertySheet* properties);

    // Compute: values by name (the bytes copied), a kernel's texture or buffer, and dispatches.
    void AddSetComputeParams(const ComputeShader* shader, int32_t nameID, const void* values, int32_t byteCount);
    void AddSetComputeTextureParam(const ComputeShader* shader, int32_t kernel, int32_t nameID,
                                   const RenderTargetIdentifier& texture, int32_t mipLevel);
    void AddSetComputeBufferParam(const ComputeShader* shader, int32_t kernel, int32_t nameID,
                                  const ComputeBuffer* buffer);
    void AddDispatchCompute(const ComputeShader* shader, int32_t kernel, int32_t groupsX, int32_t groupsY,
                            int32_t groupsZ);
    void AddDispatchComputeIndirect(const ComputeShader* shader, int32_t kernel, const ComputeBuffer& arguments,
                                    int32_t argumentOffset);
    // The buffers are named by address: they must outlive the buffer's executions.
    void AddCopyCounterValue(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);
    void AddSetRandomWriteTarget(int32_t slot, const RenderTargetIdentifier& target);
    void AddSetRandomWriteTarget(int32_t slot, ComputeBuffer* buffer, bool keepCounter);
    void AddClearRandomWriteTargets();

    // Texel copies between textures (CommandCopyMode by the arguments given) and a format conversion.
    void AddCopyTexture(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination);
    void AddCopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement,
                        const RenderTargetIdentifier& destination, int32_t destinationElement);
    void AddCopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement, int32_t sourceMip,
                        const RenderTargetIdentifier& destination, int32_t destinationElement, int32_t destinationMip);
    void AddCopyTexture(const RenderTargetIdentifier& source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                        int32_t sourceY, int32_t width, int32_t height, const RenderTargetIdentifier& destination,
                        int32_t destinationElement, int32_t destinationMip, int32_t destinationX, int32_t destinationY);
    // Marks the texture's contents as changed (its update count), for writes the buffer makes outside
    // the commands that count their own.
    void AddIncrementUpdateCount(const RenderTargetIdentifier& texture);
    void AddConvertTexture(const Texture* source, int32_t sourceElement, const Texture* destination,
                           int32_t destinationElement);

    // Native plug-in calls, made on the device when the buffer runs.
    void AddIssuePluginEvent(CommandPluginCallback callback, int32_t eventID);
    void AddIssuePluginEventAndData(CommandPluginCallback callback, int32_t eventID, void* data);
    void AddIssuePluginCustomBlit(CommandPluginCallback callback, uint32_t command,
                                  const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                                  uint32_t argument, uint32_t flags);
    void AddIssuePluginTextureUpdate(CommandPluginCallback callback, const Texture* texture, uint32_t userData);

    // GPU fences: the buffer holds one reference of each fence it inserts until Clear.
    void AddCreateGPUFence(GPUFence& fence, int32_t kind, int32_t stage);
    void AddWaitOnGPUFence(GPUFence& fence, int32_t stage);

    // Device state: viewport and scissor rectangles, the stereo mode, view and projection, depth
    // bias, culling inversion.
    void AddDrawOcclusionMesh(const RenderingCommandPayload::Rect& rect);
    void AddSetViewport(const RenderingCommandPayload::Rect& rect);
    void AddEnableScissor(const RenderingCommandPayload::Rect& rect);
    void AddDisableScissor();
    void AddSetSinglePassStereo(int32_t mode);
    void AddSetViewProjectionMatrices(const Matrix4x4f* view, const Matrix4x4f* projection);
    void AddSetGlobalDepthBias(float bias, float slopeBias);
    void AddSetInvertCulling(bool invert);
    // Global values of the pass context (arrays: count elements of 1, 4 or 16 floats).
    void AddSetGlobalMatrix(int32_t nameID, const Matrix4x4f& value);
    void AddSetGlobalBuffer(int32_t nameID, const ComputeBuffer* buffer);
    void AddSetGlobalFloatArray(int32_t nameID, const float* values, int32_t count);
    void AddSetGlobalVectorArray(int32_t nameID, const Vector4f* values, int32_t count);
    void AddSetGlobalMatrixArray(int32_t nameID, const Matrix4x4f* values, int32_t count);
    void AddSetGlobalConstantBuffer(const ComputeBuffer* buffer, int32_t nameID, int32_t offset, int32_t size);
    void AddSetShaderKeyword(int32_t keywordIndex, bool enable);
    // Render textures: the shadow-map sampling mode, mips, resolving (no target: into the source).
    void AddSetShadowSamplingMode(const RenderTargetIdentifier& shadowMap, int32_t mode);
    void AddGenerateMips(const RenderTexture* texture);
    void AddResolveAntiAliasedSurface(const RenderTexture* source, const RenderTexture* target);
    // Profiler samples: recorded for the stream's readers, nothing at execution.
    void AddBeginSample(const void* sampler);
    void AddEndSample(const void* sampler);

    // Readback requests; the buffer owns the callback record (released by Clear) and the request
    // completes into the callback's object.
    void AddRequestAsyncReadback(ComputeBuffer* buffer, int32_t size, int32_t offset, const ScriptingGCHandle& callback);
    void AddRequestAsyncReadback(Texture* texture, int32_t mip, int32_t x, int32_t width, int32_t y, int32_t height,
                                 int32_t z, int32_t depth, int32_t graphicsFormat, const ScriptingGCHandle& callback);

    static constexpr size_t kCommandKindAlignment = 4;
    // Appends one command: the kind code at the next 4-byte position, the payload at its alignment.
    // Recorders of every kind write through it (tests record the kinds that have no recorder here).
    void WriteCommand(int32_t kind, const void* payload, size_t size, size_t alignment);
    template <class Payload> void WriteCommand(RenderingCommandType kind, const Payload& payload)
    {
        m_Commands.WriteValueTypes(static_cast<int32_t>(kind), kCommandKindAlignment, payload,
                                   RenderingCommandAlignment(kind));
    }
    // As WriteCommand, the payload made in the stream from its fields.
    template <class Payload, class... Fields> void EmplaceCommand(RenderingCommandType kind, Fields... fields)
    {
        const size_t alignment = RenderingCommandAlignment(kind);
        QUARN_ASSERT(alignment >= alignof(Payload));
        uint8_t* at = m_Commands.WriteHeadThenRoom<int32_t, Payload>(static_cast<int32_t>(kind),
                                                                     kCommandKindAlignment, alignment);
        new (at) Payload{fields...};
    }
    // Appends an instance ID to a side list; its index.
    int32_t AddTexture(int32_t instanceID);
    int32_t AddRenderTarget(int32_t instanceID);

    // Empties the stream (capacity kept) and the lists; keeps the name, queue type and camera mark.
    void Clear();

    // --- queries ---
    const core::string& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    int32_t GetQueueType() const { return m_QueueType; }
    void SetQueueType(int32_t queueType) { m_QueueType = queueType; }
    uint32_t GetExecutionFlags() const { return m_ExecutionFlags; }
    void SetExecutionFlags(uint32_t flags) { m_ExecutionFlags = flags; }
    bool GetUsesCameraTargetAsTexture() const { return m_UsesCameraTargetAsTexture; }
    void SetUsesCameraTargetAsTexture(bool uses) { m_UsesCameraTargetAsTexture = uses; }
    bool IsEmpty() const { return m_Commands.GetUsed() == 0; }
    const GrowableBuffer& GetCommands() const { return m_Commands; }
    const dynamic_array<ShaderPropertySheet*>& GetPropertySheets() const { return m_PropertySheets; }
    const dynamic_array<CommandBufferDrawNode>& GetDrawNodes() const { return m_DrawNodes; }
    const dynamic_array<int32_t>& GetTextures() const { return m_Textures; }
    const dynamic_array<int32_t>& GetMaterials() const { return m_Materials; }
    const dynamic_array<int32_t>& GetRenderTargets() const { return m_RenderTargets; }
    const dynamic_array<GPUFence*>& GetGPUFences() const { return m_GPUFences; }
    const dynamic_array<ScriptingGCHandle>& GetScriptCallbacks() const { return m_ScriptCallbacks; }
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }
    // Executions since creation, for owners that watch their buffers run; each execution counts itself.
    uint32_t GetExecutionCount() const { return m_ExecutionCount; }
    void CountExecution() { ++m_ExecutionCount; }

private:
    void ReleaseSheets();
    void ReleaseFencesAndCallbacks();
    int32_t RegisterDrawMaterialAndSheet(const Material* material, const ShaderPropertySheet* properties,
                                         int32_t& sheetIndex);
    void WriteGlobalArray(RenderingCommandType kind, int32_t nameID, const void* values, int32_t count,
                          size_t elementSize);
    void WriteCopyTexture(const RenderTargetIdentifier& source, const RenderTargetIdentifier& destination,
                          RenderingCommandPayload::CopyTexture command);
    CommandTargetRef TargetRef(int32_t listIndex, const RenderTargetIdentifier& identifier) const
    {
        return CommandTargetRef{listIndex, identifier.type, identifier.nameID};
    }

    MemLabelId m_MemLabel;
    std::atomic<int32_t> m_RefCount{1};
    GrowableBuffer m_Commands;
    dynamic_array<ShaderPropertySheet*> m_PropertySheets;
    dynamic_array<CommandBufferDrawNode> m_DrawNodes;
    dynamic_array<int32_t> m_Textures;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_RenderTargets;
    uint8_t m_ClearedFlag = 1;
    core::string m_Name;
    dynamic_array<GPUFence*> m_GPUFences;
    dynamic_array<ScriptingGCHandle> m_ScriptCallbacks;
    int32_t m_QueueType = kCommandBufferQueueGraphics;
    uint32_t m_ExecutionFlags = 0;
    bool m_UsesCameraTargetAsTexture = false;
    bool m_OnHeap = false;
    uint32_t m_ExecutionCount = 0;
};
