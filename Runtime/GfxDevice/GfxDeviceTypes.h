#pragma once
// The small value types the graphics device's operations take and give: texture IDs, rectangles,
// topologies, shader stages, the render-state descriptions and the state objects devices make from
// them, buffer regions, draw ranges, the statistics record and the geometry-job records. Plain data:
// any thread may build them; what a thread may do with a device says GfxDevice.h.
#include "Runtime/GfxDevice/GfxBuffer.h"

#include <cstddef>
#include <cstdint>

// A texture's device-wide identity, handed out by the texture-ID pool; 0 names no texture.
struct TextureID
{
    uint32_t m_ID = 0;

    constexpr TextureID() = default;
    constexpr explicit TextureID(uint32_t id) : m_ID(id) {}
    constexpr bool IsValid() const { return m_ID != 0; }
    friend constexpr bool operator==(TextureID a, TextureID b) { return a.m_ID == b.m_ID; }
};

// A rectangle of pixels: x, y, width, height (the layout the command stream copies whole).
struct RectInt
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    friend constexpr bool operator==(const RectInt&, const RectInt&) = default;
};

// How indices make primitives. Quads are drawn as two triangles each.
enum class GfxPrimitiveType : int32_t
{
    Triangles = 0,
    TriangleStrip = 1,
    Quads = 2,
    Lines = 3,
    LineStrip = 4,
    Points = 5,
};

// Primitives a topology makes of indexCount indices (strips: count - 2, line strips count - 1, none
// below their first primitive).
uint32_t GetPrimitiveCount(GfxPrimitiveType topology, uint32_t indexCount);

// Program stages; a device binds at most one program per stage.
enum class ShaderStage : int32_t
{
    Vertex = 0,
    Fragment = 1,
    Geometry = 2,
    Hull = 3,
    Domain = 4,
    RayTracing = 5,
};
constexpr int32_t kShaderStageCount = 6;

// Bits of Clear's flags.
enum GfxClearFlags : uint32_t
{
    kGfxClearColor = 0x1,
    kGfxClearDepth = 0x2,
    kGfxClearStencil = 0x4,
    kGfxClearAll = 0x7,
};

// Which faces are culled; Unknown is the "no forced mode" of SetForceCullMode.
enum class CullMode : int32_t
{
    Unknown = -1,
    Off = 0,
    Front = 1,
    Back = 2,
};

enum class CompareFunction : int32_t
{
    Disabled = 0,
    Never,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always,
};

// The blend of one render target.
struct RenderTargetBlendDesc
{
    uint8_t srcBlend = 1; // one
    uint8_t dstBlend = 0; // zero
    uint8_t srcBlendAlpha = 1;
    uint8_t dstBlendAlpha = 0;
    uint8_t blendOp = 0; // add
    uint8_t blendOpAlpha = 0;
    uint8_t writeMask = 0xF; // bits r, g, b, a
    uint8_t padding = 0;
    friend constexpr bool operator==(const RenderTargetBlendDesc&, const RenderTargetBlendDesc&) = default;
};

constexpr int32_t kMaxSupportedRenderTargets = 8;

// The state descriptions callers ask for; a device makes one state object per distinct description.
struct BlendStateDesc
{
    RenderTargetBlendDesc renderTargets[kMaxSupportedRenderTargets];
    bool separateMRTBlend = false;
    bool alphaToMask = false;
    friend constexpr bool operator==(const BlendStateDesc&, const BlendStateDesc&) = default;
};

struct DepthStateDesc
{
    bool depthWrite = true;
    CompareFunction depthFunc = CompareFunction::LessEqual;
    friend constexpr bool operator==(const DepthStateDesc&, const DepthStateDesc&) = default;
};

struct StencilFaceDesc
{
    CompareFunction func = CompareFunction::Always;
    uint8_t passOp = 0; // keep
    uint8_t failOp = 0;
    uint8_t depthFailOp = 0;
    uint8_t padding = 0;
    friend constexpr bool operator==(const StencilFaceDesc&, const StencilFaceDesc&) = default;
};

struct StencilStateDesc
{
    bool stencilEnable = false;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    StencilFaceDesc front;
    StencilFaceDesc back;
    friend constexpr bool operator==(const StencilStateDesc&, const StencilStateDesc&) = default;
};

struct RasterStateDesc
{
    CullMode cullMode = CullMode::Back;
    float depthBias = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool depthClip = true;
    bool conservative = false;
    friend constexpr bool operator==(const RasterStateDesc&, const RasterStateDesc&) = default;
};

