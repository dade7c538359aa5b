#pragma once
// The threaded command stream's format, fixed in this one place: every command id, and per command
// the payload record that the client (GfxDeviceClient) writes after the id and the worker
// (GfxDeviceWorker) reads back, item by item (GfxCommandItems.h gives the placement rules; the
// draws' records are in GfxDrawCommands.h, included here). A
// command is its 32-bit id followed by its payload; the stream has no other framing. How records
// and the parts after them are laid out is at the payload records below. Client wrappers (state
// objects, render surfaces, compute programs, readback requests) are passed by address; the worker
// reads or sets their real object.
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDeviceThreaded/GfxCommandItems.h"
#include "Runtime/GfxDeviceThreaded/GfxDrawCommands.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"

#include <cstdint>

struct ClientBlendState;
struct ClientDepthState;
struct ClientStencilState;
struct ClientRasterState;
struct ClientRenderSurface;
struct ClientComputeProgram;
struct ClientConstantBuffer;
class ThreadedAsyncReadbackData;
class ThreadedDisplayList;

enum class GfxCommand : uint32_t
{
    // render state
    InvalidateState = 10001,
    SetMaxBufferedFrames = 10002,
    Clear = 10003,
    SetUserBackfaceMode = 10004,
    SetForceCullMode = 10005,
    SetInvertProjectionMatrix = 10006,
    BlendBarrier = 10007,
    CreateBlendState = 10008,
    CreateDepthState = 10009,
    CreateStencilState = 10010,
    CreateRasterState = 10011,
    SetBlendState = 10012,
    SetDepthState = 10013,
    SetStencilState = 10014,
    SetRasterState = 10015,
    SetSRGBWrite = 10016,
    SetWorldMatrix = 10017,
    SetViewMatrix = 10018,
    SetProjectionMatrix = 10019,
    UpdateViewProjectionMatrix = 10020,
    SetStereoMatrix = 10021,
    GetStereoViewProjectionMatrix = 10022,
    SetSinglePassStereo = 10023,
    PushStereoState = 10024,
    PopStereoState = 10025,
    SetNegativeScaleFlip = 10026,
    SetViewport = 10027,
    SetStereoViewport = 10028,
    SetStereoScissorRects = 10029,
    SetScissorRect = 10030,
    DisableScissor = 10031,
    // textures, properties and programs
    SetTextures = 10032,
    SetShaderBuffers = 10033,
    SetTextureParams = 10034,
    ApplyPropertySheet = 10035,
    ApplyPropertySheetShared = 10036,
    SetShadersMainThread = 10037,
    DestroyGpuProgram = 10038,
    UpdateConstantBuffer = 10039,
    SetConstantBuffers = 10040,
    UpdateConstantBuffers = 10041,
    SetStereoConstantBuffers = 10042,
    // geometry jobs and batches
    ExecuteGeometryJobs = 10043,
    WaitGeometryJob = 10045,
    BeginDynamicGeometry = 10046,
    DrawDynamicGeometry = 10047,
    ScheduleGeometryJobs = 10048,
    ScheduleDynamicVBOGeometryJobs = 10049,
    BeginDynamicBatch = 10051,
    DynamicBatchMesh = 10052,
    EndDynamicBatch = 10053,
    IncrementDrawCounter = 10054,
    ReleaseSharedMeshData = 10055,
    ReleaseSharedData = 10056,
    ReleaseSharedPropertySheet = 10057,
    // skinning
    InitGPUSkinPoseBuffer = 10058,
    DeleteGPUSkinPoseBuffer = 10059,
    UpdateGPUSkinPoseBuffer = 10060,
    SkinMeshesOnGPU = 10061,
    UpdateComputeSkinPoseBuffer = 10062,
    // render surfaces and targets
    CreateRenderColorSurface = 10063,
    CreateRenderDepthSurface = 10064,
    OnRenderSurfaceReleased = 10065,
    OnResolveSurfaceReleased = 10066,
    OnRenderSurfaceAcquired = 10067,
    OnResolveSurfaceAcquired = 10068,
    SetRenderSurfaceScale = 10069,
    AliasRenderSurface = 10070,
    DestroyRenderSurface = 10071,
    SetBackBufferScale = 10072,
    DestroyRenderTarget = 10073,
    SetRenderTargetsImpl = 10074,
    ResolveColorSurface = 10075,
    ResolveDepthSurface = 10076,
    SetBackBufferSurfaces = 10077,
    SetRenderSurfaceStoreFlags = 10078,
    GenerateMips = 10079,
    // textures: data and copies
    RegisterNativeTexture = 10080,
    UnregisterNativeTexture = 10081,
    UploadTexture2D = 10082,
    UploadTextureSubData2D = 10083,
    UploadTextureCube = 10084,
    UploadTexture3D = 10085,
    UploadTexture2DArray = 10086,
    UploadTextureCubeArray = 10087,
    DeleteTexture = 10088,
    CreateSparseTexture = 10089,
    UploadSparseTextureTile = 10090,
    CopyTexture = 10091,
    CopyTextureElement = 10092,
    CopyTextureRegion = 10093,
    // frames, presentation, synchronisation
    SubmitCommandBuffer = 10094,
    BeginFrame = 10095,
    EndFrame = 10096,
    RunOnRenderThread = 10097,
    PresentFrame = 10098,
    FlushPendingCallbacks = 10099,
    Flush = 10101,
    FinishRendering = 10102,
    InsertCPUFence = 10103,
    // immediate mode
    ImmediateVertex = 10104,
    ImmediateNormal = 10105,
    ImmediateColor = 10106,
    ImmediateTexCoord = 10107,
    ImmediateTexCoordIndexed = 10108,
    ImmediateBegin = 10109,
    ImmediateEnd = 10110,
    // readback and statistics
    ReadbackImage = 10111,
    ReadPixels = 10112,
    GrabIntoRenderTexture = 10113,
    SetActiveContext = 10114,
    BeginStats = 10115,
    BeginStatsTiming = 10116,
    EndStatsTiming = 10117,
    SaveStats = 10118,
    RestoreStats = 10119,
    SynchronizeStats = 10120,
    SetGlobalDepthBias = 10121,
    SetWireframe = 10122,
    Quit = 10123,
    // buffers and drawing
    SetBufferData = 10124,
    ReleaseBuffer = 10125,
    UpdateBuffer = 10126,
    EndBufferWrite = 10127,
    UpdateBufferRegions = 10128,
    DrawBuffersBatched = 10129,
    DrawBuffers = 10131,
    DrawBuffersIndirect = 10132,
    // written by the client's dynamic vertex buffer, display lists and runs of draws
    DynamicVBOChunk = 10133,
    DynamicVBODraw = 10134,
    DynamicVBORecycle = 10135,
    DisplayListCall = 10136,
    DisplayListEnd = 10137,
    DrawRun = 10138,
    // surfaces and thread ownership
    AllocRenderSurface = 10145,
    CopyRenderSurfaceDesc = 10146,
    DeallocRenderSurface = 10147,
    ReleaseThreadOwnership = 10148, // the worker takes the device back
    AcquireThreadOwnership = 10149, // the worker gives the device up
    BeginGpuProfileSample = 10150,
    EndGpuProfileSample = 10151,
    // uploads, plug-in events, compute and asynchronous readback
    ProcessUploadCommand = 10160,
    IssuePluginCustomTextureUpdate = 10161,
    IssuePluginCustomBlit = 10162,
    IssuePluginEventAndData = 10163,
    IssuePluginEvent = 10164,
    SetComputeBufferData = 10165,
    GetComputeBufferData = 10166,
    SetComputeBufferCounterValue = 10167,
    CopyComputeBufferCount = 10168,
    CopyBuffer = 10169,
    CreateAsyncReadbackData = 10170,
    DeleteAsyncReadbackData = 10171,
    RequestAsyncReadback = 10172,
    UpdateAsyncReadback = 10173,
    SetRandomWriteTargetTexture = 10174,
    SetRandomWriteTargetBuffer = 10175,
    ClearRandomWriteTargets = 10176,
    CreateComputeProgram = 10177,
    DestroyComputeProgram = 10178,
    ResolveComputeProgramResources = 10179,
    CreateComputeConstantBuffers = 10180,
    DestroyComputeConstantBuffers = 10181,
    UploadComputeConstants = 10182,
    SetComputeProgram = 10183,
    SetComputeResources = 10184,
    DispatchCompute = 10185,
    DispatchComputeIndirect = 10186,
    DrawProceduralNullGeometry = 10187,
    DrawProceduralIndirect = 10188,
    DrawProceduralIndexed = 10189,
    DrawProceduralIndexedIndirect = 10190,
    DestroyGpuProgramParams = 10192,
    SetDrawBuffers = 10193,
    DiscardRenderTargetContents = 10194,
    SetStereoRenderMode = 10195,
    NotifyXRDevice = 10196,
    BeginRenderPassImpl = 10197,
    NextSubPassImpl = 10198,
    EndRenderPassImpl = 10199,
    CreateGpuProgram = 10203,
    SetTextureName = 10204,
    SetRenderSurfaceName = 10205,
    SetBufferName = 10206,
    SetGpuProgramName = 10207,
    SetActiveDisplay = 10208,
    ProcessAsyncUploads = 10209,
    WaitForAsyncUpload = 10210,
    ExecuteAsyncComputeCommandBuffer = 10211,
    InsertGPUFence = 10212,
    WaitOnGPUFence = 10213,
    SetFrameTimingManager = 10214,
};

