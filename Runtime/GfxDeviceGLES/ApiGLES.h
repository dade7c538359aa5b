#pragma once
// The one object through which the OpenGL ES device issues GL calls. It owns the table of GL entry
// points (resolved by name once the context level is known), a cache of the GL state it has set
// itself (its rule: at ResetState), thin wrappers that skip a call the cache shows redundant and
// convert engine enumerations to GL values, the GL error check and the messages it inserts into the
// GL debug output. One exists per device, a member of it, initialised by the device's start-up
// through the capability probe (GraphicsCapsGLES.h) and published through gApiGLES.
// Threads: the thread that owns the GL context (the graphics worker when the device is threaded,
// else the main thread). Nothing is locked; the object must not be used from two threads.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/ApiGLESEntryPoints.h"
#include "Runtime/GfxDeviceGLES/GLContextLevel.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <cstddef>
#include <cstdint>

class FormatTablesGLES;
class GraphicsCaps;
struct GraphicsCapsGLES;

// The platform's GL context as an opaque handle; GL framebuffers and vertex arrays belong to one.
using GLESContextHandle = uint64_t;
constexpr GLESContextHandle kInvalidContext = 0xDEADDEADDEADDEADull;
// A name that marks an unknown cached value or a deleted object.
constexpr uint32_t kGLUnknownName = 0xFFFFFFFFu;

// A GL name that belongs to one context.
struct ContextBoundName
{
    uint32_t name = 0;
    GLESContextHandle context = kInvalidContext;
    friend constexpr bool operator==(const ContextBoundName&, const ContextBoundName&) = default;
};

// The calling thread's current context (the platform's current context object), or kInvalidContext.
GLESContextHandle GetCurrentContextHandle();

// The program's own symbol namespace (opened once, kept for the process), then the GL stand-in's
// resolver for names it lacks; null when neither knows the name.
void* LookupGLSymbol(const char* name);

// Bit indices of the enable mask.
enum class CapabilityGLES : uint32_t
{
    Blend = 0,
    CullFace,
    DebugOutput,
    DebugOutputSynchronous,
    DepthTest,
    Dither,
    FramebufferSRGB,
    LineSmooth,
    Multisample,
    PolygonOffsetFill,
    PolygonOffsetLine,
    RasterizerDiscard,
    SampleAlphaToCoverage,
    ScissorTest,
    StencilTest,
    TextureCubeMapSeamless,
    ProgramPointSize,
    DepthClamp,
    Count
};

// The GL capability of each bit of the enable mask.
extern const uint32_t kCapabilityGLESEnums[static_cast<uint32_t>(CapabilityGLES::Count)];

// Shader stages of CreateShader.
enum class ShaderStageGLES : int32_t
{
    Vertex = 0,
    TessControl = 1,
    TessEvaluation = 2,
    Geometry = 3,
    Fragment = 4,
    Compute = 5,
};

// The cull modes of SetCullMode.
enum class CullModeGLES : uint32_t
{
    Off = 0,
    Front = 1,
    Back = 2,
};

// The buffer targets the buffer wrappers bind (indices of the cached bindings); the first six are
// single bindings, the last four indexed slots.
enum class BufferTargetGLES : int32_t
{
    ElementArray = 0,
    Array = 1,
    CopyWrite = 2,
    CopyRead = 3,
    DispatchIndirect = 4,
    DrawIndirect = 5,
    Uniform = 6,
    TransformFeedback = 7,
    ShaderStorage = 8,
    AtomicCounter = 9,
};

// The index format of DrawElements that selects 32-bit indices (every other value is 16-bit).
constexpr uint32_t kIndexFormat32Bit = 4;
// Submit's kinds.
enum class SubmitKindGLES : int32_t
{
    Flush = 0,
    Finish = 1,
};

