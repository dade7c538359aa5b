#pragma once
// The command stream's contract between recording and execution: the 56 kind codes, the alignment
// and size of each kind's payload, and the payload layouts (offsets fixed, checked below). A
// command is its 32-bit kind at the next 4-byte position, then its payload at the next position of
// the payload's alignment (8 for payloads that begin with a pointer); four array kinds carry a count
// that sets their size. The stream is never stored: only the process that records reads it.
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <cstddef>
#include <cstdint>

enum class RenderingCommandType : int32_t
{
    DrawRenderer = 0,
    DrawMesh,
    DrawProcedural,
    DrawProceduralIndexed,
    DrawProceduralIndirect,
    DrawProceduralIndexedIndirect,
    DrawMeshInstanced,
    DrawMeshInstancedIndirect,
    DrawOcclusionMesh,
    SetComputeParams,
    SetComputeTextureParam, // 10
    SetComputeBufferParam,
    DispatchCompute,
    CopyCounterValue,
    SetRenderTarget,
    SetRTBuffers,
    SetRandomWriteTargetTexture,
    SetRandomWriteTargetBuffer,
    ClearRandomWriteTargets,
    SetViewport,
    EnableScissor, // 20
    DisableScissor,
    CopyTexture,
    ConvertTexture,
    Blit,
    ClearRenderTarget,
    GetTemporaryRT,
    ReleaseTemporaryRT,
    SetSinglePassStereo,
    SetGlobalFloat,
    SetGlobalVector, // 30
    SetGlobalMatrix,
    SetGlobalTexture,
    SetGlobalBuffer,
    SetGlobalFloatArray,
    SetGlobalVectorArray,
    SetGlobalMatrixArray,
    SetShaderKeyword,
    SetViewProjectionMatrices,
    SetGlobalDepthBias,
    SetShadowSamplingMode, // 40
    IssuePluginEvent,
    BeginSample,
    EndSample,
    CreateGPUFence,
    WaitOnGPUFence,
    GenerateMips,
    ResolveAntiAliasedSurface,
    IssuePluginEventAndData,
    IssuePluginCustomBlit,
    IssuePluginTextureUpdate, // 50
    SetInvertCulling,
    RequestBufferAsyncReadback,
    RequestTextureAsyncReadback,
    SetGlobalConstantBuffer,
    IncrementUpdateCount, // 55
    Count,
};
constexpr int32_t kRenderingCommandTypeCount = static_cast<int32_t>(RenderingCommandType::Count);

// The kind's name as messages print it; "" outside 0..55.
const char* GetRenderingCommandName(int32_t kind);
// The payload's alignment (4 or 8) and its size: fixed, or for the four array kinds the size with
// the count the payload at `payload` holds (null: the fixed part).
size_t RenderingCommandAlignment(RenderingCommandType kind);
size_t RenderingCommandPayloadSize(RenderingCommandType kind, const uint8_t* payload);
// May run on an asynchronous compute queue.
bool IsRenderingCommandAsyncCapable(RenderingCommandType kind);

// What a command's target reference names: the render target active when the command runs, a
// built-in render texture of the executing camera (2 to 19; 2 is the camera's target, none being
// the back buffer), else a temporary of the buffer by name ID, or (name ID -1) the list's object.
namespace CommandTargetType
{
constexpr int32_t kActive = 1;
constexpr int32_t kCameraTarget = 2;
constexpr int32_t kBuiltinCount = 20;
constexpr int32_t kTextureObject = 20; // a Blit source given as a texture
} // namespace CommandTargetType

// A reference to a texture or target: list index, type and name ID.
struct CommandTargetRef
{
    int32_t index = -1;
    int32_t type = 0;
    int32_t nameID = -1;
};

class ComputeBuffer;
class GfxBuffer;
struct GPUFence;
// A native plug-in's entry point as plug-in commands record it (the device's plug-in event type).
using CommandPluginCallback = void (*)(int32_t eventID, void* data);

// Values of the load and store actions that replace a target's defaults.
constexpr uint8_t kCommandLoadActionDontCare = 2;
constexpr uint8_t kCommandStoreActionDontCare = 3;