// The state objects a device hands out; each keeps the description it was made from, and devices
// derive their own records from them. They live as long as the device.
struct DeviceBlendState
{
    BlendStateDesc sourceState;
};
struct DeviceDepthState
{
    DepthStateDesc sourceState;
};
struct DeviceStencilState
{
    StencilStateDesc sourceState;
};
struct DeviceRasterState
{
    RasterStateDesc sourceState;
};

// One part of a buffer update: its bytes land at the offset from the start of the written range.
struct GfxBufferRegion
{
    uint32_t offset = 0;
    uint32_t size = 0;
    const void* data = nullptr;
};
static_assert(sizeof(GfxBufferRegion) == 16, "the command stream copies regions as 16-byte records");

// One draw of DrawBuffers (32 bytes in the command stream).
struct DrawBuffersRange
{
    GfxPrimitiveType topology = GfxPrimitiveType::Triangles;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0; // 0: a non-indexed draw of vertexCount vertices
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0; // 0 and 1 both draw once
    uint32_t baseInstance = 0;
};
static_assert(sizeof(DrawBuffersRange) == 32, "the command stream copies draw records as 32 bytes");

// A texture bound to a program slot (16 bytes in the command stream).
struct GfxTextureBinding
{
    TextureID texture;
    int32_t nameIndex = -1;     // the program's texture slot
    int32_t samplerIndex = -1;  // -1: the texture's own sampler
    int32_t dimension = 0;
};
static_assert(sizeof(GfxTextureBinding) == 16, "the command stream copies texture bindings as 16 bytes");

// The binding a display list writes for a texture its call no longer finds: no texture and no
// dimension. It binds nothing, and its other bytes (the sampler) carry no value.
constexpr bool IsEmptyTextureBinding(const GfxTextureBinding& binding)
{
    return binding.texture.m_ID == 0 && binding.dimension == 0;
}

// A buffer bound to a program slot (8 bytes in the command stream).
struct GfxShaderBufferBinding
{
    int32_t bindIndex = -1;
    uint32_t bufferID = 0;
};

// How much of the back buffer's size a frame renders at, and its present interval.
struct GfxBackBufferScale
{
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    int32_t syncInterval = 0;
};

// Reason codes the render loops' draw batcher counts its flushes under (0 unused).
constexpr size_t kBatchFlushReasonCount = 18;

// The device's counters of one frame (or of one saved stretch), and its timing fields.
struct GfxDeviceStats
{
    uint32_t drawCalls = 0;
    uint32_t batches = 0;        // dynamic batches drawn
    uint32_t batchedDrawCalls = 0; // meshes drawn inside those batches
    uint32_t batchedVertices = 0;
    uint32_t primitives = 0;
    uint32_t vertices = 0;
    double batchTime = 0.0; // seconds spent filling dynamic batches
    bool timingActive = false;
    double timingStart = 0.0;  // seconds since start-up
    double timingTotal = 0.0;  // seconds between BeginStatsTiming and EndStatsTiming, summed
    uint32_t triangles = 0;
    uint32_t vertexUploads = 0; // whole or partial vertex-buffer writes, and their bytes
    uint64_t vertexUploadBytes = 0;
    uint32_t indexUploads = 0;
    uint64_t indexUploadBytes = 0;
    int64_t renderTextureBytes = 0; // memory of the created render textures' surfaces
    uint32_t grabs = 0;             // copies of the current target into render textures
    uint32_t setPassCalls = 0;      // pass applications (a shader pass made active for drawing)
    uint32_t batchFlushes[kBatchFlushReasonCount] = {}; // draw-batcher submissions by flush reason
};

// Geometry jobs: a producer reserves a slot index, schedules its job into it and draws from the
// job's output once the device has waited for the slot. kNoGeometryJob marks "nothing to wait for".
using GeometryJobFence = uint32_t;
constexpr GeometryJobFence kNoGeometryJob = 0xFFFFFFFFu;

// Head of each job's data: where the job writes and how much it may write (null when the buffer was
// absent or could not be written).
struct GeometryJobData
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
};

// One job of ScheduleGeometryJobs; its data begins with a GeometryJobData the device fills.
struct GeometryJobInstruction
{
    GeometryJobFence fence = kNoGeometryJob;
    GeometryJobData* data = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexBytes = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexBytes = 0;
};
static_assert(sizeof(GeometryJobInstruction) == 48, "the command stream copies instructions as 48 bytes");

using GeometryJobFunc = void (*)(GeometryJobData* data);

// One sub-job of ScheduleDynamicVBOGeometryJobs: the device fills the write pointers.
struct DynamicVBOGeometryJobDescriptor
{
    void* vertexData = nullptr;
    void* indexData = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t vertexStride = 0;
    uint32_t indexStride = 0;
};
using DynamicVBOGeometryJobFunc = void (*)(DynamicVBOGeometryJobDescriptor* descriptors, uint32_t index);
using DynamicVBOGeometryJobCompletion = void (*)(DynamicVBOGeometryJobDescriptor* descriptors);