constexpr uint32_t kGfxFirstCommand = 10001;
constexpr uint32_t kGfxLastCommand = 10214;

// The ids inside the range that no writer produces; the worker reports them as not handled.
constexpr bool IsUnusedGfxCommand(uint32_t id)
{
    return id == 10044 || id == 10050 || id == 10100 || id == 10130 || (id >= 10139 && id <= 10144) ||
           (id >= 10152 && id <= 10159) || id == 10191 || (id >= 10200 && id <= 10202);
}

// Bit 0 of a command's flags: the data goes by address (dataref).
constexpr uint32_t kGfxDataByAddress = 0x1u;

// ============================================================================================
// Payload records, in the order of the command tables. Members are the items' values; the
// comment after a record names what follows it.
// ============================================================================================

// Records named Rec... are copied whole as one item (4-aligned when made only of 32-bit members,
// 8-aligned when they hold a pointer or a 64-bit value); the other records' members are single
// items in declaration order (GfxCommandItems.h). Each record's static_asserts pin its sizes and
// item positions: with the id at an 8-aligned position, and where it matters at one 4 bytes later.
//
// Parts that follow the fixed payload (arrays, names, data blocks) are described at the record and
// written and read by the two sides with the same helpers:
// - T[count]: count elements one after another, the first at the element's alignment;
// - text(k): the k bytes of a name with its terminating zero, padded to 4, 4-aligned;
// - data(k): a block of k bytes, in place (4-aligned, padded to 4) when k is at most the queue's
//   largest in-place size (half a ring, unlimited otherwise), else streamed: a 32-bit length, then
//   the bytes in pieces of at most 4,096, each 4-aligned. Writer and reader decide from k alone.
// - dataref(k): data(k), or, when bit 0 of the command's flags is set, only the 8-aligned address of
//   memory the caller keeps alive until the worker has run the command.