namespace RenderingCommandPayload
{
struct DrawRenderer
{
    int32_t materialIndex;
    int16_t subMeshIndex;
    int16_t shaderPass; // -1: every pass
    int32_t drawNodeIndex;
};
struct DrawMesh
{
    Matrix4x4f matrix;
    int32_t materialIndex;
    int16_t subMeshIndex;
    int16_t shaderPass;
    int32_t propertySheetIndex; // -1: none
    int32_t drawNodeIndex;
};
struct DrawProcedural
{
    Matrix4x4f matrix;
    int32_t materialIndex;
    int32_t shaderPass;
    int32_t topology;
    int32_t vertexCount;
    int32_t instanceCount;
    int32_t propertySheetIndex;
};
struct DrawProceduralIndexed
{
    GfxBuffer* indexBuffer; // null: the index count draws unindexed
    Matrix4x4f matrix;
    int32_t materialIndex;
    int32_t shaderPass;
    int32_t topology;
    int32_t indexCount;
    int32_t instanceCount;
    int32_t propertySheetIndex;
};
struct DrawProceduralIndirect
{
    Matrix4x4f matrix;
    int32_t materialIndex;
    int32_t shaderPass;
    int32_t topology;
    uint32_t argumentBuffer;
    int32_t argumentOffset;
    int32_t propertySheetIndex;
};
struct DrawProceduralIndexedIndirect
{
    GfxBuffer* indexBuffer;
    Matrix4x4f matrix;
    int32_t materialIndex;
    int32_t shaderPass;
    int32_t topology;
    uint32_t argumentBuffer;
    int32_t argumentOffset;
    int32_t propertySheetIndex;
};
struct DrawMeshInstancedIndirect
{
    int32_t materialIndex;
    int16_t subMeshIndex;
    int16_t shaderPass;
    uint32_t argumentBuffer;
    int32_t argumentOffset;
    int32_t propertySheetIndex; // -1: none
    int32_t drawNodeIndex;
};
// The head of the compute values; byteCount bytes follow.
struct SetComputeParams
{
    int32_t computeShader; // instance ID
    int32_t nameID;
    int32_t byteCount;
};
struct SetComputeTextureParam
{
    int32_t computeShader;
    int32_t kernel;
    int32_t nameID;
    int32_t textureInstanceID; // 0: the reference below names the texture
    int32_t referenceType;
    int32_t referenceNameID;
    int32_t mipLevel;
};
struct SetComputeBufferParam
{
    int32_t computeShader;
    int32_t kernel;
    int32_t nameID;
    uint32_t buffer;
};
struct DispatchCompute
{
    int32_t computeShader;
    int32_t kernel;
    int32_t groupsX, groupsY, groupsZ;
    uint32_t argumentBuffer; // 0: a direct dispatch of the group counts
    int32_t argumentOffset;
};
struct CopyCounterValue
{
    ComputeBuffer* source;
    ComputeBuffer* destination;
    uint32_t destinationOffset;
    uint32_t padding;
};
struct SetRandomWriteTargetTexture
{
    int32_t slot;
    CommandTargetRef target;
};
struct SetRandomWriteTargetBuffer
{
    int32_t slot;
    uint8_t keepCounter;
    uint8_t padding[3];
    ComputeBuffer* buffer;
};
// Copy modes.
enum class CommandCopyMode : int32_t
{
    Whole = 1,
    Element = 2,
    ElementAndMip = 3,
    Region = 4,
};
struct CopyTexture
{
    CommandTargetRef source;
    int32_t sourceElement;
    int32_t sourceMip;
    int32_t sourceX, sourceY;
    int32_t width, height;
    CommandTargetRef destination;
    int32_t destinationElement;
    int32_t destinationMip;
    int32_t destinationX, destinationY;
    int32_t mode; // CommandCopyMode
};
struct ConvertTexture
{
    int32_t sourceIndex;
    int32_t sourceElement;
    int32_t destinationIndex;
    int32_t destinationElement;
};
struct IssuePluginEvent
{
    CommandPluginCallback callback;
    int32_t eventID;
    int32_t padding;
};
struct IssuePluginEventAndData
{
    CommandPluginCallback callback;
    int32_t eventID;
    int32_t padding;
    void* data;
};
// A plug-in blit's source or destination: a reference by type and name, or an object.
struct PluginBlitTarget
{
    int32_t type;
    int32_t nameID;
    int32_t instanceID;
};
struct IssuePluginCustomBlit
{
    CommandPluginCallback callback;
    uint32_t command;
    PluginBlitTarget source;
    PluginBlitTarget destination;
    uint32_t argument;
    uint32_t flags;
    uint32_t padding;
};
struct IssuePluginTextureUpdate
{
    CommandPluginCallback callback;
    uint32_t firstValue;
    uint32_t secondValue;
    uint8_t selector; // set: the two values are one 64-bit value, else the first is a texture ID
    uint8_t padding[7];
};
// CreateGPUFence and WaitOnGPUFence.
struct GPUFenceCommand
{
    GPUFence* fence;
    int32_t first;  // creation: the fence kind; waits do not read it
    int32_t second; // creation: the device's insertion value; waits: the synchronisation stage
};
struct RequestBufferAsyncReadback
{
    ComputeBuffer* buffer;
    int32_t size;
    int32_t offset;
    ScriptingGCHandle callback;
};
struct RequestTextureAsyncReadback
{
    Texture* texture;
    int32_t mip;
    int32_t x, y, z;
    int32_t width, height, depth;
    int32_t graphicsFormat;
    ScriptingGCHandle callback;
};
struct ResolveAntiAliasedSurface
{
    int32_t source;
    int32_t target; // 0: into the source
};
struct SetShadowSamplingMode
{
    CommandTargetRef target;
    int32_t mode;
};
struct Sample
{
    const void* sampler;
};
struct SetGlobalConstantBuffer
{
    uint32_t buffer;
    int32_t nameID;
    int32_t offset;
    int32_t size;
};
struct DrawMeshInstanced
{
    int32_t materialIndex;
    int16_t subMeshIndex;
    int16_t shaderPass;
    int32_t propertySheetIndex;
    int32_t drawNodeIndex;
};
struct SetRenderTarget
{
    CommandTargetRef target;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    uint8_t colorLoad;
    uint8_t colorStore;
    uint8_t depthLoad;
    uint8_t depthStore;
};
constexpr int32_t kMaxColorTargets = 8;
struct SetRTBuffers
{
    int32_t colorCount;
    int32_t colorIndices[kMaxColorTargets];
    int32_t colorTypes[kMaxColorTargets];
    int32_t colorNameIDs[kMaxColorTargets];
    CommandTargetRef depth;
    int32_t mipLevel;
    int32_t cubeFace;
    int32_t depthSlice;
    uint8_t colorLoads[kMaxColorTargets];
    uint8_t colorStores[kMaxColorTargets];
    uint8_t depthLoad;
    uint8_t depthStore;
    uint8_t padding[2];
};
struct Rect
{
    int32_t x, y, width, height;
};
struct Blit
{
    CommandTargetRef source;
    CommandTargetRef destination;
    int32_t materialIndex;
    int16_t shaderPass;
    int16_t padding;
    float scale[2];
    float offset[2];
    int32_t sourceDepthSlice;
    int32_t destinationDepthSlice;
};
struct ClearRenderTarget
{
    float color[4];
    int32_t clearFlags; // 1 colour, 2 depth, 4 stencil
    float depth;
    int32_t stencil;
};
struct GetTemporaryRT
{
    int32_t nameID;
    RenderTextureDescriptor desc;
    int32_t filterMode;
    uint8_t applyStereoUsage;
    uint8_t padding[3];
};
struct NameID
{
    int32_t nameID;
};
struct SetGlobalFloat
{
    int32_t nameID;
    float value;
};
struct SetGlobalVector
{
    int32_t nameID;
    float value[4];
};
struct SetGlobalMatrix
{
    int32_t nameID;
    Matrix4x4f value;
};
struct SetGlobalTexture
{
    int32_t nameID;
    int32_t textureIndex;
    int32_t referenceType; // -1: the list's texture itself
    int32_t referenceNameID;
};
struct SetGlobalBuffer
{
    int32_t nameID;
    uint32_t handle;
};
// The head of the three array kinds; count elements follow.
struct SetGlobalArray
{
    int32_t nameID;
    int32_t count;
};
struct SetShaderKeyword
{
    int32_t keywordIndex;
    uint8_t enable;
    uint8_t padding[3];
};
struct SetViewProjectionMatrices
{
    Matrix4x4f projection;
    Matrix4x4f view;
    uint8_t setProjection;
    uint8_t setView;
    uint8_t padding[2];
};
struct SetGlobalDepthBias
{
    float bias;
    float slopeBias;
};
struct SetInvertCulling
{
    uint8_t invert;
};
struct TargetOnly
{
    CommandTargetRef target;
};
using IncrementUpdateCount = TargetOnly;
} // namespace RenderingCommandPayload

