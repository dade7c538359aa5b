/*
 * Keeps what the GL thread last bound for rendering, so that repeated binds and vertex set-ups
 * cost little, and passes the rest to ApiGLES. Attach has to come first, since the binding calls
 * go through m_Api without a null check. Invalidate returns the record to unknown values and then
 * has the defaults issued. The barrier tracker pairs serials stamped on shader-written resources
 * with the serials at which barrier bits were issued. Texture records live apart from this state,
 * in the resource-ID map, and vertex set-up is skipped when its inputs equal the last recorded
 * ones.
 */
#include "Runtime/GfxDeviceGLES/DeviceStateGLES.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/BufferGLES.h"
#include "Runtime/GfxDeviceGLES/GraphicsCapsGLES.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <GLES3/gl32.h>

DeviceStateGLES* gDeviceStateGLES = nullptr;

// --- memory barriers ---

const uint32_t MemoryBarrierTrackerGLES::kBits[kBitCount] = {0x1,   0x2,   0x4,   0x8,    0x20,   0x40,  0x80,
                                                             0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};

void MemoryBarrierTrackerGLES::Reset()
{
    *this = MemoryBarrierTrackerGLES();
}

// Returns -1 for a value that is not exactly one tracked bit: 0x10, zero or a combination such as
// 0x3.
int32_t MemoryBarrierTrackerGLES::IndexOf(uint32_t bit)
{
    for (int32_t i = 0; i < kBitCount; ++i)
    {
        if (kBits[i] == bit)
            return i;
    }
    return -1;
}

// An untracked bit is ignored. Nothing is issued here; the bit waits in m_Pending for a Flush
// whose mask allows it.
void MemoryBarrierTrackerGLES::NoteUse(uint32_t bit, uint64_t writeSerial)
{
    const int32_t index = IndexOf(bit);
    if (index >= 0 && m_LastIssued[index] < writeSerial)
        m_Pending |= bit;
}

// Worked through from the start: a resource bound for writing at counter 1 is stamped 2. A Flush
// that issues the bit before that write records 1 and moves the counter to 2, so a later use sees
// 1 < 2 and asks again. The next Flush records 2, and from then on the stamp is covered.
void MemoryBarrierTrackerGLES::Flush(void (*issue)(uint32_t bits))
{
    if (m_Pending == 0)
        return;
    // Pending bits outside the mask are not lost: they stay in m_Pending for a later operation
    // that allows them.
    const uint32_t bits = m_Pending & m_Mask;
    if (bits != 0 && issue != nullptr)
        issue(bits);
    for (int32_t i = 0; i < kBitCount; ++i)
    {
        if ((bits & kBits[i]) == 0)
            continue;
        m_LastIssued[i] = m_Counter;
        m_Pending &= ~kBits[i];
    }
    // The counter advances even when the mask let no bit through. The mask holds for one such
    // flush and then falls back to the draw mask, so a dispatch or indirect draw sets its own
    // beforehand.
    ++m_Counter;
    m_Mask = kDrawMask;
}

void MemoryBarrierTrackerGLES::IssueBarrierIfNeeded(uint64_t writeSerial, uint32_t bit, void (*issue)(uint32_t bits))
{
    const int32_t index = IndexOf(bit);
    if (index < 0 || m_LastIssued[index] >= writeSerial)
        return;
    if (issue != nullptr)
        issue(bit);
    // Stamped with the counter before it advances, as in Flush, so both ways of issuing share one
    // order of serials. Dropping the pending bit keeps the next Flush from issuing the same
    // barrier again.
    m_LastIssued[index] = m_Counter;
    ++m_Counter;
    m_Pending &= ~bit;
}

// --- texture records ---

TextureRecordGLES* TextureIdMapGLES::Find(TextureID texture)
{
    // Null when the ID has no record; a lookup never makes one.
    return static_cast<TextureRecordGLES*>(GetGfxResourceIDMap().GetResource(texture.m_ID));
}

bool TextureIdMapGLES::IsKept(TextureID texture)
{
    return texture.m_ID <= GfxResourceIDMap::kMaxResourceID;
}

// For an ID that IsKept refuses, the map does not hold the new record, so the returned pointer is
// the only one to it.
TextureRecordGLES* TextureIdMapGLES::GetOrCreate(ApiGLES& api, uint32_t target, TextureID texture)
{
    GfxResourceIDMap& map = GetGfxResourceIDMap();
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(map.GetResource(texture.m_ID));
    if (record == nullptr)
    {
        record = QUARN_NEW(TextureRecordGLES, kMemGfxDevice);
        map.SetResource(texture.m_ID, record);
    }
    // The GL name is generated only while the record has none. A record that already has a name
    // keeps its target, whatever target is passed.
    if (record->name == 0)
    {
        record->name = api.GenTexture();
        record->target = target;
    }
    return record;
}