// --- values shared by many commands ---

struct GfxCmdInt
{
    int32_t value = 0;
};
struct GfxCmdUInt
{
    uint32_t value = 0;
};
// bool32: true when not 0.
using GfxCmdBool = GfxCmdUInt;
struct GfxCmdByte
{
    uint8_t value = 0;
};
struct GfxCmdAddress
{
    const void* address = nullptr;
};
struct GfxCmdMatrix
{
    Matrix4x4f matrix;
};
struct GfxCmdRect
{
    RectInt rect;
};

// --- render state ---

// 10002 SetMaxBufferedFrames, 10005 SetForceCullMode, 10023 SetSinglePassStereo: GfxCmdInt.
// 10004 SetUserBackfaceMode, 10006 SetInvertProjectionMatrix, 10016 SetSRGBWrite, 10122 SetWireframe:
// GfxCmdBool. 10026 SetNegativeScaleFlip: GfxCmdByte. 10022 GetStereoViewProjectionMatrix: GfxCmdUInt.
// 10017 to 10019 the matrices: GfxCmdMatrix. 10027 SetViewport, 10030 SetScissorRect: GfxCmdRect.

// 10003 Clear: rec4(28).
struct GfxCmdClearRec
{
    uint32_t flags = 0;
    ColorRGBAf color;
    float depth = 1.0f;
    uint32_t stencil = 0;
};
using GfxCmdClear = GfxRecordPayload<GfxCmdClearRec>;

// 10008 to 10011 Create...State and 10012, 10013, 10015 Set...State: the client state's address.
template <class ClientState> struct GfxCmdStateObject
{
    ClientState* state = nullptr;
};
using GfxCmdBlendState = GfxCmdStateObject<ClientBlendState>;
using GfxCmdDepthState = GfxCmdStateObject<ClientDepthState>;
using GfxCmdStencilStateObject = GfxCmdStateObject<ClientStencilState>;
using GfxCmdRasterState = GfxCmdStateObject<ClientRasterState>;

// 10014 SetStencilState: address client stencil state, uint32 reference.
struct GfxCmdSetStencilState
{
    ClientStencilState* state = nullptr;
    uint32_t reference = 0;
};

// 10021 SetStereoMatrix: uint32 a, uint32 b, rec4(64) matrix.
struct GfxCmdSetStereoMatrix
{
    uint32_t eye = 0;
    uint32_t matrixType = 0;
    Matrix4x4f matrix;
};

// 10028 SetStereoViewport: uint32 index, rec4(16), uint32 flags (the operation's flags, which the
// device interface takes and the worker passes on: bit 0 stores the rectangle without applying it).
struct GfxCmdSetStereoViewport
{
    uint32_t eye = 0;
    RectInt rect;
    uint32_t flags = 0;
};

// 10029 SetStereoScissorRects: rec4(32).
struct GfxCmdSetStereoScissorRects
{
    RectInt rects[2];
    static constexpr auto Items() { return GfxItems(&GfxCmdSetStereoScissorRects::rects); }
};

// 10121 SetGlobalDepthBias: float32 depth bias, float32 slope bias.
struct GfxCmdSetGlobalDepthBias
{
    float bias = 0.0f;
    float slopeBias = 0.0f;
};

// --- textures, properties and programs ---

// 10032 SetTextures, 10033 SetShaderBuffers: rec4(8) {stage, count}; then count bindings
// (GfxTextureBinding, 16 bytes; GfxShaderBufferBinding, 8 bytes), 4-aligned.
struct GfxCmdBindingsRec
{
    int32_t stage = 0;
    uint32_t count = 0;
};
using GfxCmdBindings = GfxRecordPayload<GfxCmdBindingsRec>;

// 10034 SetTextureParams: uint32 texture id, rec4(40) sampling parameters.
struct GfxCmdSetTextureParams
{
    struct Rec
    {
        uint32_t words[10] = {};
    };
    uint32_t texture = 0;
    Rec parameters;
};

// 10035 ApplyPropertySheet: uint64 size; then size bytes (4-aligned, padded) of the serialised sheet.
struct GfxCmdApplyPropertySheet
{
    uint64_t size = 0;
};

// 10036 ApplyPropertySheetShared, 10038 DestroyGpuProgram, 10192 DestroyGpuProgramParams: GfxCmdAddress.

// 10037 SetShadersMainThread: rec8(96) {programs by stage, parameter sets by stage}; then for each
// stage with a program: uint32 size and size bytes (4-aligned, padded) of prepared values.
struct GfxCmdSetShadersRec
{
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
};
using GfxCmdSetShaders = GfxRecordPayload<GfxCmdSetShadersRec>;

// 10039 UpdateConstantBuffer: rec8(16) {id, size}; then data(size) when size > 0.
struct GfxCmdUpdateConstantBufferRec
{
    uint64_t bufferID = 0;
    uint64_t size = 0;
};
using GfxCmdUpdateConstantBuffer = GfxRecordPayload<GfxCmdUpdateConstantBufferRec>;

// 10040 SetConstantBuffers: uint64 count; then address[count] buffer ids, address[count] binding
// values; then GfxCmdInt stage.
struct GfxCmdSetConstantBuffers
{
    uint64_t count = 0;
};

