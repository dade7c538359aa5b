#pragma once
// The command stream's contract between recording and execution: the 56 kind codes, the alignment
// and size of each kind's payload, and the payload layouts (offsets fixed, checked below). A
// command is its 32-bit kind at the next 4-byte position, then its payload at the next position of
// the payload's alignment (8 for payloads that begin with a pointer); four array kinds carry a count
// that sets their size. The stream is never stored: only the process that records reads it.
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Matrix4x4f.h"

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
} // namespace RenderingCommandPayload

static_assert(sizeof(RenderingCommandPayload::DrawRenderer) == 12);
static_assert(sizeof(RenderingCommandPayload::DrawMesh) == 80 &&
              offsetof(RenderingCommandPayload::DrawMesh, propertySheetIndex) == 72);
static_assert(sizeof(RenderingCommandPayload::DrawProcedural) == 88);
static_assert(sizeof(RenderingCommandPayload::DrawMeshInstanced) == 16);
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