static_assert(sizeof(RenderingCommandPayload::DrawRenderer) == 12);
static_assert(sizeof(RenderingCommandPayload::DrawMesh) == 80 &&
              offsetof(RenderingCommandPayload::DrawMesh, propertySheetIndex) == 72);
static_assert(sizeof(RenderingCommandPayload::DrawProcedural) == 88);
static_assert(sizeof(RenderingCommandPayload::DrawProceduralIndexed) == 96 &&
              offsetof(RenderingCommandPayload::DrawProceduralIndexed, materialIndex) == 72);
static_assert(sizeof(RenderingCommandPayload::DrawProceduralIndirect) == 88 &&
              offsetof(RenderingCommandPayload::DrawProceduralIndirect, argumentBuffer) == 76);
static_assert(sizeof(RenderingCommandPayload::DrawProceduralIndexedIndirect) == 96 &&
              offsetof(RenderingCommandPayload::DrawProceduralIndexedIndirect, argumentBuffer) == 84);
static_assert(sizeof(RenderingCommandPayload::DrawMeshInstanced) == 16);
static_assert(sizeof(RenderingCommandPayload::DrawMeshInstancedIndirect) == 24 &&
              offsetof(RenderingCommandPayload::DrawMeshInstancedIndirect, propertySheetIndex) == 16);