// 10041 UpdateConstantBuffers: rec8(24) {job fence, count}; then address[count] data blocks,
// uint64[count] buffer ids, uint64[count] sizes.
struct GfxCmdUpdateConstantBuffersRec
{
    JobFence fence;
    uint64_t count = 0;
};
using GfxCmdUpdateConstantBuffers = GfxRecordPayload<GfxCmdUpdateConstantBuffersRec>;

// 10042 SetStereoConstantBuffers: rec8(24) {uint32 a, b, c; address d}.
struct GfxCmdSetStereoConstantBuffersRec
{
    uint32_t left = 0;
    uint32_t right = 0;
    uint32_t combined = 0;
    uint64_t size = 0;
};
using GfxCmdSetStereoConstantBuffers = GfxRecordPayload<GfxCmdSetStereoConstantBuffersRec>;

// 10207 SetGpuProgramName, 10206 SetBufferName: rec8(16) {object, length}; then text(length).
struct GfxCmdSetObjectNameRec
{
    uint64_t object = 0;
    uint32_t length = 0;
};
using GfxCmdSetObjectName = GfxRecordPayload<GfxCmdSetObjectNameRec>;

// --- buffers and drawing ---

// 10124 SetBufferData: address buffer, byte has data, uint32 flags; then, with data,
// dataref(buffer size).
struct GfxCmdSetBufferData
{
    GfxBuffer* buffer = nullptr;
    uint8_t hasData = 0;
    uint32_t flags = 0;
};

// 10125 ReleaseBuffer: GfxCmdAddress.

// 10126 UpdateBuffer: rec8(16) {buffer, flags, has data}; then, with data, dataref(buffer size).
struct GfxCmdUpdateBufferRec
{
    GfxBuffer* buffer = nullptr;
    uint32_t flags = 0;
    uint32_t hasData = 0;
};
using GfxCmdUpdateBuffer = GfxRecordPayload<GfxCmdUpdateBufferRec>;

// 10127 EndBufferWrite: rec8(24) {buffer, offset, size}; then data(size).
struct GfxCmdEndBufferWriteRec
{
    GfxBuffer* buffer = nullptr;
    uint64_t offset = 0;
    uint64_t size = 0;
};
using GfxCmdEndBufferWrite = GfxRecordPayload<GfxCmdEndBufferWriteRec>;

// 10128 UpdateBufferRegions: rec8(32) {buffer, flags, count, range start, range end}; then, when
// count > 0: with flags bit 0, dataref(count x 16), the region records themselves; else uint64
// total and data(total): count {offset, size} pairs of uint32, then the regions' bytes in order.
struct GfxCmdUpdateBufferRegionsRec
{
    uint64_t buffer = 0;
    uint32_t flags = 0;
    uint32_t count = 0;
    uint64_t rangeStart = 0;
    uint64_t rangeEnd = 0;
};
using GfxCmdUpdateBufferRegions = GfxRecordPayload<GfxCmdUpdateBufferRegionsRec>;
struct GfxCmdUInt64
{
    uint64_t value = 0;
};

// 10129 to 10132, 10138 and 10187 to 10190, the draws: GfxDrawCommands.h.

// 10193 SetDrawBuffers, 10194 DiscardRenderTargetContents, 10195 SetStereoRenderMode: GfxCmdInt.
// 10196 NotifyXRDevice: rec4(8), two uint32.
struct GfxCmdTwoWordsRec
{
    uint32_t first = 0;
    uint32_t second = 0;
};
using GfxCmdTwoWords = GfxRecordPayload<GfxCmdTwoWordsRec>;

// --- geometry jobs and batches ---

// 10043 ExecuteGeometryJobs, 10045 WaitGeometryJob, 10053 EndDynamicBatch: GfxCmdUInt.

// 10046 BeginDynamicGeometry: rec8(24) {kind, count, element size}.
struct GfxCmdBeginDynamicGeometryRec
{
    uint32_t kind = 0;
    uint64_t count = 0;
    uint32_t elementSize = 0;
};
using GfxCmdBeginDynamicGeometry = GfxRecordPayload<GfxCmdBeginDynamicGeometryRec>;

// 10047 DrawDynamicGeometry: rec8(96); then DrawBuffersRange[draw count].
struct GfxCmdDrawDynamicGeometryRec
{
    DynamicVBOChunk vertices;
    DynamicVBOChunk indices;
    uint32_t vertexStride = 0;
    uint32_t indexSize = 0;
    uint32_t fence = kNoGeometryJob;
    uint64_t drawCount = 0;
    VertexDeclaration* declaration = nullptr;
};
using GfxCmdDrawDynamicGeometry = GfxRecordPayload<GfxCmdDrawDynamicGeometryRec>;

// 10048 ScheduleGeometryJobs: rec8(16) {job function, count}; then GeometryJobInstruction[count]
// (48 bytes each, 8-aligned).
struct GfxCmdScheduleGeometryJobsRec
{
    GeometryJobFunc function = nullptr;
    uint32_t count = 0;
};
using GfxCmdScheduleGeometryJobs = GfxRecordPayload<GfxCmdScheduleGeometryJobsRec>;

// 10049 ScheduleDynamicVBOGeometryJobs: rec8(112). The device interface takes no fence callback: its
// place (24) is null.
struct GfxCmdScheduleDynamicVBOGeometryJobsRec
{
    uint32_t fence = kNoGeometryJob;
    DynamicVBOGeometryJobFunc function = nullptr;
    DynamicVBOGeometryJobCompletion completion = nullptr;
    void* fenceCallback = nullptr;
    DynamicVBOGeometryJobDescriptor* jobData = nullptr;
    uint32_t jobCount = 0;
    DynamicVBOChunk vertices;
    DynamicVBOChunk indices;
};
using GfxCmdScheduleDynamicVBOGeometryJobs = GfxRecordPayload<GfxCmdScheduleDynamicVBOGeometryJobsRec>;