// The device-independent sampling settings a texture's parameters come from.
struct SamplingSettingsGLES
{
    int32_t dimension = 2;
    int32_t filterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t wrapU = 0;      // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t wrapV = 0;
    int32_t wrapW = 0;
    int32_t anisotropy = 1;
    float mipBias = 0.0f;
    bool hasMipLevels = false;
    int32_t compareMode = 2; // 0 compare less-or-equal, 1 no compare, other: left alone
};

// The GL compare function of a compare kind (kind 0, disabled, compares always).
uint32_t GetCompareFunctionGLES(CompareFunction function);

class ApiGLES : public ApiGLESEntryPoints
{
public:
    static constexpr int32_t kMaxTextureUnits = 32;
    static constexpr int32_t kMaxVertexAttributes = 15;
    static constexpr int32_t kMaxUniformBufferBindings = 64;
    static constexpr int32_t kMaxTransformFeedbackBuffers = 4;
    static constexpr int32_t kMaxStorageBufferBindings = 24;
    static constexpr int32_t kMaxAtomicCounterBufferBindings = 8;

    ApiGLES();
    ~ApiGLES();
    ApiGLES(const ApiGLES&) = delete;
    ApiGLES& operator=(const ApiGLES&) = delete;

    // --- loading (the capability probe calls them in this order around the extension list) ---
    // glGetString, glGetIntegerv and glGetStringi: all that is needed before the level is known.
    void LoadQueryFunctions();
    // Every core entry point by its plain name, then the extension names for the level and the
    // extension set (GLExtensionsGLES.h), each into a slot that is still null.
    void Load(GLContextLevel level);
    // The capability records the wrappers read (the probe sets them; tests give their own).
    void SetCaps(const GraphicsCaps* caps, const GraphicsCapsGLES* capsGLES);
    const GraphicsCapsGLES& GetCaps() const { return *m_CapsGLES; }
    GLContextLevel GetLevel() const { return m_Level; }
    FormatTablesGLES& GetFormatTables() { return *m_FormatTables; }
    const FormatTablesGLES& GetFormatTables() const { return *m_FormatTables; }

    // --- context identity ---
    // Records the owner of context-bound names; false, changing nothing, for kInvalidContext.
    bool SetCurrentContext(GLESContextHandle context);
    GLESContextHandle GetCurrentContext() const { return m_Context; }
    // The cache rule: while the cache is valid (from the end of the first ResetState on) a wrapper
    // compares the request with the cached value and returns without calling GL when they are equal;
    // otherwise it stores the request and calls GL. A cached 0xFFFFFFFF means unknown: it equals no GL
    // name or value, so the next call goes through. The cache reflects only calls made through this
    // object: GL calls made elsewhere (a native plugin) make it stale until the next ResetState.
    //
    // Issues the complete default state and makes the cache valid; the context's default
    // framebuffer and vertex array come from its framebuffer state.
    void ResetState(const ContextBoundName& defaultFramebuffer, const ContextBoundName& defaultVertexArray);
    bool IsCacheValid() const { return m_CacheValid; }
    ThreadId GetResetThread() const { return m_ResetThread; }

    // --- errors, debug output, extensions ---
    // True when GL had no pending error (also when glGetError is not resolved). Otherwise each error
    // (at most 11) is reported as an assertion "label: text" with the caller's file and line.
    bool CheckErrors(const char* label, const char* file, int line) const;
    // Inserts the text into the GL debug output (only with KHR debug output).
    void LogDebugMessage(const char* text) const;
    // Whether the context names the extension (false with "-no-extensions").
    bool QueryExtension(const char* name) const;