void TextureIdMapGLES::Remove(TextureID texture)
{
    GfxResourceIDMap& map = GetGfxResourceIDMap();
    TextureRecordGLES* record = static_cast<TextureRecordGLES*>(map.GetResource(texture.m_ID));
    if (record == nullptr)
        return;
    // The map entry is cleared before the record is freed, so that Find cannot return a dangling
    // pointer.
    map.SetResource(texture.m_ID, nullptr);
    QUARN_DELETE(record, kMemGfxDevice);
}

// --- the state record ---

void DeviceStateGLES::Attach(ApiGLES* api, GfxDevice* device, const DeviceDepthState* defaultDepthState)
{
    m_Api = api;
    m_Device = device;
    m_DefaultDepthState = defaultDepthState;
    // The API layer receives the address of m_ChangeFlag, not its value, so this object must stay
    // in place while that address is in use.
    if (api != nullptr)
        api->SetStateChangeFlag(&m_ChangeFlag);
}

void DeviceStateGLES::SetProgram(uint32_t program, bool usesTessellation, uint32_t patchVertices,
                                 uint32_t clipDistanceMask)
{
    m_Api->UseProgram(program, usesTessellation);
    if (usesTessellation && (GetGraphicsCaps().m_ShaderCaps & kShaderCapsTessellation) != 0)
        m_Api->SetPatchVertices(patchVertices);
    m_Api->SetClipDistances(clipDistanceMask);
    // Raised on every call, even for the program already in use, so the per-draw parameters are
    // applied again.
    m_ChangeFlag = 1;
}

void DeviceStateGLES::BindTexture(uint32_t texture, uint32_t target, uint32_t unit, uint32_t samplerState)
{
    const uint32_t maxUnits = static_cast<uint32_t>(GetGraphicsCaps().m_MaxTextureUnits);
    QUARN_FAIL_RETURN_VOID_IF(unit >= maxUnits || unit >= static_cast<uint32_t>(kTextureUnitCount),
                              "OpenGL Error: Invalid texture unit!");
    // m_ActiveUnit starts as kUnknown, which no valid unit equals, so the first bind selects its
    // unit explicitly.
    if (unit != m_ActiveUnit)
    {
        m_Api->ActiveTexture(unit);
        m_ActiveUnit = unit;
    }
    TextureUnit& entry = m_TextureUnits[unit];
    // Separate sampler objects are used at the level of compute shaders.
    if (samplerState != entry.samplerState && (GetGraphicsCaps().m_ShaderCaps & kShaderCapsCompute) != 0)
    {
        if (samplerState < kSamplerCacheSize)
        {
            // Sampler objects are made on first use and shared by all units. The state packs four
            // two-bit fields from the lowest bits up: 27 (binary 00011011) gives 3, 2, 1 and 0 as
            // the arguments.
            uint32_t& sampler = m_SamplerCache[samplerState];
            if (sampler == 0)
                sampler = m_Api->CreateSampler(GL_TEXTURE_2D, samplerState & 3, (samplerState >> 2) & 3,
                                               (samplerState >> 4) & 3, (samplerState >> 6) & 3, 0, true);
            m_Api->BindSampler(unit, sampler);
        }
        else
        {
            // States of 512 and above, kUnknown among them, have no cache slot. Sampler 0 makes GL
            // use the texture's own sampling parameters.
            m_Api->BindSampler(unit, 0);
        }
        entry.samplerState = samplerState;
    }
    // A high-water mark: binding unit 5 makes it 6, and only Invalidate lowers it.
    if (unit >= m_UnitsInUse)
        m_UnitsInUse = unit + 1;
    // The API layer's record is the one GL follows: render surfaces, blits and copies bind through it
    // directly, so this record may be stale and never decides alone that the bind can be skipped.
    m_Api->BindTexture(unit, texture, target);
    entry.texture = texture;
    entry.target = target;
}

// Changes the record only and makes no GL call. Each matching unit forgets its sampler state along
// with the texture, while the count of units in use stays.
void DeviceStateGLES::UnbindTexture(uint32_t texture)
{
    const int32_t maxUnits = GetGraphicsCaps().m_MaxTextureUnits;
    for (int32_t unit = 0; unit < maxUnits && unit < kTextureUnitCount; ++unit)
    {
        if (m_TextureUnits[unit].texture == texture)
            m_TextureUnits[unit] = TextureUnit();
    }
}