// 10051 BeginDynamicBatch: rec8(48).
struct GfxCmdBeginDynamicBatchRec
{
    uint32_t shaderChannels = 0;
    uint32_t channelMask = 0;
    uint32_t vertexStride = 0;
    VertexDeclaration* declaration = nullptr;
    uint64_t vertexCount = 0;
    uint64_t indexCount = 0;
    uint32_t topology = 0;
};
using GfxCmdBeginDynamicBatch = GfxRecordPayload<GfxCmdBeginDynamicBatchRec>;

// 10052 DynamicBatchMesh: rec8(112); the two 64-bit values at 92 and 100 are unaligned inside the
// record, so they are kept as pairs of 32-bit words (low word first).
struct GfxCmdDynamicBatchMeshRec
{
    Matrix4x4f matrix;
    const void* vertices = nullptr;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    uint32_t sourceLayout[2] = {};
    uint32_t transformFlags[2] = {};
};
using GfxCmdDynamicBatchMesh = GfxRecordPayload<GfxCmdDynamicBatchMeshRec>;

// 10054 IncrementDrawCounter: nothing. 10055 ReleaseSharedMeshData, 10056 ReleaseSharedData,
// 10057 ReleaseSharedPropertySheet: GfxCmdAddress.

// --- skinning ---

// 10058 InitGPUSkinPoseBuffer, 10059 DeleteGPUSkinPoseBuffer: GfxCmdAddress.
// 10060 UpdateGPUSkinPoseBuffer, 10062 UpdateComputeSkinPoseBuffer: uint64, address.
struct GfxCmdUpdatePoseBuffer
{
    uint64_t buffer = 0;
    const void* poses = nullptr;
};

// 10061 SkinMeshesOnGPU: rec8(48); then address[count] jobs. The device interface takes the jobs,
// their count and the pose buffer: the pose buffer is at 8, the other places are 0.
struct GfxCmdSkinMeshesOnGPURec
{
    uint32_t count = 0;
    GPUSkinPoseBuffer* poses = nullptr;
    const void* b = nullptr;
    uint32_t c = 0;
    uint32_t d = 0;
    const void* e = nullptr;
    uint32_t f = 0;
};
using GfxCmdSkinMeshesOnGPU = GfxRecordPayload<GfxCmdSkinMeshesOnGPURec>;

// --- render surfaces and targets (a surface item is a client render surface's address) ---

// 10063 CreateRenderColorSurface, 10064 CreateRenderDepthSurface: rec8(16) {creation flags, surface}.
struct GfxCmdCreateRenderSurfaceRec
{
    uint32_t flags = 0;
    ClientRenderSurface* surface = nullptr;
};
using GfxCmdCreateRenderSurface = GfxRecordPayload<GfxCmdCreateRenderSurfaceRec>;

// 10065 OnRenderSurfaceReleased, 10066 OnResolveSurfaceReleased: surface, byte.
struct GfxCmdSurfaceReleased
{
    ClientRenderSurface* surface = nullptr;
    uint8_t flag = 0;
};

// 10067 OnRenderSurfaceAcquired: surface, int32, int32, byte, float32.
struct GfxCmdRenderSurfaceAcquired
{
    ClientRenderSurface* surface = nullptr;
    int32_t a = 0;
    int32_t b = 0;
    uint8_t flag = 0;
    float value = 0.0f;
};

// 10068 OnResolveSurfaceAcquired: surface, byte, int32, int32, byte, float32.
struct GfxCmdResolveSurfaceAcquired
{
    ClientRenderSurface* surface = nullptr;
    uint8_t flag = 0;
    int32_t a = 0;
    int32_t b = 0;
    uint8_t secondFlag = 0;
    float value = 0.0f;
};

// 10069 SetRenderSurfaceScale: surface, float32 x scale, float32 y scale.
struct GfxCmdSetRenderSurfaceScale
{
    ClientRenderSurface* surface = nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
};

// 10070 AliasRenderSurface: surface, uint32 texture id.
struct GfxCmdAliasRenderSurface
{
    ClientRenderSurface* surface = nullptr;
    uint32_t texture = 0;
};

// 10071 DestroyRenderSurface, 10079 GenerateMips, 10147 DeallocRenderSurface: GfxCmdAddress (the
// surface). 10072 SetBackBufferScale: GfxCmdAddress (the scale record). 10073 DestroyRenderTarget:
// GfxCmdAddress (the client render target).

// 10074 SetRenderTargetsImpl: rec8(112) render-target setup whose entries are client surfaces.
using GfxCmdSetRenderTargets = GfxRecordPayload<RenderTargetSetup>;

// 10075 ResolveColorSurface, 10146 CopyRenderSurfaceDesc: two surfaces.
struct GfxCmdTwoSurfaces
{
    ClientRenderSurface* first = nullptr;
    ClientRenderSurface* second = nullptr;
};

// 10076 ResolveDepthSurface: rec8(16), two surfaces, each may be null.
struct GfxCmdResolveDepthSurfaceRec
{
    ClientRenderSurface* source = nullptr;
    ClientRenderSurface* destination = nullptr;
};
using GfxCmdResolveDepthSurface = GfxRecordPayload<GfxCmdResolveDepthSurfaceRec>;