    // --- fixed-function state ---
    // Inline: the cache hit is the common case of every draw's state.
    void Enable(CapabilityGLES capability)
    {
        const uint32_t bit = 1u << static_cast<uint32_t>(capability);
        if (m_CacheValid && (m_EnableMask & bit) != 0)
            return;
        m_EnableMask |= bit;
        glEnable(kCapabilityGLESEnums[static_cast<uint32_t>(capability)]);
    }
    void Disable(CapabilityGLES capability)
    {
        const uint32_t bit = 1u << static_cast<uint32_t>(capability);
        if (m_CacheValid && (m_EnableMask & bit) == 0)
            return;
        m_EnableMask &= ~bit;
        glDisable(kCapabilityGLESEnums[static_cast<uint32_t>(capability)]);
    }
    bool IsEnabledCached(CapabilityGLES capability) const;
    void SetCullMode(CullModeGLES mode);
    // Compares the descriptor by address and the reference; checked even while the cache is invalid.
    void SetStencilState(const StencilStateDesc* desc, uint32_t reference);
    void SetWireframe(bool wireframe);
    void SetClipDistances(uint32_t mask);
    void SetPatchVertices(uint32_t count);
    void Submit(SubmitKindGLES kind);
    int32_t GetInteger(uint32_t pname) const;