// The sampler cache is not emptied here; DeleteSamplers does that.
void DeviceStateGLES::Invalidate(const ContextBoundName& defaultFramebuffer, const ContextBoundName& defaultVertexArray)
{
    for (TextureUnit& unit : m_TextureUnits)
        unit = TextureUnit();
    m_UnitsInUse = 0;
    m_ProgramRecord[0] = m_ProgramRecord[1] = 0;
    stencilReference = kUnknown;
    frontFaceFlip = 0;
    sRGBWrite[0] = sRGBWrite[1] = kUnknown;
    m_ActiveUnit = kUnknown;
    m_ChangeFlag = 1;
    CreateDefaultStates(defaultFramebuffer, defaultVertexArray);
}

void DeviceStateGLES::CreateDefaultStates(const ContextBoundName& defaultFramebuffer,
                                          const ContextBoundName& defaultVertexArray)
{
    m_Api->ResetState(defaultFramebuffer, defaultVertexArray);
    depthState = m_DefaultDepthState;
    // Without a device, the blend, stencil and raster pointers keep their former values.
    if (m_Device != nullptr)
    {
        blendState = m_Device->CreateBlendState(BlendStateDesc());
        stencilState = m_Device->CreateStencilState(StencilStateDesc());
        rasterState = m_Device->CreateRasterState(RasterStateDesc());
    }
    scissorEnabled = 0;
}

namespace DeviceStateGLESCpp
{
// A stream's buffer name and stride as a set-up record holds them.
struct StreamInput
{
    uint32_t name;
    uint32_t stride;
};

// A null buffer gives name 0 and stride 0. Otherwise an explicit strides array takes precedence
// over the stride in the buffer's description.
StreamInput GetStreamInput(GfxBuffer* buffer, const uint32_t* strides, uint32_t stream)
{
    const DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    return StreamInput{data != nullptr ? data->GetName() : 0,
                       buffer == nullptr ? 0 : strides != nullptr ? strides[stream] : buffer->GetDesc().stride};
}
} // namespace DeviceStateGLESCpp

// May return false with the record partly filled, so the caller must mark it invalid then.
bool DeviceStateGLES::RecordVertexSetup(VertexSetupRecord& record, uint32_t channelMask, const uint32_t* channels,
                                        GfxBuffer* const* streams, const uint32_t* strides, uint32_t streamCount,
                                        uint32_t firstVertex) const
{
    if (streamCount > kRecordedStreams)
        return false;
    record.channelMask = channelMask;
    record.streamCount = streamCount;
    record.firstVertex = firstVertex;
    for (uint32_t mask = channelMask; mask != 0; mask &= mask - 1)
    {
        const uint32_t channel = static_cast<uint32_t>(__builtin_ctz(mask));
        const uint32_t descriptor = channels[channel];
        // The low byte of a descriptor is its stream. The test for zero matters when streamCount
        // is 0: an empty descriptor would otherwise look like a use of the default vertex buffer.
        if (descriptor != 0 && (descriptor & 0xFF) == streamCount)
            return false;
        record.channels[channel] = descriptor;
    }
    for (uint32_t stream = 0; stream < streamCount; ++stream)
    {
        const DeviceStateGLESCpp::StreamInput input = DeviceStateGLESCpp::GetStreamInput(streams[stream], strides, stream);
        record.names[stream] = input.name;
        record.strides[stream] = input.stride;
    }
    return true;
}

// The vertex count need not be compared, because only the default vertex buffer depends on it and
// channels using that never match.
bool DeviceStateGLES::MatchesLastVertexSetup(uint32_t channelMask, const uint32_t* channels, GfxBuffer* const* streams,
                                             const uint32_t* strides, uint32_t streamCount, uint32_t firstVertex) const
{
    const VertexSetupRecord& last = m_LastVertexSetup;
    if (!last.valid || last.generation != m_Api->GetVertexAttributeGeneration() || last.channelMask != channelMask ||
        last.streamCount != streamCount || last.firstVertex != firstVertex || streamCount > kRecordedStreams)
        return false;
    for (uint32_t mask = channelMask; mask != 0; mask &= mask - 1)
    {
        const uint32_t channel = static_cast<uint32_t>(__builtin_ctz(mask));
        const uint32_t descriptor = channels[channel];
        if ((descriptor != 0 && (descriptor & 0xFF) == streamCount) || last.channels[channel] != descriptor)
            return false;
    }
    for (uint32_t stream = 0; stream < streamCount; ++stream)
    {
        // Compares GL names rather than GfxBuffer pointers, so a buffer whose DataBufferGLES was
        // replaced by one of another name is bound again.
        const DeviceStateGLESCpp::StreamInput input = DeviceStateGLESCpp::GetStreamInput(streams[stream], strides, stream);
        if (last.names[stream] != input.name || last.strides[stream] != input.stride)
            return false;
    }
    return true;
}