// 10077 SetBackBufferSurfaces: surface colour, depth, colour copy, depth copy.
struct GfxCmdSetBackBufferSurfaces
{
    ClientRenderSurface* color = nullptr;
    ClientRenderSurface* depth = nullptr;
    ClientRenderSurface* colorCopy = nullptr;
    ClientRenderSurface* depthCopy = nullptr;
};

// 10078 SetRenderSurfaceStoreFlags: rec8(16) {surface, flags}.
struct GfxCmdSetRenderSurfaceStoreFlagsRec
{
    ClientRenderSurface* surface = nullptr;
    uint32_t flags = 0;
};
using GfxCmdSetRenderSurfaceStoreFlags = GfxRecordPayload<GfxCmdSetRenderSurfaceStoreFlagsRec>;

// 10113 GrabIntoRenderTexture: rec8(32) {surface or null, surface or null, uint32[4]}.
struct GfxCmdGrabIntoRenderTextureRec
{
    ClientRenderSurface* color = nullptr;
    ClientRenderSurface* secondary = nullptr;
    int32_t rect[4] = {};
};
using GfxCmdGrabIntoRenderTexture = GfxRecordPayload<GfxCmdGrabIntoRenderTextureRec>;

// 10145 AllocRenderSurface: surface, byte colour.
using GfxCmdAllocRenderSurface = GfxCmdSurfaceReleased;

// 10114 SetActiveContext: address value, surface colour, surface depth. 10208 SetActiveDisplay:
// int32 display, surface colour, surface depth.
struct GfxCmdSetActiveContext
{
    const void* window = nullptr;
    ClientRenderSurface* color = nullptr;
    ClientRenderSurface* depth = nullptr;
};
struct GfxCmdSetActiveDisplay
{
    int32_t display = 0;
    ClientRenderSurface* color = nullptr;
    ClientRenderSurface* depth = nullptr;
};

// 10205 SetRenderSurfaceName: GfxCmdSetObjectName (the surface as its object); then text(length).

// 10197 BeginRenderPassImpl: uint64 subpass count; per subpass uint64 a, uint32[a] input indices,
// uint64 b, uint32[b] colour indices, byte read-only depth; uint64 attachment count,
// RenderPassAttachment[count] (rec8(40), the surface a client surface); GfxCmdInt depth attachment
// index. The counts are GfxCmdUInt64 items, the flag a GfxCmdByte. 10198 NextSubPassImpl,
// 10199 EndRenderPassImpl: nothing.

// --- textures: data and copies ---

// 10080 RegisterNativeTexture: rec8(24) {texture id, native handle, uint32}.
struct GfxCmdRegisterNativeTextureRec
{
    uint32_t texture = 0;
    void* nativeTexture = nullptr;
    uint32_t value = 0;
};
using GfxCmdRegisterNativeTexture = GfxRecordPayload<GfxCmdRegisterNativeTextureRec>;

// 10081 UnregisterNativeTexture, 10088 DeleteTexture: GfxCmdUInt.

// 10082 UploadTexture2D: rec4(36) w0..w8 (w2 data size, w6 | w7 << 32 the 64-bit flags value whose
// w7 carries the upload flags); then dataref(w2).
// 10083 UploadTextureSubData2D: rec4(36) w0..w8 (w1 data size, w8 flags); then dataref(w1).
// 10084 UploadTextureCube: rec4(28) w0..w6 (w1 data size, w6 flags); then dataref(w1).
// 10085 UploadTexture3D: rec4(32) w0..w7 (w1 data size, w7 flags); then dataref(w1).
// 10090 UploadSparseTextureTile: rec4(24) w0..w5 (w4 data size); then data(w4) when w4 > 0.
// 10092 CopyTextureElement: rec4(32). 10093 CopyTextureRegion: rec4(68). 10091 CopyTexture: rec4(8).
template <int WordCount> struct GfxCmdWordsRec
{
    uint32_t w[WordCount] = {};
};
template <int WordCount> using GfxCmdWords = GfxRecordPayload<GfxCmdWordsRec<WordCount>>;
using GfxCmdUploadTexture2D = GfxCmdWords<9>;
using GfxCmdUploadTextureSubData2D = GfxCmdWords<9>;
using GfxCmdUploadTextureCube = GfxCmdWords<7>;
using GfxCmdUploadTexture3D = GfxCmdWords<8>;
using GfxCmdUploadSparseTextureTile = GfxCmdWords<6>;
using GfxCmdCopyTexture = GfxCmdWords<2>;
using GfxCmdCopyTextureElement = GfxCmdWords<8>;
using GfxCmdCopyTextureRegion = GfxCmdWords<17>;

// 10086 UploadTexture2DArray: rec8(40) {texture, slice size, values at 16..36}; then
// dataref(slice size x slice count).
struct GfxCmdUploadTexture2DArrayRec
{
    uint32_t texture = 0;
    uint64_t sliceSize = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t sliceCount = 0;
    uint32_t format = 0;
    uint32_t mipCount = 0;
    uint32_t flags = 0;
};
using GfxCmdUploadTexture2DArray = GfxRecordPayload<GfxCmdUploadTexture2DArrayRec>;

// 10087 UploadTextureCubeArray: rec8(40) {texture, face size, values at 16..32}; then
// dataref(face size x count x 6).
struct GfxCmdUploadTextureCubeArrayRec
{
    uint32_t texture = 0;
    uint64_t faceSize = 0;
    uint32_t size = 0;
    uint32_t cubeCount = 0;
    uint32_t format = 0;
    uint32_t mipCount = 0;
    uint32_t flags = 0;
};
using GfxCmdUploadTextureCubeArray = GfxRecordPayload<GfxCmdUploadTextureCubeArrayRec>;