    // --- programs and shaders (a name is live when it is neither 0 nor 0xFFFFFFFF) ---
    uint32_t CreateShader(ShaderStageGLES stage, const char* source);
    // False, with the log reported and the shader deleted (name 0xFFFFFFFF), when compiling failed.
    bool CheckShader(uint32_t& name);
    void DeleteShader(uint32_t& name);
    // Attaches each nonzero shader in argument order.
    uint32_t CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation, uint32_t geometry,
                           uint32_t fragment);
    uint32_t CreateComputeProgram(uint32_t compute);
    void LinkProgram(uint32_t name);
    bool CheckProgram(uint32_t& name);
    void DeleteProgram(uint32_t& name);
    void DetachShaders(uint32_t program, uint32_t s1, uint32_t s2, uint32_t s3, uint32_t s4, uint32_t s5);
    // Cached on the name alone: a repeated name keeps the earlier tessellation flag.
    void UseProgram(uint32_t name, bool usesTessellation);
    uint32_t GetCurrentProgram() const { return m_Program; }

    // --- drawing and clearing ---
    void DrawElements(GfxPrimitiveType topology, size_t indexOffset, int32_t indexCount, int32_t baseVertex,
                      int32_t instanceCount, uint32_t indexFormat);
    void DrawArraysIndirect(GfxPrimitiveType topology, uint32_t argsBuffer, uint32_t argsOffset);
    void DrawArrays(GfxPrimitiveType topology, int32_t firstVertex, int32_t vertexCount, int32_t instanceCount);
    void DrawElementsIndirect(GfxPrimitiveType topology, uint32_t argsBuffer, uint32_t argsOffset,
                              uint32_t indexFormat);
    // Nothing for an empty mask; the colour mask is not cached.
    void Clear(uint32_t mask, const float colour[4], bool alphaOnly, int32_t stencil, float depth);

    // --- the bindings the default state needs (texture units, framebuffers, vertex arrays) ---
    void ActiveTexture(uint32_t unit);
    void BindTexture(uint32_t unit, uint32_t name, uint32_t target);
    void BindSampler(uint32_t unit, uint32_t name);
    // index 0 draw, 1 read; with one shared binding both entries are stored. Checked even while the
    // cache is invalid (ResetState forces a bind by storing {0xFFFFFFFF, kInvalidContext} first).
    void BindFramebuffer(int32_t index, uint32_t name, GLESContextHandle context);
    ContextBoundName GetFramebufferBinding(int32_t index) const { return m_Framebuffers[index]; }
    void BindVertexArray(uint32_t name, GLESContextHandle context);
    void DisableVertexAttribArray(uint32_t index);
    void BindDrawIndirectBuffer(uint32_t buffer);
    // Binds the argument buffer unless the cache holds it, then dispatches from the offset.
    void DispatchComputeIndirect(uint32_t buffer, uint32_t offset);

    // --- buffer objects (ApiGLESBuffers.cpp; a live name is neither 0 nor 0xFFFFFFFF) ---
    // Uploads go through the single upload target (the capability's copy mode), so they never
    // disturb the array and element-array bindings of draws; Mali GPUs bind at the requested
    // target. Returns the GL target bound.
    uint32_t BindBuffer(uint32_t name, BufferTargetGLES target);
    // Also raises the device state's change flag (SetStateChangeFlag): the draw path re-applies
    // what depends on the index buffer.
    void BindElementArrayBuffer(uint32_t name);
    uint32_t CreateBuffer(BufferTargetGLES target, size_t size, const void* data, uint32_t usageHint);
    void BufferData(uint32_t name, BufferTargetGLES target, size_t size, const void* data, uint32_t usageHint);
    void BufferSubData(uint32_t name, BufferTargetGLES target, size_t offset, size_t size, const void* data);
    // Null when GL refuses the mapping.
    void* MapBufferRange(uint32_t name, BufferTargetGLES target, size_t offset, size_t length, uint32_t access);
    bool UnmapBuffer(uint32_t name, BufferTargetGLES target);
    void FlushMappedBufferRange(uint32_t name, BufferTargetGLES target, size_t offset, size_t length);
    void CopyBufferSubData(uint32_t source, uint32_t destination, size_t sourceOffset, size_t destinationOffset,
                           size_t size);
    // Zeroes the range through a mapping (devices that use it always map buffers).
    void ClearBuffer(uint32_t name, BufferTargetGLES target, size_t offset, size_t length);
    // Unbinds the name from every cached binding and slot that holds it, deletes it and leaves
    // 0xFFFFFFFF in name.
    void DeleteBuffer(uint32_t& name);
    // The same unbinding without the deletion: another context of the share group may then change
    // the buffer while this one holds it nowhere.
    void UnbindBuffer(uint32_t name);
    void BindUniformBuffer(uint32_t index, uint32_t buffer);
    void BindUniformBufferRange(uint32_t index, uint32_t buffer, size_t offset, size_t size);
    void BindShaderStorageBuffer(uint32_t index, uint32_t buffer);
    void BindAtomicCounterBuffer(uint32_t index, uint32_t buffer);
    ContextBoundName GenVertexArray();
    bool IsVertexArray(uint32_t name, GLESContextHandle context);
    // Stride 0 gives the attribute a constant value chosen by format and pointer instead of an
    // array (the channel the program reads is absent from the mesh).
    void SetVertexAttrib(uint32_t index, uint32_t buffer, int32_t format, uint32_t dimension, uint32_t stride,
                         uint64_t pointer);
    uint32_t GetBufferBinding(BufferTargetGLES target) const { return m_BufferBindings[static_cast<int32_t>(target)]; }
    uint32_t GetUniformBufferBinding(uint32_t index) const { return m_UniformBuffers[index].buffer; }
    uint32_t GetStorageBufferBinding(uint32_t index) const { return m_StorageBuffers[index]; }
    uint32_t GetEnabledVertexAttributes() const { return m_EnabledAttributes; }
    // Moves with every change of the vertex attribute state or of its cache (a reset, another vertex
    // array): a caller whose set-up saw this value unchanged since knows that set-up still stands.
    uint32_t GetVertexAttributeGeneration() const { return m_AttributeGeneration; }
    // The device state's change flag (null: none to raise).
    void SetStateChangeFlag(uint8_t* flag) { m_StateChangeFlag = flag; }

    // --- textures and samplers the device state makes ---
    uint32_t GenTexture();
    // The texture operations below bind the texture on the active unit through the cache and put
    // the unit's previous binding back afterwards.
    void BindTextureOnActiveUnit(uint32_t name, uint32_t target);
    // Unbinds the name from every unit that holds it, deletes it and leaves 0xFFFFFFFF in name.
    void DeleteTexture(uint32_t& name);
    void UnbindTexture(uint32_t name);
    // Storage for a texture (immutable where the format allows it); the level count it got.
    int32_t CreateTexture(uint32_t name, uint32_t target, int32_t format, int32_t mipCount, int32_t samples,
                          int32_t width, int32_t height, int32_t depth);
    void UploadTexture(uint32_t name, uint32_t target, int32_t faceOrLayer, int32_t format, int32_t level,
                       int32_t width, int32_t height, int32_t depth, int32_t imageSize, const void* data);
    void UploadTextureSubImage(uint32_t name, uint32_t target, int32_t format, int32_t level, int32_t x, int32_t y,
                               int32_t z, int32_t width, int32_t height, int32_t depth, int32_t imageSize,
                               const void* data);
    void GenerateMipmap(uint32_t name, uint32_t target);
    // Sampling parameters of the texture bound by the caller.
    void ApplySamplingSettings(int32_t format, uint32_t target, const SamplingSettingsGLES& settings, bool sRGBDecode);
    void SetTextureSwizzle(uint32_t target, uint32_t r, uint32_t g, uint32_t b, uint32_t a);
    // Sparse storage for the texture bound by the caller (SparseTextureGLES.cpp); false, with the
    // error logged, when the size is not a multiple of the format's tile size.
    bool CreateSparseTexture(uint32_t name, uint32_t target, int32_t format, int32_t levels, int32_t width,
                             int32_t height, int32_t& tileWidth, int32_t& tileHeight, int32_t& sparseLevels);
    void TexPageCommitment(uint32_t name, uint32_t target, int32_t level, int32_t x, int32_t y, int32_t z,
                           int32_t width, int32_t height, int32_t depth, bool commit);
    // glCopyImageSubData per layer and mip, where image copies exist.
    struct TextureCopyRegionGLES
    {
        uint32_t name = 0;
        uint32_t target = 0;
        int32_t layer = 0;
        int32_t level = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t z = 0;
    };
    void CopyTexture(const TextureCopyRegionGLES& source, const TextureCopyRegionGLES& destination, int32_t layerCount,
                     int32_t mipCount, int32_t width, int32_t height, int32_t depth);
    void SetTextureBuffer(uint32_t name, int32_t format, uint32_t buffer);
    // The GL target an existing texture was made with, for its dimension kind (0 when no
    // candidate matches). The first query of a kind picks the way to ask: the kind's default target
    // when it has one candidate, else the first of a direct query, a bind probe and a framebuffer
    // probe that names test textures of every candidate correctly.
    uint32_t QueryTextureTarget(uint32_t name, int32_t dimension);
    // Red, green, blue, alpha, depth, stencil bits, samples, sample buffers, then the two coverage
    // values; absent values are 0.
    void QueryFramebufferBits(int32_t bits[10]);
    // A sampler object with the filter and wrap modes of a sampler-state value's fields; without
    // keepDecode, sRGB textures sampled through it skip their decode where that can be chosen.
    uint32_t CreateSampler(uint32_t target, uint32_t filter, uint32_t wrapU, uint32_t wrapV, uint32_t wrapW,
                           int32_t anisotropy, bool keepDecode);
    void DeleteSampler(uint32_t& name);

    // --- framebuffers and renderbuffers (ApiGLESTextures.cpp) ---
    ContextBoundName GenFramebuffer();
    // Rebinds the fallback (or name 0 when fb is the fallback) where fb is bound, then deletes fb
    // and leaves {0xFFFFFFFF, kInvalidContext} in it.
    void DeleteFramebuffer(ContextBoundName& fb, const ContextBoundName& fallback);
    // readBuffer indexes the draw/read buffer table (1: leave the read buffer alone); maskIndex the
    // blit mask table. A scaled multisampled blit without scaled resolves goes through resolve.
    void BlitFramebuffer(const ContextBoundName& source, int32_t readBuffer, const ContextBoundName& destination,
                         const ContextBoundName& resolve, const int32_t srcOrigin[2], const int32_t srcSize[2],
                         const int32_t dstOrigin[2], const int32_t dstSize[2], int32_t maskIndex);
    void CopyFramebuffer(const ContextBoundName& source, int32_t readBuffer, const ContextBoundName& destination,
                         int32_t width, int32_t height, int32_t maskIndex);
    void DrawBuffers(int32_t count, const uint32_t* buffers);
    uint32_t CreateRenderbuffer(int32_t samples, int32_t format, int32_t width, int32_t height);
    void DeleteRenderbuffer(uint32_t& name);
    void InvalidateFramebuffer(int32_t count, const uint32_t* attachments);
    void Viewport(const int32_t rect[4]);
    void Scissor(const int32_t rect[4]);