void DeviceStateGLES::SetupVertexAttributes(uint32_t channelMask, const uint32_t* channels, GfxBuffer* const* streams,
                                            const uint32_t* strides, uint32_t streamCount, uint32_t firstVertex,
                                            uint32_t vertexCount)
{
    if (MatchesLastVertexSetup(channelMask, channels, streams, strides, streamCount, firstVertex))
        return;
    VertexSetupRecord record;
    const bool recorded = RecordVertexSetup(record, channelMask, channels, streams, strides, streamCount, firstVertex);
    const int32_t capsAttributes = m_Api->GetCaps().maxVertexAttribs;
    const uint32_t maxAttributes = static_cast<uint32_t>(
        capsAttributes < ApiGLES::kMaxVertexAttributes ? capsAttributes : ApiGLES::kMaxVertexAttributes);
    uint32_t attribute = 0;
    uint32_t bound = 0;
    for (uint32_t mask = channelMask; mask != 0; mask &= mask - 1)
    {
        const uint32_t channel = static_cast<uint32_t>(__builtin_ctz(mask));
        // Example: 0x03020C01 reads as stream 1, offset 12, format 2 and dimension 3.
        const uint32_t descriptor = channels[channel];
        const uint32_t stream = descriptor & 0xFF;
        const uint32_t offset = (descriptor >> 8) & 0xFF;
        const uint32_t format = (descriptor >> 16) & 0xFF;
        const uint32_t dimension = (descriptor >> 24) & 0xF;
        // Counted before any skip, so a channel left out still uses up its attribute number. Mask
        // 0xB (channels 0, 1 and 3) maps to attributes 0, 1 and 2 even if channel 1 is empty.
        const uint32_t index = attribute++;
        if (descriptor == 0 || stream > streamCount)
            continue;
        GfxBuffer* buffer = nullptr;
        uint32_t stride = 0;
        if (stream == streamCount)
        {
            if (vertexCount == 0 || m_Device == nullptr)
                continue;
            buffer = m_Device->GetDefaultVertexBuffer(0, vertexCount);
            if (buffer == nullptr)
                continue;
            stride = buffer->GetDesc().stride;
        }
        else
        {
            buffer = streams[stream];
            if (buffer == nullptr)
                continue;
            stride = strides != nullptr ? strides[stream] : buffer->GetDesc().stride;
        }
        if (index >= maxAttributes)
        {
            PrintConsoleMessage("OpenGL warning: Trying to bind too many vertex attributes (got %i max is %i).\n",
                                static_cast<int>(index), static_cast<int>(maxAttributes));
            continue;
        }
        const DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer();
        // The first vertex is folded into the offset: stride 32, first vertex 100 and offset 12
        // give 3212. The cast keeps the product from wrapping at 32 bits.
        m_Api->SetVertexAttrib(index, data != nullptr ? data->GetName() : 0, static_cast<int32_t>(format), dimension,
                               stride, static_cast<uint64_t>(stride) * firstVertex + offset);
        bound |= 1u << index;
    }
    // Turns off arrays that an earlier set-up may have left enabled. Attribute 0 is left as it is,
    // even when nothing was bound to it.
    for (uint32_t index = 1; index < maxAttributes; ++index)
    {
        if ((bound & (1u << index)) == 0)
            m_Api->DisableVertexAttribArray(index);
    }
    m_LastVertexSetup = record;
    // An unrecordable set-up also invalidates the previous record, which no longer describes what
    // is bound. The generation is read after the binds and disables above, so that their own
    // changes do not make the record stale.
    m_LastVertexSetup.valid = recorded;
    m_LastVertexSetup.generation = m_Api->GetVertexAttributeGeneration();
}

void DeviceStateGLES::DeleteSamplers()
{
    for (uint32_t& sampler : m_SamplerCache)
    {
        if (sampler != 0)
            m_Api->DeleteSampler(sampler);
        // A zero slot means no sampler, so a second call deletes nothing and BindTexture can fill
        // the slot anew.
        sampler = 0;
    }
}