// 10089 CreateSparseTexture: rec8(32) {uint32[5], address of the result (two int32: tile width and
// height)}.
struct GfxCmdCreateSparseTextureRec
{
    uint32_t values[5] = {};
    int32_t* result = nullptr;
};
using GfxCmdCreateSparseTexture = GfxRecordPayload<GfxCmdCreateSparseTextureRec>;

// 10204 SetTextureName: rec4(8) {texture, length}; then text(length).
using GfxCmdSetTextureName = GfxCmdTwoWords;

// 10209 ProcessAsyncUploads: int32, rec4(8) the settings read at recording.
struct GfxCmdProcessAsyncUploads
{
    int32_t timeSlice = 0;
    GfxCmdTwoWords::Rec settings;
};

// 10210 WaitForAsyncUpload: rec8(16) {uint64, address}; then uint64.
struct GfxCmdWaitForAsyncUpload
{
    struct Rec
    {
        uint64_t first = 0;
        const void* second = nullptr;
    } record;
    uint64_t settings = 0;
};

// 10160 ProcessUploadCommand: GfxCmdInt.

// 10161 IssuePluginCustomTextureUpdate: uint64 callback, rec8(48).
// 10162 IssuePluginCustomBlit: uint64 callback, rec8(32) whose field at 8 is a client surface or null.
template <int Size> struct GfxCmdPluginRecord
{
    struct alignas(8) Rec
    {
        uint8_t bytes[Size] = {};
    };
    GfxPluginEventFunc callback = nullptr;
    Rec record;
};
using GfxCmdIssuePluginCustomTextureUpdate = GfxCmdPluginRecord<48>;
using GfxCmdIssuePluginCustomBlit = GfxCmdPluginRecord<32>;

// --- frames, presentation, synchronisation ---

// 10097 RunOnRenderThread, 10099 FlushPendingCallbacks: uint64 count; then address[count] functions.
using GfxCmdCallbackList = GfxCmdUInt64;

// 10098 PresentFrame: rec4(12) {byte signal, int32 argument (-1: PresentFrame), uint32 present count}.
struct GfxCmdPresentFrameRec
{
    uint8_t signal = 0;
    int32_t argument = -1;
    uint32_t presentCount = 0;
};
using GfxCmdPresentFrame = GfxRecordPayload<GfxCmdPresentFrameRec>;

// 10212 InsertGPUFence: address GPU fence, int32, uint32.
struct GfxCmdInsertGPUFence
{
    GPUFence* fence = nullptr;
    int32_t a = 0;
    uint32_t b = 0;
};

// 10213 WaitOnGPUFence: address GPU fence, uint32.
struct GfxCmdWaitOnGPUFence
{
    GPUFence* fence = nullptr;
    uint32_t stage = 0;
};

// 10214 SetFrameTimingManager: rec4(8), the manager's address as two 32-bit words.
using GfxCmdSetFrameTimingManager = GfxCmdTwoWords;

// 10150 BeginGpuProfileSample, 10151 EndGpuProfileSample: GfxCmdAddress (the marker).
// 10094, 10095, 10096, 10101, 10102, 10103, 10123, 10148, 10149: nothing.

// --- immediate mode ---

