#pragma once
// What the OpenGL ES device has bound for rendering, one level above ApiGLES's GL cache: texture
// units with their sampler states, the sampler objects made per sampler-state value, the
// constant-buffer set, the current render-state objects, the memory-barrier tracker and the flag
// that tells the draw path to re-apply per-draw parameters. One lives in the device, published
// through gDeviceStateGLES. Texture records live in TextureIdMapGLES, keyed by texture ID.
//
// Threads: the GL thread; no locks (the texture map's chunks are read with atomic loads).
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceGLES/ApiGLES.h"
#include "Runtime/GfxDeviceGLES/ConstantBufferGLES.h"

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;

// The memory barriers a later operation may need, and when they were last issued. Shader writes
// stamp their resource with GetWriteSerial; a use of the resource compares the stamp with the bit's
// last-issued serial.
class MemoryBarrierTrackerGLES
{
public:
    static constexpr int32_t kBitCount = 13;
    static constexpr uint32_t kDrawMask = 0x3C2F;
    static constexpr uint32_t kIndirectDrawMask = 0x3C6F; // adds the command bit
    static constexpr uint32_t kDispatchMask = 0x382C;
    // The barrier bits in tracking order.
    static const uint32_t kBits[kBitCount];

    void Reset();
    // The serial a resource bound for shader writing takes.
    uint64_t GetWriteSerial() const { return m_Counter + 1; }
    // Adds the bit when the resource was written after the bit was last issued.
    void NoteUse(uint32_t bit, uint64_t writeSerial);
    void SetOperationMask(uint32_t mask) { m_Mask = mask; }
    // Issues the pending bits the operation mask allows (issue is null where the level has no
    // glMemoryBarrier: the serials still advance).
    void Flush(void (*issue)(uint32_t bits));
    // One bit at once, for operations that cannot wait for the next draw.
    void IssueBarrierIfNeeded(uint64_t writeSerial, uint32_t bit, void (*issue)(uint32_t bits));

    uint64_t GetCounter() const { return m_Counter; }
    uint32_t GetPending() const { return m_Pending; }
    uint32_t GetOperationMask() const { return m_Mask; }
    uint64_t GetLastIssued(int32_t bitIndex) const { return m_LastIssued[bitIndex]; }

private:
    static int32_t IndexOf(uint32_t bit);
    uint64_t m_Counter = 1;
    uint64_t m_LastIssued[kBitCount] = {};
    uint32_t m_Pending = 0;
    uint32_t m_Mask = kDrawMask;
};

// A texture's GL record (48 bytes), made under the device's label when the ID is first used.
struct TextureRecordGLES
{
    uint32_t name = 0;
    uint32_t target = 0x0DE1; // GL_TEXTURE_2D
    uint32_t format = 8;
    int32_t width = 1;
    int32_t height = 1;
    int32_t depth = 1;
    int32_t mipCount = 1;
    uint32_t internalFormat = 0; // GL internal format of a render surface's texture
    uint64_t writeSerial = 0; // the barrier serial of the last shader write; 0 when never written
    uint32_t viewName = 0;    // the sRGB texture's view for image binding; deleted with the texture
    uint32_t reserved = 0;
};
static_assert(sizeof(TextureRecordGLES) == 48, "texture records are 48 bytes");

// Texture ID to record over the devices' resource-ID map. An ID past the map's range still gets
// a record, reported and not kept (the caller owns and must free it: IsKept).
class TextureIdMapGLES
{
public:
    static TextureRecordGLES* GetOrCreate(ApiGLES& api, uint32_t target, TextureID texture);
    static TextureRecordGLES* Find(TextureID texture);
    static bool IsKept(TextureID texture);
    // Forgets the ID and frees its record (the GL texture is the caller's).
    static void Remove(TextureID texture);
};

class DeviceStateGLES
{
public:
    static constexpr int32_t kTextureUnitCount = 64;
    static constexpr uint32_t kSamplerCacheSize = 512;
    static constexpr uint32_t kUnknown = 0xFFFFFFFFu;

    struct TextureUnit
    {
        uint32_t texture = kUnknown;
        uint32_t samplerState = kUnknown;
        uint32_t target = 0;
    };