private:
    struct TextureUnit
    {
        uint32_t texture = 0;
        uint32_t target = 0;
    };
    struct UniformBufferSlot
    {
        uint32_t buffer = 0;
        uint64_t offset = 0;
        uint64_t size = 0;
    };
    struct VertexAttribute
    {
        uint32_t buffer = 0;
        int16_t format = 0;
        uint16_t dimension = 0;
        uint32_t stride = 0;
        uint64_t pointer = 0;
    };
    enum BufferBinding
    {
        kElementArrayBinding = 0,
        kArrayBinding,
        kCopyWriteBinding,
        kCopyReadBinding,
        kDispatchIndirectBinding,
        kDrawIndirectBinding,
        kBufferBindingCount
    };

    enum class TargetQueryGLES : uint8_t
    {
        Select = 0,
        Default,
        DirectQuery,
        BindProbe,
        FramebufferProbe,
    };
    void SelectTargetQuery(int32_t dimension);
    uint32_t RunTargetQuery(TargetQueryGLES method, uint32_t name, int32_t dimension);

    // A name of another context goes to GL as 0xFFFFFFFF.
    uint32_t NameForCurrentContext(uint32_t name, GLESContextHandle context) const;
    int32_t TextureUnitCount() const;
    uint32_t TopologyMode(GfxPrimitiveType topology) const;
    void ResetIndexedBufferSlots();

    FormatTablesGLES* m_FormatTables = nullptr; // owned
    const GraphicsCaps* m_Caps = nullptr;
    const GraphicsCapsGLES* m_CapsGLES = nullptr;
    GLContextLevel m_Level = kGfxLevelNone;

    uint32_t m_Program = 0;
    uint32_t m_ProgramUsesTessellation = 0;
    ContextBoundName m_Framebuffers[2];
    ContextBoundName m_ScratchFramebuffer{kGLUnknownName, kInvalidContext};
    TargetQueryGLES m_TargetQueries[6] = {}; // dimension kinds 2 to 7
    uint32_t m_BufferBindings[kBufferBindingCount] = {};
    UniformBufferSlot m_UniformBuffers[kMaxUniformBufferBindings];
    uint32_t m_TransformFeedbackBuffers[kMaxTransformFeedbackBuffers] = {};
    uint32_t m_StorageBuffers[kMaxStorageBufferBindings] = {};
    uint32_t m_AtomicCounterBuffers[kMaxAtomicCounterBufferBindings] = {};
    ContextBoundName m_VertexArray;
    ContextBoundName m_DefaultVertexArray;
    VertexAttribute m_VertexAttributes[kMaxVertexAttributes];
    uint32_t m_EnabledAttributes = 0;
    uint32_t m_AttributeGeneration = 0;
    uint32_t m_CullMode = 0;
    uint32_t m_PatchVertices = 0;
    const StencilStateDesc* m_StencilState = nullptr;
    uint32_t m_StencilReference = 0;
    uint32_t m_EnableMask = 0;
    uint8_t m_Wireframe = 0;
    uint32_t m_ClipDistances = 0;
    uint32_t m_ActiveTextureUnit = 0;
    TextureUnit m_TextureUnits[kMaxTextureUnits];
    uint32_t m_Samplers[kMaxTextureUnits] = {};

    uint8_t* m_StateChangeFlag = nullptr;
    GLESContextHandle m_Context = kInvalidContext;
    ThreadId m_ResetThread = {};
    bool m_CacheValid = false;
};

// The device's API object, published by the capability probe; null until then.
extern ApiGLES* gApiGLES;