// 10104 ImmediateVertex, 10105 ImmediateNormal, 10107 ImmediateTexCoord: rec4(12).
struct GfxCmdVector3Rec
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
using GfxCmdVector3 = GfxRecordPayload<GfxCmdVector3Rec>;
// 10106 ImmediateColor: rec4(16).
struct GfxCmdColor
{
    ColorRGBAf color;
};
// 10108 ImmediateTexCoordIndexed: rec4(16) {unit, x, y, z}.
struct GfxCmdTexCoordIndexedRec
{
    uint32_t unit = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
using GfxCmdTexCoordIndexed = GfxRecordPayload<GfxCmdTexCoordIndexedRec>;
// 10109 ImmediateBegin: rec4(8) {primitive type, channel mask}: GfxCmdTwoWords. 10110: nothing.

// --- readback and statistics ---

// 10111 ReadbackImage: rec8(32) {uint32[4], address image, address result byte}.
struct GfxCmdReadbackImageRec
{
    int32_t rect[4] = {};
    ImageReference* image = nullptr;
    uint8_t* result = nullptr;
};
using GfxCmdReadbackImage = GfxRecordPayload<GfxCmdReadbackImageRec>;

// 10112 ReadPixels: rec8(40) {address image, uint32[6], address result byte}.
struct GfxCmdReadPixelsRec
{
    ImageReference* image = nullptr;
    int32_t values[6] = {};
    uint8_t* result = nullptr;
};
using GfxCmdReadPixels = GfxRecordPayload<GfxCmdReadPixelsRec>;

// 10115 to 10120: nothing.

// --- compute, asynchronous readback and plug-in events ---

// 10163 IssuePluginEventAndData: uint64 callback, int32 event id, uint64 data size; then the data
// (4-aligned, padded) when the size > 0, else an address.
struct GfxCmdIssuePluginEventAndData
{
    GfxPluginEventFunc callback = nullptr;
    int32_t eventID = 0;
    uint64_t size = 0;
};

// 10164 IssuePluginEvent: uint64 callback, int32 event id.
struct GfxCmdIssuePluginEvent
{
    GfxPluginEventFunc callback = nullptr;
    int32_t eventID = 0;
};

// 10165 SetComputeBufferData: uint64 buffer, size, offset; then data(size).
// 10166 GetComputeBufferData: uint64 buffer, size, offset, address destination.
struct GfxCmdComputeBufferData
{
    ComputeBufferID* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0; // the low 32 bits are used
};
struct GfxCmdGetComputeBufferData
{
    ComputeBufferID* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    void* destination = nullptr;
};

// 10167 SetComputeBufferCounterValue: uint64 buffer, int32 value.
struct GfxCmdSetComputeBufferCounterValue
{
    ComputeBufferID* buffer = nullptr;
    int32_t value = 0;
};

// 10168 CopyComputeBufferCount: uint64 source, uint64 destination, int32 offset.
struct GfxCmdCopyComputeBufferCount
{
    ComputeBufferID* source = nullptr;
    ComputeBufferID* destination = nullptr;
    int32_t offset = 0;
};

// 10169 CopyBuffer: uint64 source, uint64 destination.
struct GfxCmdCopyBuffer
{
    GfxBuffer* source = nullptr;
    GfxBuffer* destination = nullptr;
};

// 10170 CreateAsyncReadbackData, 10171 DeleteAsyncReadbackData: GfxCmdAddress (the request).
// 10172 RequestAsyncReadback: address request, rec8(56) region, int32 request number.
struct GfxCmdRequestAsyncReadback
{
    struct alignas(8) Rec
    {
        uint8_t bytes[56] = {};
    };
    ThreadedAsyncReadbackData* request = nullptr;
    Rec region;
    int32_t requestNumber = 0;
};
// 10173 UpdateAsyncReadback: address request, byte wait, int32 request number.
struct GfxCmdUpdateAsyncReadback
{
    ThreadedAsyncReadbackData* request = nullptr;
    uint8_t wait = 0;
    int32_t requestNumber = 0;
};

// 10174 SetRandomWriteTargetTexture, 10175 SetRandomWriteTargetBuffer: int32 index, uint32.
struct GfxCmdSetRandomWriteTarget
{
    int32_t index = 0;
    uint32_t target = 0;
};
// 10176 ClearRandomWriteTargets: nothing.

// 10177 CreateComputeProgram: rec8(24) {address result, name length, code size}; text(name length)
// when the length > 0; data(code size).
struct GfxCmdCreateComputeProgramRec
{
    ComputeProgram** result = nullptr;
    uint64_t nameLength = 0;
    uint64_t codeSize = 0;
};
using GfxCmdCreateComputeProgram = GfxRecordPayload<GfxCmdCreateComputeProgramRec>;

// 10178 DestroyComputeProgram, 10183 SetComputeProgram: GfxCmdAddress (the client program).

// 10179 ResolveComputeProgramResources: rec8(40) {client program, three addresses, byte}.
struct GfxCmdResolveComputeProgramResourcesRec
{
    ClientComputeProgram* program = nullptr;
    const void* a = nullptr;
    const void* b = nullptr;
    const void* c = nullptr;
    uint8_t flag = 0;
};
using GfxCmdResolveComputeProgramResources = GfxRecordPayload<GfxCmdResolveComputeProgramResourcesRec>;

// 10180 CreateComputeConstantBuffers, 10181 DestroyComputeConstantBuffers: GfxCmdInt count (at most
// 16); then address[count] client constant buffers (or null).
constexpr int32_t kGfxMaxComputeConstantBuffers = 16;

// 10182 UploadComputeConstants: uint32 count (at most 16), uint32 value; then count entries
// {address constant buffer, int32 a, b, c}; then uint64 size and data(size).
struct GfxCmdUploadComputeConstants
{
    uint32_t count = 0;
    uint32_t value = 0;
};
struct GfxCmdComputeConstantsEntry
{
    const void* buffer = nullptr;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
};

// 10184 SetComputeResources: four groups, each a uint32 count and arrays of that many elements
// (ComputeProgramResources.h, in its order; counter pairs are two uint32 each): textures
// uint32[4][count]; samplers uint32[2][count]; buffers uint32[2][count], pair[count]; random-write
// targets uint32[3][count], byte[count], uint32[count], pair[count].

// 10185 DispatchCompute: address client program, int32 x, int32 y, uint32 z.
struct GfxCmdDispatchCompute
{
    ClientComputeProgram* program = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t z = 0;
};

// 10186 DispatchComputeIndirect: address client program, 4-byte argument buffer value, int32 offset.
struct GfxCmdDispatchComputeIndirect
{
    ClientComputeProgram* program = nullptr;
    uint32_t arguments = 0;
    int32_t offset = 0;
};

// 10211 ExecuteAsyncComputeCommandBuffer: GfxCmdInt.

// --- written by the client's dynamic vertex buffer and display lists ---

// 10133 dynamic VBO chunk: rec8(88) the client's chunk record (DynamicVBOChunkRecord: 64 vertex
// stride, 68 index stride, 72 vertex count, 76 index count, 80 render mode; the worker reads nothing
// else); then vertex count x vertex stride bytes and, with indices, index count x index stride
// bytes, each streamed (a 32-bit length, then pieces of at most 4,096 bytes, each 4-aligned).
using GfxCmdDynamicVBOChunk = GfxRecordPayload<DynamicVBOChunkRecord>;

// 10134 dynamic VBO draw: GfxCmdAddress (the draw's vertex declaration). 10135: nothing.
// 10136 display list call: address display list, then the list's patch values in five groups
// (ThreadedDisplayList.h): floats, vectors, matrices, texture bindings, integers, each 4-aligned and
// absent when the list has no patch of its kind.
struct GfxCmdDisplayListCall
{
    ThreadedDisplayList* list = nullptr;
};
// 10137 display list end: nothing.