// A compute buffer as the device operations name it: the buffer's ID (GfxBufferDesc::bufferID)
// carried in the pointer's value, so callers and recorders pass it without a lookup.
struct ComputeBufferID;
inline ComputeBufferID* MakeComputeBufferID(uint32_t bufferID)
{
    return reinterpret_cast<ComputeBufferID*>(static_cast<uintptr_t>(bufferID));
}
inline uint32_t GetComputeBufferIDValue(const ComputeBufferID* buffer)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buffer));
}
struct JobFence;

// A compute buffer a temporary-memory job fills; without a device buffer nothing is uploaded.
struct GeometryJobComputeBuffer
{
    ComputeBufferID* deviceBuffer = nullptr;
};

// One job of ScheduleCPUGeometryJobs: the first pointer-sized word of its data receives the
// temporary memory (null when there is no destination or the memory could not be had).
struct CPUGeometryJobInstruction
{
    GeometryJobFence slot = kNoGeometryJob;
    void* data = nullptr;
    GeometryJobComputeBuffer* destination = nullptr;
    uint32_t byteCount = 0;
};
using CPUGeometryJobFunc = void (*)(void* data);
// Told the fence of a scheduled job (empty when the job ran at once).
using GeometryJobFenceCallback = void (*)(const JobFence& fence);

// Frame timing, skinning, plugin and program types that the operations pass through by pointer;
// their own headers (and the subsystems that own them) define them.
class FrameTimingManager;
class GpuProgram;
// The device operations name three of them by the aliases beside them.
class GpuProgramParams;
using GpuProgramParameters = GpuProgramParams;
class ShaderPropertySheet;
class VertexDeclaration;
struct VertexChannelsInfo;
// What a native plug-in's texture-update callback receives (events 7 and 8 for the first layout, 9
// and 10 for the second): the device fills format, size and bytes per pixel before the first event;
// the callback may point data at the pixels of the whole level 0, which the device then uploads.
struct GfxPluginTextureUpdate
{
    int32_t layout = 0;     // 0 first (32-bit texture ID), 1 second (64-bit)
    uint64_t textureID = 0;
    int32_t format = 0;     // graphics format
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0;
    void* data = nullptr;
};

// A texture's own sampling (SetTextureParams), its dimension first; codes as the texture settings
// have them (GfxTextureParams.h names them). Ten 4-byte words, the layout the threaded command
// stream copies.
struct GfxTextureParams
{
    int32_t dimension = 2;  // TextureDimension
    int32_t filterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t wrapU = 0;      // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t wrapV = 0;
    int32_t wrapW = 0;
    int32_t anisotropy = 1;
    float mipBias = 0.0f;
    bool hasMipMap = false;
    int32_t colorSpace = 0;         // 1: sRGB data sampled in linear rendering
    int32_t shadowSamplingMode = 2; // 0 compare depths, 1 raw depth, 2 leave the comparison alone

    friend bool operator==(const GfxTextureParams&, const GfxTextureParams&) = default;
};
static_assert(sizeof(GfxTextureParams) == 40, "the threaded command stream copies ten words");
struct GpuProgramCreationRecord;
using CreateGpuProgramOutput = GpuProgramCreationRecord;
struct RenderTargetSetup;
struct RenderPassSetup;
struct ImageReference;
struct GPUFence;
struct SharedMeshData;
struct SharedGfxData;
struct GPUSkinPoseBuffer;
struct SkinMeshInfo;
struct BlendShapeJob;
struct ComputeBufferID;
struct ComputeProgram;
struct ComputeProgramResources;
// The compute-shader system's kernel records that ResolveComputeProgramResources fills.
struct ComputeShaderKernel;
struct ComputeShaderCBList;
struct ComputeShaderParamList;
struct ComputeShaderParam;
class GfxAsyncReadbackData;
using AsyncReadbackData = GfxAsyncReadbackData;
struct AsyncReadbackRequest;
// The vertex stream and batch setup of DrawBuffersBatched: a record of ten 8-byte words whose layout
// belongs to the batch renderer; the device layer copies it whole (the threaded command stream
// carries it as 80 bytes) and never reads it. The per-instance data it points to stays the caller's.
struct GfxDrawBuffersBatchDesc
{
    uint64_t words[10] = {};
};
static_assert(sizeof(GfxDrawBuffersBatchDesc) == 80, "the command stream copies batch setups as 80 bytes");
struct TextureCreationDesc;
struct PreparedTexture;
struct AsyncUploadSettings;
struct ProfilerMarker;
class GfxDeviceClient;