static_assert(sizeof(RenderingCommandPayload::SetComputeParams) == 12);
static_assert(sizeof(RenderingCommandPayload::SetComputeTextureParam) == 28);
static_assert(sizeof(RenderingCommandPayload::SetComputeBufferParam) == 16);
static_assert(sizeof(RenderingCommandPayload::DispatchCompute) == 28);
static_assert(sizeof(RenderingCommandPayload::CopyCounterValue) == 24);
static_assert(sizeof(RenderingCommandPayload::SetRandomWriteTargetTexture) == 16);
static_assert(sizeof(RenderingCommandPayload::SetRandomWriteTargetBuffer) == 16 &&
              offsetof(RenderingCommandPayload::SetRandomWriteTargetBuffer, buffer) == 8);
static_assert(sizeof(RenderingCommandPayload::CopyTexture) == 68 &&
              offsetof(RenderingCommandPayload::CopyTexture, destination) == 36 &&
              offsetof(RenderingCommandPayload::CopyTexture, mode) == 64);
static_assert(sizeof(RenderingCommandPayload::ConvertTexture) == 16);
static_assert(sizeof(RenderingCommandPayload::IssuePluginEvent) == 16);
static_assert(sizeof(RenderingCommandPayload::IssuePluginEventAndData) == 24);
static_assert(sizeof(RenderingCommandPayload::IssuePluginCustomBlit) == 48 &&
              offsetof(RenderingCommandPayload::IssuePluginCustomBlit, destination) == 24 &&
              offsetof(RenderingCommandPayload::IssuePluginCustomBlit, flags) == 40);
static_assert(sizeof(RenderingCommandPayload::IssuePluginTextureUpdate) == 24);
static_assert(sizeof(RenderingCommandPayload::GPUFenceCommand) == 16);
static_assert(sizeof(ScriptingGCHandle) == 24, "the callback record of the readback kinds");
static_assert(sizeof(RenderingCommandPayload::RequestBufferAsyncReadback) == 40 &&
              offsetof(RenderingCommandPayload::RequestBufferAsyncReadback, callback) == 16);
static_assert(sizeof(RenderingCommandPayload::RequestTextureAsyncReadback) == 64 &&
              offsetof(RenderingCommandPayload::RequestTextureAsyncReadback, callback) == 40);
static_assert(sizeof(RenderingCommandPayload::SetGlobalConstantBuffer) == 16);
static_assert(sizeof(RenderingCommandPayload::SetShadowSamplingMode) == 16);
static_assert(sizeof(RenderingCommandPayload::ResolveAntiAliasedSurface) == 8);
static_assert(sizeof(RenderingCommandPayload::SetRenderTarget) == 28);
static_assert(sizeof(RenderingCommandPayload::SetRTBuffers) == 144 &&
              offsetof(RenderingCommandPayload::SetRTBuffers, depth) == 100 &&
              offsetof(RenderingCommandPayload::SetRTBuffers, colorLoads) == 124 &&
              offsetof(RenderingCommandPayload::SetRTBuffers, depthLoad) == 140);
static_assert(sizeof(RenderingCommandPayload::Blit) == 56 && offsetof(RenderingCommandPayload::Blit, scale) == 32);
static_assert(sizeof(RenderingCommandPayload::ClearRenderTarget) == 28);
static_assert(sizeof(RenderingCommandPayload::GetTemporaryRT) == 60 &&
              offsetof(RenderingCommandPayload::GetTemporaryRT, filterMode) == 52);
static_assert(sizeof(RenderingCommandPayload::SetGlobalVector) == 20);
static_assert(sizeof(RenderingCommandPayload::SetGlobalMatrix) == 68);
static_assert(sizeof(RenderingCommandPayload::SetViewProjectionMatrices) == 132);