    DeviceStateGLES() = default;
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    // The API layer and the device whose state objects the defaults are.
    void Attach(ApiGLES* api, GfxDevice* device, const DeviceDepthState* defaultDepthState);
    ApiGLES* GetApi() const { return m_Api; }

    void SetProgram(uint32_t program, bool usesTessellation, uint32_t patchVertices, uint32_t clipDistanceMask);
    void BindTexture(uint32_t texture, uint32_t target, uint32_t unit, uint32_t samplerState);
    void UnbindTexture(uint32_t texture);
    // Forgets every binding and issues the default state (the context's default framebuffer and
    // vertex array given).
    void Invalidate(const ContextBoundName& defaultFramebuffer, const ContextBoundName& defaultVertexArray);
    void CreateDefaultStates(const ContextBoundName& defaultFramebuffer, const ContextBoundName& defaultVertexArray);
    // Attribute i takes the i-th set bit of channelMask; stream index == streamCount is the
    // device's shared default vertex buffer.
    void SetupVertexAttributes(uint32_t channelMask, const uint32_t* channels, GfxBuffer* const* streams,
                               const uint32_t* strides, uint32_t streamCount, uint32_t firstVertex,
                               uint32_t vertexCount);
    // Deletes the sampler objects made (device destruction).
    void DeleteSamplers();

    uint8_t& ChangeFlag() { return m_ChangeFlag; }
    ConstantBufferSetGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    MemoryBarrierTrackerGLES& GetBarriers() { return m_Barriers; }
    const TextureUnit& GetTextureUnit(int32_t unit) const { return m_TextureUnits[unit]; }
    uint32_t GetUnitsInUse() const { return m_UnitsInUse; }
    uint32_t GetCachedSampler(uint32_t samplerState) const { return m_SamplerCache[samplerState]; }

    // The render-state objects bound.
    const DeviceDepthState* depthState = nullptr;
    const DeviceBlendState* blendState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    uint32_t stencilReference = kUnknown;
    uint8_t frontFaceFlip = 0;
    uint32_t sRGBWrite[2] = {kUnknown, kUnknown};
    uint8_t scissorEnabled = 0;
    RectInt viewport;
    RectInt scissor;

private:
    ApiGLES* m_Api = nullptr;
    GfxDevice* m_Device = nullptr;
    const DeviceDepthState* m_DefaultDepthState = nullptr;
    uint8_t m_ChangeFlag = 0;
    ConstantBufferSetGLES m_ConstantBuffers;
    TextureUnit m_TextureUnits[kTextureUnitCount];
    uint32_t m_UnitsInUse = 0;
    uint32_t m_ActiveUnit = kUnknown;
    uint32_t m_SamplerCache[kSamplerCacheSize] = {};
    uint64_t m_ProgramRecord[2] = {};
    MemoryBarrierTrackerGLES m_Barriers;
    // The last attribute set-up's inputs and the API layer's attribute generation after it: a draw
    // with the same inputs, while nothing else changed the attributes, binds nothing again.
    static constexpr uint32_t kRecordedStreams = 4;
    static constexpr uint32_t kRecordedChannels = 32;
    struct VertexSetupRecord
    {
        bool valid = false;
        uint32_t generation = 0;
        uint32_t channelMask = 0;
        uint32_t streamCount = 0;
        uint32_t firstVertex = 0;
        uint32_t names[kRecordedStreams] = {};
        uint32_t strides[kRecordedStreams] = {};
        uint32_t channels[kRecordedChannels] = {};
    };
    // The record of these inputs (false when they cannot be recorded: too many streams, or a channel
    // from the default vertex buffer, whose buffer depends on the draw's vertex count).
    bool RecordVertexSetup(VertexSetupRecord& record, uint32_t channelMask, const uint32_t* channels,
                           GfxBuffer* const* streams, const uint32_t* strides, uint32_t streamCount,
                           uint32_t firstVertex) const;
    // Whether these inputs are recordable and equal the last set-up's while its generation stands:
    // read in place, so a run of draws alike builds no record.
    bool MatchesLastVertexSetup(uint32_t channelMask, const uint32_t* channels, GfxBuffer* const* streams,
                                const uint32_t* strides, uint32_t streamCount, uint32_t firstVertex) const;
    VertexSetupRecord m_LastVertexSetup;
};

// The device's state record, published by its start-up; null before.
extern DeviceStateGLES* gDeviceStateGLES;
