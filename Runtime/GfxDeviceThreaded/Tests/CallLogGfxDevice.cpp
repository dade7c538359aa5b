/*
 * Turns the calls a graphics device receives into lines of text, so that a test can compare the
 * calls of two runs one by one. A method writes its arguments into a line, with bulk data as
 * hashes and buffers as numbers, and many then go on to the null device, which keeps the state and
 * makes the objects. The lines meet in Log, which also notes the calling thread and can hold it
 * there for a test. Buffer numbers are given by CreateBuffer under a lock and looked up by the
 * later calls.
 */
#include "Runtime/GfxDeviceThreaded/Tests/CallLogGfxDevice.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/AsyncUploadHooks.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPropertyLookup.h"
#include "Runtime/GfxDeviceNull/NullDynamicVBO.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/Threads/Thread.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace CallLogGfxDeviceCpp
{
// The attribute makes the compiler check the arguments against the format. It stands on a
// declaration of its own because GCC does not accept it in this place on a definition.
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...)
{
    // One call yields at most 511 characters and vsnprintf cuts the rest. Calls with a varying
    // number of items, such as DrawBuffers, therefore append one Line result per item to a string
    // instead of formatting everything at once.
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// For records without padding only (padding bytes are not copied reliably).
template <class T> unsigned long long Hash(const T& value)
{
    // The check compares sizes only, so another type that happens to have one of these three sizes
    // also passes. Whoever hashes a new type must still make sure it has no padding.
    static_assert(sizeof(T) == sizeof(Matrix4x4f) || sizeof(T) == sizeof(ColorRGBAf) ||
                      sizeof(T) == sizeof(BlendStateDesc),
                  "hash only records without padding");
    return static_cast<unsigned long long>(HashBytes(&value, sizeof(value)));
}

std::string Describe(const DepthStateDesc& desc)
{
    // Written out field by field, so padding in the record cannot reach the line.
    return Line("%d/%d", desc.depthWrite, static_cast<int>(desc.depthFunc));
}

std::string Describe(const StencilFaceDesc& face)
{
    return Line("%d,%u,%u,%u", static_cast<int>(face.func), face.passOp, face.failOp, face.depthFailOp);
}

std::string Describe(const StencilStateDesc& desc)
{
    // A line part reads enable/read mask/write mask/front/back, with four values for each face:
    // for example 1/255/255/7,0,0,0/7,0,0,0.
    return Line("%d/%u/%u/", desc.stencilEnable, desc.readMask, desc.writeMask) + Describe(desc.front) + "/" +
           Describe(desc.back);
}

std::string Describe(const RasterStateDesc& desc)
{
    // Nine significant digits are enough to tell any two different float values apart, so a bias
    // that changed in its last bit still gives a different line. The other float values in the log
    // use the same format for that reason.
    return Line("%d/%.9g/%.9g/%d/%d", static_cast<int>(desc.cullMode), desc.depthBias, desc.slopeScaledDepthBias,
                desc.depthClip, desc.conservative);
}
std::string Describe(const GfxTextureParams& p)
{
    return Line("%d/%d/%d/%d/%d/%d/%.9g/%d/%d/%d", p.dimension, p.filterMode, p.wrapU, p.wrapV, p.wrapW, p.anisotropy,
                p.mipBias, p.hasMipMap, p.colorSpace, p.shadowSamplingMode);
}

std::string Describe(const DynamicVBOChunk& chunk, const CallLogGfxDevice& device)
{
    // The buffer is given by its number, so that lines compare between devices with different
    // buffer addresses. The mapped memory is printed as a plain pointer.
    return Line("[%d %u %u %u %p]", device.BufferNumber(chunk.buffer), chunk.offset, chunk.size, chunk.kind,
                chunk.mapped);
}

// The flat form of a sheet, as the client sends it, hashed: equal sheets give equal hashes.
unsigned long long HashSheet(const ShaderPropertySheet& sheet)
{
    // A sheet without a lookup has no flat form and gives 0.
    const ShaderPropertyLookup* lookup = GetShaderPropertySheetLookup(sheet);
    if (lookup == nullptr)
        return 0;
    // WriteTransfer fills memory that the caller provides, so the vector must have the full
    // transfer size before the call.
    std::vector<uint8_t> flat(lookup->GetTransferSize());
    lookup->WriteTransfer(flat.data());
    return static_cast<unsigned long long>(HashBytes(flat.data(), flat.size()));
}

// The bytes PrepareValues wrote for the parameters: a buffer may be longer (a reserved bound).
size_t PreparedLength(const GpuProgramParams& params, const uint8_t* values)
{
    // The length is not stored anywhere in the values, so this walks over them section by section,
    // in the order they were written, and returns how far it came. The walk relies on the
    // parameters being the ones the values were prepared for, since their lists decide the size of
    // each entry.
    const uint8_t* at = values;
    auto word = [&at]
    {
        // Reads the next 32-bit word and steps past it. The copy through memcpy makes no demand on
        // the alignment of the bytes.
        uint32_t value;
        std::memcpy(&value, at, 4);
        at += 4;
        return value;
    };
    auto section = [&](const GpuProgramParams::ValueList& list)
    {
        // A section is a row of headers, each followed by its values, up to a word that equals
        // 0xFFFF as a whole. A header with the same low half but a count above zero is not the end
        // mark.
        for (uint32_t header = word(); header != 0xFFFF; header = word())
        {
            // The low half of a header is the ordinal and the high half the count: 0x00020003 is
            // ordinal 3 with 2 values.
            const int32_t ordinal = static_cast<int32_t>(header & 0xFFFF);
            const uint32_t count = header >> 16;
            // Ordinals run through the scalars first, then the vectors, then the rest, at 4, 16
            // and 64 bytes a value. With 2 scalars and 4 vectors, ordinal 3 is a vector, so a
            // count of 2 skips 32 bytes.
            const uint32_t size = ordinal < list.scalarCount                       ? 4
                                  : ordinal < list.scalarCount + list.vectorCount ? 16
                                                                                   : 64;
            at += size * count;
        }
    };
    // The default values come first, then one section per constant buffer in the order of the
    // parameters' list. A constant buffer without values still has its end mark, which the section
    // call steps over.
    section(params.GetDefaultValues());
    for (const GpuProgramParams::ConstantBuffer& buffer : params.GetConstantBuffers())
        section(buffer.valueList);
    // A count word followed by entries of 16 bytes: a count of 3 moves on by 4 + 48 = 52 bytes.
    at += 16 * word();
    // This list has no count: each entry is one word and 4 more bytes, and a word of 0xFFFFFFFF
    // ends it. The loop's last read steps over the end mark, so the next count is read from the
    // right place.
    while (word() != 0xFFFFFFFFu)
        at += 4;
    // Two more counted lists close the values, the first with entries of 8 bytes and the second
    // with entries of 16.
    at += 8 * word();
    at += 16 * word();
    return static_cast<size_t>(at - values);
}
} // namespace CallLogGfxDeviceCpp

// The 64-bit FNV-1a hash: each byte is mixed in by XOR and then spread by a multiplication that
// wraps modulo 2^64. The order of the bytes matters. No bytes at all give the start value and not
// 0, so callers that log 0 for null data keep it apart from an empty block.
uint64_t HashBytes(const void* data, size_t size)
{
    uint64_t hash = 14695981039346656037ull;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

// The null device's dynamic vertex buffer, logging each released chunk (its counts and bytes) and
// each draw and recycling.
class CallLogDynamicVBO : public NullDynamicVBO
{
public:
    // The base class gets the device as it needs it, and the class keeps its own reference of the
    // derived type, because Log belongs to CallLogGfxDevice.
    explicit CallLogDynamicVBO(CallLogGfxDevice& device) : NullDynamicVBO(device), m_Device(device) {}
    void ReleaseChunk(uint32_t vertexCount, uint32_t indexCount) override
    {
        // The base must release first: the counts, strides and bytes logged below are read back
        // from the chunk it has just closed.
        NullDynamicVBO::ReleaseChunk(vertexCount, indexCount);
        const DynamicVBOChunkRecord& chunk = GetLastChunk();
        // The hashes cover only what the chunk uses: 4 vertices of 24 bytes hash 96 bytes, and 6
        // indices hash 12, as an index takes 2 bytes. Widening to size_t before the multiplication
        // keeps a large product from wrapping at 32 bits.
        m_Device.Log(CallLogGfxDeviceCpp::Line(
            "ReleaseChunk %u %u %u %u %d %llx %llx", chunk.vertexStride, chunk.vertexCount, chunk.indexStride,
            chunk.indexCount, chunk.renderMode,
            static_cast<unsigned long long>(
                HashBytes(GetVertexBytes(), size_t{chunk.vertexStride} * chunk.vertexCount)),
            static_cast<unsigned long long>(HashBytes(GetIndices(), size_t{chunk.indexCount} * 2))));
    }
    void DrawChunk(VertexDeclaration* declaration) override
    {
        // Logged before the base call, so any line that call causes on the device comes after this
        // one.
        m_Device.Log(CallLogGfxDeviceCpp::Line("DrawChunk %p", static_cast<void*>(declaration)));
        NullDynamicVBO::DrawChunk(declaration);
    }
    void RecycleBuffers() override
    {
        m_Device.Log("RecycleBuffers");
        NullDynamicVBO::RecycleBuffers();
    }

private:
    // Not owned. The device must outlive this object, which logs through it.
    CallLogGfxDevice& m_Device;
};

namespace CallLogGfxDeviceCpp
{
DynamicVBO* MakeDynamicVBO(GfxDevice& device)
{
    // The cast holds because the factory is installed only by the constructor of CallLogGfxDevice,
    // so the device it is called with is of that type. The object is allocated under the device's
    // own memory label.
    return QUARN_NEW_ARGS(CallLogDynamicVBO, device.GetMemoryLabel(), static_cast<CallLogGfxDevice&>(device));
}
} // namespace CallLogGfxDeviceCpp

CallLogGfxDevice::CallLogGfxDevice() : GfxDeviceNull(kGfxRendererNull)
{
    // The factory is a plain function pointer, so it can carry no state; it gets the device as its
    // argument when the buffer is made.
    SetDynamicVBOFactory(&CallLogGfxDeviceCpp::MakeDynamicVBO);
}

CallLogGfxDevice::~CallLogGfxDevice()
{
    // Read first, while the null device's part of the object still exists: the count would be gone
    // once the base destructor has run.
    if (buffersLeftAtDestruction != nullptr)
        buffersLeftAtDestruction->store(GetLiveBufferCount());
    // Deletes what CreateGpuProgram made. DestroyGpuProgram only logs, so a program stays valid,
    // and its address is not given to another one, as long as the device lives.
    for (GpuProgram* program : m_Programs)
        QUARN_DELETE(program, kMemGfxDevice);
    // Raised as the last step of this destructor, so a test that sees the new count also finds the
    // buffer count above stored. The base destructor still runs after it.
    if (destroyedCount != nullptr)
        destroyedCount->fetch_add(1);
}

// The waits come before the line is stored, so a call that is held here does not show in the log
// yet, and the device's own work for it, which follows the Log call in most methods, has not begun
// either.
void CallLogGfxDevice::Log(std::string line)
{
    // A value of 0 or more arms the wait: with 2, the calling thread yields until the writer's
    // block count reaches 3.
    if (waitForWriterBlocksAbove >= 0)
    {
        // Hold the worker until the writer has filled the ring and gone to sleep on it.
        while (GfxDeviceClient::GetWriterBlockCount() <= static_cast<uint64_t>(waitForWriterBlocksAbove))
            Thread::YieldThread();
        // Disarms the wait, so that it holds one call only; the calls after it go straight on.
        waitForWriterBlocksAbove = -1;
    }
    // The acquire load pairs with a release store by whoever clears the flag, so what that thread
    // wrote before clearing it is visible here.
    while (hold.load(std::memory_order_acquire))
        Thread::YieldThread();
    const bool onMainThread = CurrentThread::IsMainThread();
    if (onMainThread)
        ++m_MainThreadCalls;
    else
        ++m_OtherThreadCalls;
    // The two lists grow together, so entry i of m_OnMainThread tells the thread of line i.
    // Nothing here takes a lock, so two threads must not log at the same time.
    m_Log.push_back(std::move(line));
    m_OnMainThread.push_back(onMainThread);
}

int CallLogGfxDevice::BufferNumber(const GfxBuffer* buffer) const
{
    // The lock is needed because a buffer may be created on one thread while another logs a draw.
    // A null buffer, or one this device did not create, gives -1.
    Mutex::AutoLock lock(m_BufferNumbersMutex);
    const auto it = m_BufferNumbers.find(buffer);
    return it != m_BufferNumbers.end() ? it->second : -1;
}

void CallLogGfxDevice::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // The color is hashed by its bits, so 0.0 and -0.0 count as different colors.
    Log(CallLogGfxDeviceCpp::Line("Clear %u %llx %.9g %u", clearFlags, CallLogGfxDeviceCpp::Hash(color), depth,
                                  stencil));
}

DeviceBlendState* CallLogGfxDevice::CreateBlendState(const BlendStateDesc& desc)
{
    // The line carries the whole description as a hash. The object returned keeps the description
    // too, and SetBlendState hashes it again, so the two lines of one state show the same number.
    Log(CallLogGfxDeviceCpp::Line("CreateBlendState %llx", CallLogGfxDeviceCpp::Hash(desc)));
    return GfxDeviceNull::CreateBlendState(desc);
}

DeviceDepthState* CallLogGfxDevice::CreateDepthState(const DepthStateDesc& desc)
{
    Log("CreateDepthState " + CallLogGfxDeviceCpp::Describe(desc));
    return GfxDeviceNull::CreateDepthState(desc);
}

DeviceStencilState* CallLogGfxDevice::CreateStencilState(const StencilStateDesc& desc)
{
    Log("CreateStencilState " + CallLogGfxDeviceCpp::Describe(desc));
    return GfxDeviceNull::CreateStencilState(desc);
}

DeviceRasterState* CallLogGfxDevice::CreateRasterState(const RasterStateDesc& desc)
{
    Log("CreateRasterState " + CallLogGfxDeviceCpp::Describe(desc));
    return GfxDeviceNull::CreateRasterState(desc);
}

// A state names its object by the description it was made from: a client object standing in for
// the real one would show a different line (or crash on the way).
void CallLogGfxDevice::SetBlendState(const DeviceBlendState* state)
{
    // The line is made from the description inside the object, not from its address, so equal
    // states give equal lines on different devices.
    Log(CallLogGfxDeviceCpp::Line("SetBlendState %llx", CallLogGfxDeviceCpp::Hash(state->sourceState)));
}

void CallLogGfxDevice::SetRasterState(const DeviceRasterState* state)
{
    Log("SetRasterState " + CallLogGfxDeviceCpp::Describe(state->sourceState));
}

void CallLogGfxDevice::SetDepthState(const DeviceDepthState* state)
{
    Log("SetDepthState " + CallLogGfxDeviceCpp::Describe(state->sourceState));
}

void CallLogGfxDevice::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // The reference value is not part of the state object, so it is added behind the description.
    Log("SetStencilState " + CallLogGfxDeviceCpp::Describe(state->sourceState) +
        CallLogGfxDeviceCpp::Line(" %d", stencilRef));
}

void CallLogGfxDevice::SetStencilReference(int32_t stencilRef)
{
    Log(CallLogGfxDeviceCpp::Line("SetStencilReference %d", stencilRef));
}

void CallLogGfxDevice::SetSRGBWrite(bool enable)
{
    Log(CallLogGfxDeviceCpp::Line("SetSRGBWrite %d", enable));
    // Handed on so that the null device keeps the flag and its getters answer as for a device
    // without the log.
    GfxDeviceNull::SetSRGBWrite(enable);
}

void CallLogGfxDevice::SetUserBackfaceMode(bool enable)
{
    Log(CallLogGfxDeviceCpp::Line("SetUserBackfaceMode %d", enable));
}

void CallLogGfxDevice::SetForceCullMode(CullMode mode)
{
    Log(CallLogGfxDeviceCpp::Line("SetForceCullMode %d", static_cast<int>(mode)));
}

void CallLogGfxDevice::SetWireframe(bool wire)
{
    Log(CallLogGfxDeviceCpp::Line("SetWireframe %d", wire));
    GfxDeviceNull::SetWireframe(wire);
}

// Setting the current flag changes nothing on any device: only changes are logged.
void CallLogGfxDevice::SetInvertProjectionMatrix(bool enable)
{
    // The comparison must come before the base call, which sets the flag it is compared with.
    // Setting true twice therefore gives one line.
    if (enable != GetInvertProjectionMatrix())
        Log(CallLogGfxDeviceCpp::Line("SetInvertProjectionMatrix %d", enable));
    GfxDeviceNull::SetInvertProjectionMatrix(enable);
}

void CallLogGfxDevice::SetNegativeScaleFlip(bool enable)
{
    Log(CallLogGfxDeviceCpp::Line("SetNegativeScaleFlip %d", enable));
}

void CallLogGfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    Log(CallLogGfxDeviceCpp::Line("SetGlobalDepthBias %.9g %.9g", bias, slopeBias));
    GfxDeviceNull::SetGlobalDepthBias(bias, slopeBias);
}

void CallLogGfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The hash covers all 16 floats, so a change in one element shows, though not which element it
    // was.
    Log(CallLogGfxDeviceCpp::Line("SetWorldMatrix %llx", CallLogGfxDeviceCpp::Hash(matrix)));
    GfxDeviceNull::SetWorldMatrix(matrix);
}

void CallLogGfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    Log(CallLogGfxDeviceCpp::Line("SetViewMatrix %llx", CallLogGfxDeviceCpp::Hash(matrix)));
    GfxDeviceNull::SetViewMatrix(matrix);
}

void CallLogGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    Log(CallLogGfxDeviceCpp::Line("SetProjectionMatrix %llx", CallLogGfxDeviceCpp::Hash(matrix)));
    GfxDeviceNull::SetProjectionMatrix(matrix);
}

void CallLogGfxDevice::SetStereoMatrix(int32_t eye, int32_t matrixType, const Matrix4x4f& matrix)
{
    Log(CallLogGfxDeviceCpp::Line("SetStereoMatrix %d %d %llx", eye, matrixType, CallLogGfxDeviceCpp::Hash(matrix)));
}

void CallLogGfxDevice::SetStereoScissorRects(const RectInt rects[2])
{
    // An array parameter is really a pointer, so sizeof(rects) would give the size of a pointer;
    // the size of the two rectangles has to be spelled out.
    Log(CallLogGfxDeviceCpp::Line("SetStereoScissorRects %llx",
                                  static_cast<unsigned long long>(HashBytes(rects, 2 * sizeof(RectInt)))));
}

void CallLogGfxDevice::SetViewport(const RectInt& rect)
{
    Log(CallLogGfxDeviceCpp::Line("SetViewport %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    GfxDeviceNull::SetViewport(rect);
}

void CallLogGfxDevice::SetScissorRect(const RectInt& rect)
{
    Log(CallLogGfxDeviceCpp::Line("SetScissorRect %d %d %d %d", rect.x, rect.y, rect.width, rect.height));
    GfxDeviceNull::SetScissorRect(rect);
}

void CallLogGfxDevice::DisableScissor()
{
    Log("DisableScissor");
    GfxDeviceNull::DisableScissor();
}

void CallLogGfxDevice::SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* bindings)
{
    // The hash runs over the whole array of bindings, so their order counts as well as their
    // content. With a count of 0 the array is not read.
    Log(CallLogGfxDeviceCpp::Line(
        "SetTextures %d %d %llx", static_cast<int>(stage), count,
        static_cast<unsigned long long>(HashBytes(bindings, sizeof(GfxTextureBinding) * count))));
}

void CallLogGfxDevice::UpdateConstantBuffer(uint64_t bufferID, const void* data, size_t size)
{
    // The worker passes null for an empty update, which is logged as 0; data that is not null must
    // have size bytes to read.
    Log(CallLogGfxDeviceCpp::Line("UpdateConstantBuffer %llu %zu %llx", static_cast<unsigned long long>(bufferID), size,
                                  data != nullptr ? static_cast<unsigned long long>(HashBytes(data, size)) : 0ull));
}

GfxBuffer* CallLogGfxDevice::CreateBuffer(const GfxBufferDesc& desc)
{
    // No line is written for a creation. The buffer only gets the number by which the later lines
    // name it, so these lines do not depend on addresses.
    GfxBuffer* buffer = GfxDeviceNull::CreateBuffer(desc);
    Mutex::AutoLock lock(m_BufferNumbersMutex);
    // The size is taken before the insertion below adds the entry, so the first buffer gets 0 and
    // the second 1.
    const int number = static_cast<int>(m_BufferNumbers.size());
    m_BufferNumbers[buffer] = number;
    return buffer;
}

void CallLogGfxDevice::SetBufferData(GfxBuffer* buffer, const void* data, size_t size)
{
    // Logged before the base call, so the line shows the bytes as they came from the caller.
    Log(CallLogGfxDeviceCpp::Line("SetBufferData %d %zu %llx", BufferNumber(buffer), size,
                                  data != nullptr ? static_cast<unsigned long long>(HashBytes(data, size)) : 0ull));
    GfxDeviceNull::SetBufferData(buffer, data, size);
}

void CallLogGfxDevice::UpdateBuffer(GfxBuffer* buffer, const void* data)
{
    // The call has no size of its own, so the whole buffer's size is hashed. Data that is not null
    // therefore needs a valid buffer, and at least that many bytes.
    Log(CallLogGfxDeviceCpp::Line("UpdateBuffer %d %llx", BufferNumber(buffer),
                                  data != nullptr ? static_cast<unsigned long long>(HashBytes(data, buffer->GetSize()))
                                                  : 0ull));
    GfxDeviceNull::UpdateBuffer(buffer, data);
}

void CallLogGfxDevice::UpdateBufferRegions(GfxBuffer* buffer, const GfxBufferRegion* regions, int32_t regionCount,
                                           size_t rangeStart, size_t rangeEnd)
{
    std::string line = CallLogGfxDeviceCpp::Line("UpdateBufferRegions %d %d %zu %zu", BufferNumber(buffer), regionCount,
                                                 rangeStart, rangeEnd);
    // Each region adds its offset, its size and a hash of its bytes, so a table the worker rebuilt
    // from a packed block gives the same line as the caller's own table. A count of 0 leaves the
    // table unread, and it may then be null.
    for (int32_t i = 0; i < regionCount; ++i)
        line += CallLogGfxDeviceCpp::Line(" [%u %u %llx]", regions[i].offset, regions[i].size,
                                          static_cast<unsigned long long>(HashBytes(regions[i].data, regions[i].size)));
    Log(std::move(line));
}

void* CallLogGfxDevice::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Log(CallLogGfxDeviceCpp::Line("BeginBufferWrite %d %zu %zu", BufferNumber(buffer), offset, size));
    // EndBufferWrite is not told where the write began, so the offset is kept here for each
    // buffer. A second begin on the same buffer replaces it.
    m_WriteOffsets[buffer] = offset;
    return GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
}

// What the write left in the buffer, so that a copy made on the worker compares with one made by the
// caller.
void CallLogGfxDevice::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    // The cast relies on the buffer having come from the null device's CreateBuffer, whose objects
    // hold their bytes in memory.
    const dynamic_array<uint8_t>& bytes = static_cast<Buffer*>(buffer)->GetBytes();
    // Hashes only the part that was written: with offset 32 and 16 bytes written, the bytes 32 to
    // 47. The count is the one given at the end of the write, which need not be the size given at
    // its beginning.
    Log(CallLogGfxDeviceCpp::Line(
        "EndBufferWrite %d %zu %llx", BufferNumber(buffer), bytesWritten,
        static_cast<unsigned long long>(HashBytes(bytes.data() + m_WriteOffsets[buffer], bytesWritten))));
    GfxDeviceNull::EndBufferWrite(buffer, bytesWritten);
}

void CallLogGfxDevice::DrawBuffers(GfxBuffer* indexBuffer, GfxPrimitiveType topology, GfxBuffer* const* vertexBuffers,
                                   const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges,
                                   int32_t rangeCount, VertexDeclaration* declaration)
{
    // A line starts with the index buffer's number, the topology and the stream count. A draw
    // without an index buffer shows -1 there.
    std::string line = CallLogGfxDeviceCpp::Line("DrawBuffers %d %d %d", BufferNumber(indexBuffer),
                                                 static_cast<int>(topology), streamCount);
    // Each stream adds number:stride, as in 1:24, with a stride of 0 when the caller passed no
    // strides. A null array of strides and one full of zeros thus look the same.
    for (int32_t i = 0; i < streamCount; ++i)
        line +=
            CallLogGfxDeviceCpp::Line(" %d:%u", BufferNumber(vertexBuffers[i]), strides != nullptr ? strides[i] : 0u);
    // The ranges go in as a count and one hash. The declaration is printed by its address, so two
    // runs match here only if they use the same declaration object.
    line += CallLogGfxDeviceCpp::Line(
        " %d %llx %p", rangeCount,
        static_cast<unsigned long long>(HashBytes(ranges, sizeof(DrawBuffersRange) * rangeCount)),
        static_cast<void*>(declaration));
    Log(std::move(line));
    GfxDeviceNull::DrawBuffers(indexBuffer, topology, vertexBuffers, strides, streamCount, ranges, rangeCount,
                               declaration);
}

void CallLogGfxDevice::IncrementDrawCounter()
{
    Log("IncrementDrawCounter");
    GfxDeviceNull::IncrementDrawCounter();
}

void CallLogGfxDevice::DrawProceduralNullGeometry(GfxPrimitiveType topology, int32_t vertexCount,
                                                  uint32_t instanceCount)
{
    Log(CallLogGfxDeviceCpp::Line("DrawProceduralNullGeometry %d %d %u", static_cast<int>(topology), vertexCount,
                                  instanceCount));
}

void CallLogGfxDevice::UploadTexture2D(TextureID texture, int32_t dim, const void* data, uint32_t dataSize,
                                       int32_t width, int32_t height, int32_t format, int32_t mipCount,
                                       uint64_t uploadFlags, int32_t colorSpace)
{
    // The data is hashed over dataSize bytes, whatever the width, height and format say, so the
    // caller must provide that many.
    Log(CallLogGfxDeviceCpp::Line("UploadTexture2D %u %d %u %llx %d %d %d %d %llu %d", texture.m_ID, dim, dataSize,
                                  static_cast<unsigned long long>(HashBytes(data, dataSize)), width, height, format,
                                  mipCount, static_cast<unsigned long long>(uploadFlags), colorSpace));
    GfxDeviceNull::UploadTexture2D(texture, dim, data, dataSize, width, height, format, mipCount, uploadFlags,
                                   colorSpace);
}

void CallLogGfxDevice::UploadTextureCube(TextureID texture, const void* data, uint32_t dataSize, uint32_t faceDataSize,
                                         int32_t size, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    Log(CallLogGfxDeviceCpp::Line("UploadTextureCube %u %u %llx %u %d %d %d %u", texture.m_ID, dataSize,
                                  static_cast<unsigned long long>(HashBytes(data, dataSize)), faceDataSize, size,
                                  format, mipCount, uploadFlags));
}

void CallLogGfxDevice::UploadTexture3D(TextureID texture, const void* data, uint32_t dataSize, int32_t width,
                                       int32_t height, int32_t depth, int32_t format, uint64_t mipCountAndFlags)
{
    // The mip count and the flags arrive in one 64-bit value and are logged as that single number,
    // not split.
    Log(CallLogGfxDeviceCpp::Line("UploadTexture3D %u %u %llx %d %d %d %d %llu", texture.m_ID, dataSize,
                                  static_cast<unsigned long long>(HashBytes(data, dataSize)), width, height, depth,
                                  format, static_cast<unsigned long long>(mipCountAndFlags)));
}

void CallLogGfxDevice::DeleteTexture(TextureID texture)
{
    Log(CallLogGfxDeviceCpp::Line("DeleteTexture %u", texture.m_ID));
    GfxDeviceNull::DeleteTexture(texture);
}

void CallLogGfxDevice::CopyTexture(TextureID source, TextureID destination)
{
    Log(CallLogGfxDeviceCpp::Line("CopyTexture %u %u", source.m_ID, destination.m_ID));
}

namespace CallLogGfxDeviceCpp
{
std::string Describe(const RenderSurfaceBase* surface)
{
    // A missing surface, such as an unused depth target, shows as a dash, so the callers need no
    // null check of their own.
    if (surface == nullptr)
        return "-";
    // Describes a surface by its content and not by its address. A color surface might read
    // c256x128/0/1/4/2/17: size, depth, samples, flags in hexadecimal, dimension and texture id,
    // with /back added for a back buffer.
    return Line("%s%ux%u/%u/%u/%x/%d/%d%s", surface->colorSurface != 0 ? "c" : "d", surface->width, surface->height,
                surface->depth, surface->samples, surface->flags, surface->dim, surface->textureID.m_ID,
                surface->backBuffer != 0 ? "/back" : "");
}
} // namespace CallLogGfxDeviceCpp

RenderSurfaceBase* CallLogGfxDevice::AllocRenderSurface(bool color)
{
    Log(CallLogGfxDeviceCpp::Line("AllocRenderSurface %d", color));
    return GfxDeviceNull::AllocRenderSurface(color);
}

void CallLogGfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    // The line must be made first, because it reads the surface that the base call then gives
    // back.
    Log("DeallocRenderSurface " + CallLogGfxDeviceCpp::Describe(surface));
    GfxDeviceNull::DeallocRenderSurface(surface);
}

bool CallLogGfxDevice::CreateRenderColorSurface(RenderSurfaceBase* surface, uint32_t flags)
{
    // Logged before the base call, so the line shows the surface as the caller filled it in,
    // without anything the creation adds.
    Log(CallLogGfxDeviceCpp::Line("CreateRenderColorSurface %u ", flags) + CallLogGfxDeviceCpp::Describe(surface));
    return GfxDeviceNull::CreateRenderColorSurface(surface, flags);
}

bool CallLogGfxDevice::CreateRenderDepthSurface(RenderSurfaceBase* surface, int32_t depthFormat)
{
    Log(CallLogGfxDeviceCpp::Line("CreateRenderDepthSurface %d ", depthFormat) +
        CallLogGfxDeviceCpp::Describe(surface));
    return GfxDeviceNull::CreateRenderDepthSurface(surface, depthFormat);
}

void CallLogGfxDevice::DestroyRenderSurface(RenderSurfaceBase* surface)
{
    Log("DestroyRenderSurface " + CallLogGfxDeviceCpp::Describe(surface));
}

void CallLogGfxDevice::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    std::string line = CallLogGfxDeviceCpp::Line("SetRenderTargets %u", setup.colorCount);
    // Only the first colorCount entries are read. Each surface is followed by its load and store
    // action as two numbers without a space: :12 is load action 1 and store action 2.
    for (uint32_t i = 0; i < setup.colorCount; ++i)
        line += " " + CallLogGfxDeviceCpp::Describe(setup.color[i]) +
                CallLogGfxDeviceCpp::Line(":%u%u", setup.colorLoadAction[i], setup.colorStoreAction[i]);
    line += " " + CallLogGfxDeviceCpp::Describe(setup.depth) +
            CallLogGfxDeviceCpp::Line(" %d %d %d %x", setup.mipLevel, setup.cubemapFace, setup.depthSlice, setup.flags);
    Log(line);
}

void CallLogGfxDevice::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    // The handles are logged through the objects they hold, and a handle without an object shows
    // as a dash.
    Log("ResolveColorSurface " + CallLogGfxDeviceCpp::Describe(source.object) + " " +
        CallLogGfxDeviceCpp::Describe(destination.object));
}

void CallLogGfxDevice::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle secondary, int32_t x,
                                             int32_t y, int32_t width, int32_t height)
{
    Log("GrabIntoRenderTexture " + CallLogGfxDeviceCpp::Describe(color.object) + " " +
        CallLogGfxDeviceCpp::Describe(secondary.object) +
        CallLogGfxDeviceCpp::Line(" %d %d %d %d", x, y, width, height));
}

void CallLogGfxDevice::GenerateMips(RenderSurfaceBase* surface)
{
    Log("GenerateMips " + CallLogGfxDeviceCpp::Describe(surface));
}

void CallLogGfxDevice::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    // The check is needed because adding a null pointer to a std::string is undefined.
    Log("SetRenderSurfaceName " + CallLogGfxDeviceCpp::Describe(surface) + " " + (name != nullptr ? name : "(null)"));
}

void CallLogGfxDevice::UploadTextureSubData2D(TextureID texture, const void* data, uint32_t dataSize, int32_t mipLevel,
                                              int32_t x, int32_t y, int32_t width, int32_t height, uint64_t format,
                                              int32_t colorSpace)
{
    Log(CallLogGfxDeviceCpp::Line("UploadTextureSubData2D %u %u %llx %d %d %d %d %d %llu %d", texture.m_ID, dataSize,
                                  static_cast<unsigned long long>(HashBytes(data, dataSize)), mipLevel, x, y, width,
                                  height, static_cast<unsigned long long>(format), colorSpace));
}

void CallLogGfxDevice::UploadTexture2DArray(TextureID texture, const void* data, size_t sliceSize, int32_t width,
                                            int32_t height, int32_t sliceCount, int32_t format, int32_t mipCount,
                                            uint32_t uploadFlags)
{
    // The slice size is given for one slice, so the data is that times the count: 6 slices of 1024
    // bytes hash 6144. Null data is allowed here and gives 0.
    const size_t size = sliceSize * static_cast<size_t>(sliceCount);
    Log(CallLogGfxDeviceCpp::Line("UploadTexture2DArray %u %zu %llx %d %d %d %d %d %u", texture.m_ID, sliceSize,
                                  static_cast<unsigned long long>(data != nullptr ? HashBytes(data, size) : 0), width,
                                  height, sliceCount, format, mipCount, uploadFlags));
}

void CallLogGfxDevice::UploadTextureCubeArray(TextureID texture, const void* data, size_t faceSize, int32_t size,
                                              int32_t cubeCount, int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    // A cube has six faces: 2 cubes with faces of 256 bytes make 256 * 2 * 6 = 3072 bytes.
    const size_t bytes = faceSize * static_cast<size_t>(cubeCount) * 6;
    Log(CallLogGfxDeviceCpp::Line("UploadTextureCubeArray %u %zu %llx %d %d %d %d %u", texture.m_ID, faceSize,
                                  static_cast<unsigned long long>(data != nullptr ? HashBytes(data, bytes) : 0), size,
                                  cubeCount, format, mipCount, uploadFlags));
}

void CallLogGfxDevice::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip,
                                          TextureID destination, int32_t destinationElement, int32_t destinationMip)
{
    Log(CallLogGfxDeviceCpp::Line("CopyTextureElement %u %d %d %u %d %d", source.m_ID, sourceElement, sourceMip,
                                  destination.m_ID, destinationElement, destinationMip));
}

void CallLogGfxDevice::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                                         int32_t sourceY, int32_t width, int32_t height, TextureID destination,
                                         int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                                         int32_t destinationY)
{
    Log(CallLogGfxDeviceCpp::Line("CopyTextureRegion %u %d %d %d %d %d %d %u %d %d %d %d", source.m_ID, sourceElement,
                                  sourceMip, sourceX, sourceY, width, height, destination.m_ID, destinationElement,
                                  destinationMip, destinationX, destinationY));
}

void CallLogGfxDevice::CreateSparseTexture(TextureID texture, int32_t width, int32_t height, int32_t format,
                                           int32_t mipCount, int32_t& tileWidth, int32_t& tileHeight)
{
    Log(CallLogGfxDeviceCpp::Line("CreateSparseTexture %u %d %d %d %d", texture.m_ID, width, height, format, mipCount));
    // A test sets both tile sizes to make the device answer with a tile size. If either is 0, the
    // two outputs keep what the caller put in them.
    if (sparseTileWidth == 0 || sparseTileHeight == 0)
        return;
    tileWidth = sparseTileWidth;
    tileHeight = sparseTileHeight;
}

void CallLogGfxDevice::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip,
                                               const void* data, int32_t dataSize, int32_t rowPitch)
{
    // The word data or null tells whether the tile came with bytes, since the size is printed in
    // both cases. Null data is not read, whatever the size says.
    Log(CallLogGfxDeviceCpp::Line("UploadSparseTextureTile %u %d %d %d %s %d %llx %d", texture.m_ID, tileX, tileY, mip,
                                  data != nullptr ? "data" : "null", dataSize,
                                  static_cast<unsigned long long>(data != nullptr ? HashBytes(data, dataSize) : 0),
                                  rowPitch));
}

bool CallLogGfxDevice::ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                                  int32_t destinationX, int32_t destinationY)
{
    Log(CallLogGfxDeviceCpp::Line("ReadPixels %d %d %d %d %d %d", x, y, width, height, destinationX, destinationY));
    // The answer and the image's content come from the null device; the line holds the rectangle
    // and the destination only.
    return GfxDeviceNull::ReadPixels(image, x, y, width, height, destinationX, destinationY);
}

void CallLogGfxDevice::SetTextureName(TextureID texture, const char* name)
{
    Log(CallLogGfxDeviceCpp::Line("SetTextureName %u %s", texture.m_ID, name));
}

void CallLogGfxDevice::SetBufferName(GfxBuffer* buffer, const char* name)
{
    Log(CallLogGfxDeviceCpp::Line("SetBufferName %d %s", BufferNumber(buffer), name));
}

void CallLogGfxDevice::BeginFrame()
{
    Log("BeginFrame");
    GfxDeviceNull::BeginFrame();
}

void CallLogGfxDevice::EndFrame()
{
    Log("EndFrame");
    GfxDeviceNull::EndFrame();
}

void CallLogGfxDevice::PresentFrame()
{
    Log("PresentFrame");
    GfxDeviceNull::PresentFrame();
    // The back buffer is exchanged after the present is done, so the caller finds the new size
    // when PresentFrame returns.
    RebuildBackBufferIfAsked();
}

void CallLogGfxDevice::PresentFrameWithParam(int32_t value)
{
    Log(CallLogGfxDeviceCpp::Line("PresentFrameWithParam %d", value));
    // This kind of present also carries out a requested exchange, although it does not call the
    // null device's present.
    RebuildBackBufferIfAsked();
}

void CallLogGfxDevice::RebuildBackBufferAtNextPresent(uint16_t width, uint16_t height)
{
    // Only stores the request, and a later one before the next present replaces it. The width
    // doubles as the mark that there is a request, so it must not be 0.
    m_RebuildWidth = width;
    m_RebuildHeight = height;
}

void CallLogGfxDevice::RebuildBackBufferIfAsked()
{
    if (m_RebuildWidth == 0)
        return;
    // The two surfaces are members, because the null device is given handles that point to them
    // and they must live on after this call. A second exchange writes to the same two objects, so
    // the surfaces change size but not address.
    m_RebuiltColor.colorSurface = 1;
    m_RebuiltColor.samples = m_RebuiltDepth.samples = 1;
    m_RebuiltColor.width = m_RebuiltColor.scaledWidth = m_RebuiltDepth.width = m_RebuiltDepth.scaledWidth = m_RebuildWidth;
    m_RebuiltColor.height = m_RebuiltColor.scaledHeight = m_RebuiltDepth.height = m_RebuiltDepth.scaledHeight =
        m_RebuildHeight;
    // Cleared so that the request counts for one present only.
    m_RebuildWidth = m_RebuildHeight = 0;
    // The qualified name calls the null device's method directly, past any override, so the
    // exchange itself cannot add a line to the log.
    GfxDeviceNull::SetBackBufferSurfaces(RenderSurfaceHandle(&m_RebuiltColor), RenderSurfaceHandle(&m_RebuiltDepth));
}

void CallLogGfxDevice::ImmediateVertex(float x, float y, float z)
{
    Log(CallLogGfxDeviceCpp::Line("ImmediateVertex %.9g %.9g %.9g", x, y, z));
    GfxDeviceNull::ImmediateVertex(x, y, z);
}

void CallLogGfxDevice::ImmediateNormal(float x, float y, float z)
{
    Log(CallLogGfxDeviceCpp::Line("ImmediateNormal %.9g %.9g %.9g", x, y, z));
    GfxDeviceNull::ImmediateNormal(x, y, z);
}

void CallLogGfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    Log(CallLogGfxDeviceCpp::Line("ImmediateColor %.9g %.9g %.9g %.9g", r, g, b, a));
    GfxDeviceNull::ImmediateColor(r, g, b, a);
}

void CallLogGfxDevice::ImmediateTexCoord(float x, float y, float z)
{
    Log(CallLogGfxDeviceCpp::Line("ImmediateTexCoord %.9g %.9g %.9g", x, y, z));
    GfxDeviceNull::ImmediateTexCoord(x, y, z);
}

void CallLogGfxDevice::ImmediateTexCoordIndexed(int32_t unit, float x, float y, float z)
{
    Log(CallLogGfxDeviceCpp::Line("ImmediateTexCoordIndexed %d %.9g %.9g %.9g", unit, x, y, z));
    GfxDeviceNull::ImmediateTexCoordIndexed(unit, x, y, z);
}

void CallLogGfxDevice::ImmediateBegin(GfxPrimitiveType type, uint32_t channelMask)
{
    Log(CallLogGfxDeviceCpp::Line("ImmediateBegin %d %u", static_cast<int>(type), channelMask));
    GfxDeviceNull::ImmediateBegin(type, channelMask);
}

void CallLogGfxDevice::ImmediateEnd()
{
    // The line for the end comes before the base call, so anything the null device does on this
    // device to finish the geometry is logged behind it.
    Log("ImmediateEnd");
    GfxDeviceNull::ImmediateEnd();
}

void CallLogGfxDevice::BeginStats()
{
    Log("BeginStats");
    GfxDeviceNull::BeginStats();
}

void CallLogGfxDevice::SaveStats()
{
    Log("SaveStats");
    GfxDeviceNull::SaveStats();
}

void CallLogGfxDevice::RestoreStats()
{
    Log("RestoreStats");
    GfxDeviceNull::RestoreStats();
}

void CallLogGfxDevice::SetComputeBufferData(ComputeBufferID* buffer, const void* data, size_t size, size_t offset)
{
    // The compute buffer is named by its address, as it has no number in m_BufferNumbers. The
    // offset stands behind the hash.
    Log(CallLogGfxDeviceCpp::Line("SetComputeBufferData %p %zu %llx %zu", static_cast<void*>(buffer), size,
                                  static_cast<unsigned long long>(HashBytes(data, size)), offset));
}

void CallLogGfxDevice::IssuePluginEvent(GfxPluginEventFunc callback, int32_t eventID)
{
    // The callback is not called: only its address and the event id are logged, so a test can pass
    // a function that must not run.
    Log(CallLogGfxDeviceCpp::Line("IssuePluginEvent %p %d", reinterpret_cast<void*>(callback), eventID));
}

void CallLogGfxDevice::InsertGPUFence(GPUFence* fence, int32_t a, uint32_t b)
{
    Log(CallLogGfxDeviceCpp::Line("InsertGPUFence %p %d %u", static_cast<void*>(fence), a, b));
    GfxDeviceNull::InsertGPUFence(fence, a, b);
}

void CallLogGfxDevice::WaitOnGPUFence(GPUFence* fence, uint32_t stage)
{
    Log(CallLogGfxDeviceCpp::Line("WaitOnGPUFence %p %u", static_cast<void*>(fence), stage));
    GfxDeviceNull::WaitOnGPUFence(fence, stage);
}

void CallLogGfxDevice::ProcessAsyncUploads(int32_t timeSliceMilliseconds, const AsyncUploadSettings& settings)
{
    Log(CallLogGfxDeviceCpp::Line("ProcessAsyncUploads %d %d %d", timeSliceMilliseconds, settings.bufferSizeMegabytes,
                                  settings.persistentBuffer ? 1 : 0));
    GfxDeviceNull::ProcessAsyncUploads(timeSliceMilliseconds, settings);
}

void CallLogGfxDevice::WaitForAsyncUpload(uint64_t requestFirst, uint64_t requestSecond,
                                          const AsyncUploadSettings& settings)
{
    Log(CallLogGfxDeviceCpp::Line("WaitForAsyncUpload %llu %llu %d %d", static_cast<unsigned long long>(requestFirst),
                                  static_cast<unsigned long long>(requestSecond), settings.bufferSizeMegabytes,
                                  settings.persistentBuffer ? 1 : 0));
    GfxDeviceNull::WaitForAsyncUpload(requestFirst, requestSecond, settings);
}

void CallLogGfxDevice::InvalidateState()
{
    Log("InvalidateState");
    GfxDeviceNull::InvalidateState();
}

void CallLogGfxDevice::SetMaxBufferedFrames(int32_t count)
{
    Log(CallLogGfxDeviceCpp::Line("SetMaxBufferedFrames %d", count));
    GfxDeviceNull::SetMaxBufferedFrames(count);
}

void CallLogGfxDevice::BlendBarrier()
{
    Log("BlendBarrier");
}

void CallLogGfxDevice::UpdateViewProjectionMatrix()
{
    Log("UpdateViewProjectionMatrix");
    GfxDeviceNull::UpdateViewProjectionMatrix();
}

void CallLogGfxDevice::SetStereoViewport(int32_t eye, const RectInt& rect, uint32_t flags)
{
    Log(CallLogGfxDeviceCpp::Line("SetStereoViewport %d %d %d %d %d %u", eye, rect.x, rect.y, rect.width, rect.height,
                                  flags));
    GfxDeviceNull::SetStereoViewport(eye, rect, flags);
}

void CallLogGfxDevice::SetStereoConstantBuffers(uint32_t leftBuffer, uint32_t rightBuffer, uint32_t combinedBuffer,
                                                size_t size)
{
    Log(CallLogGfxDeviceCpp::Line("SetStereoConstantBuffers %u %u %u %zu", leftBuffer, rightBuffer, combinedBuffer,
                                  size));
}

void CallLogGfxDevice::SetSinglePassStereo(int32_t mode)
{
    // As with SetInvertProjectionMatrix, only a change gives a line, and the comparison must come
    // before the base call changes the mode.
    if (mode != GetSinglePassStereo())
        Log(CallLogGfxDeviceCpp::Line("SetSinglePassStereo %d", mode));
    GfxDeviceNull::SetSinglePassStereo(mode);
}

void CallLogGfxDevice::PushStereoState()
{
    Log("PushStereoState");
    GfxDeviceNull::PushStereoState();
}

void CallLogGfxDevice::PopStereoState()
{
    Log("PopStereoState");
    GfxDeviceNull::PopStereoState();
}

void CallLogGfxDevice::SetShaderBuffers(ShaderStage stage, int32_t count, const GfxShaderBufferBinding* bindings)
{
    Log(CallLogGfxDeviceCpp::Line(
        "SetShaderBuffers %d %d %llx", static_cast<int>(stage), count,
        static_cast<unsigned long long>(HashBytes(bindings, sizeof(GfxShaderBufferBinding) * count))));
}

void CallLogGfxDevice::SetTextureParams(TextureID texture, const GfxTextureParams& params)
{
    Log(CallLogGfxDeviceCpp::Line("SetTextureParams %u ", texture.m_ID) + CallLogGfxDeviceCpp::Describe(params));
}

void CallLogGfxDevice::RegisterNativeTexture(TextureID texture, void* nativeTexture)
{
    Log(CallLogGfxDeviceCpp::Line("RegisterNativeTexture %u %p", texture.m_ID, nativeTexture));
}

void CallLogGfxDevice::ApplyPropertySheet(const ShaderPropertySheet& sheet)
{
    // The sheet is logged by its content, so a copy made for the worker gives the same line as the
    // caller's own sheet.
    Log(CallLogGfxDeviceCpp::Line("ApplyPropertySheet %llx", CallLogGfxDeviceCpp::HashSheet(sheet)));
}

void CallLogGfxDevice::ApplyPropertySheetShared(const ShaderPropertySheet& sheet)
{
    Log(CallLogGfxDeviceCpp::Line("ApplyPropertySheetShared %llx", CallLogGfxDeviceCpp::HashSheet(sheet)));
}

// Writes one line for all stages together, with a bracketed part for each stage that has a
// program. It also keeps the first such stage's value bytes in preparedValues, where a test can
// look at them in full.
void CallLogGfxDevice::SetShadersWorker(GpuProgram* const programs[kShaderStageCount],
                                        const GpuProgramParameters* const parameters[kShaderStageCount],
                                        const uint8_t* const parameterValues[kShaderStageCount])
{
    std::string line = "SetShadersWorker";
    bool kept = false;
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
    {
        if (programs[stage] == nullptr)
            continue;
        // Without parameters or without values there is nothing to measure, and the length is 0.
        // Otherwise it is the length really written, since the bytes behind it in a longer buffer
        // are not set and would make the hash vary.
        const size_t length = parameters[stage] != nullptr && parameterValues[stage] != nullptr
                                  ? CallLogGfxDeviceCpp::PreparedLength(*parameters[stage], parameterValues[stage])
                                  : 0;
        // Programs by their type, parameters by their size: runs of one program make their own.
        line += CallLogGfxDeviceCpp::Line(
            " [%d %d %d %zu %llx]", stage, programs[stage]->m_ProgramType,
            parameters[stage] != nullptr ? parameters[stage]->GetValuesSize() : -1, length,
            length != 0 ? static_cast<unsigned long long>(HashBytes(parameterValues[stage], length)) : 0ull);
        // One entry for each call that has a program, taken from the lowest stage that has one, so
        // entry i belongs to the i-th such call. If that stage has no values, the entry is there
        // but empty.
        if (!kept)
        {
            preparedValues.emplace_back(parameterValues[stage], parameterValues[stage] + length);
            kept = true;
        }
    }
    Log(std::move(line));
}

GpuProgram* CallLogGfxDevice::CreateGpuProgram(int32_t programType, const dynamic_array<uint8_t>& source,
                                               CreateGpuProgramOutput&)
{
    // The source is logged by its size only, and the output parameter, which has no name here, is
    // left as the caller made it.
    Log(CallLogGfxDeviceCpp::Line("CreateGpuProgram %d %zu", programType, source.size()));
    GpuProgram* program = QUARN_NEW(GpuProgram, kMemGfxDevice);
    // Set because SetShadersWorker prints the type as the program's mark in its line.
    program->m_ProgramType = programType;
    // The list owns the program from here on, and the destructor deletes it.
    m_Programs.push_back(program);
    return program;
}

void CallLogGfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    Log(CallLogGfxDeviceCpp::Line("DestroyGpuProgram %p", static_cast<void*>(program)));
}

void CallLogGfxDevice::DestroyGpuProgramParams(GpuProgramParameters* parameters)
{
    Log(CallLogGfxDeviceCpp::Line("DestroyGpuProgramParams %p", static_cast<void*>(parameters)));
}

void CallLogGfxDevice::SetConstantBuffers(const uint64_t* bufferIDs, const uint64_t* bindings, int32_t count,
                                          ShaderStage stage)
{
    // Both arrays hold 64-bit words, hence 8 bytes an entry: 3 buffers hash 24 bytes of ids and 24
    // of bindings.
    Log(CallLogGfxDeviceCpp::Line("SetConstantBuffers %d %llx %llx %d", count,
                                  static_cast<unsigned long long>(HashBytes(bufferIDs, 8 * count)),
                                  static_cast<unsigned long long>(HashBytes(bindings, 8 * count)),
                                  static_cast<int>(stage)));
}

void CallLogGfxDevice::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxPrimitiveType topology,
                                           GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                           int32_t streamCount, GfxBuffer* argumentsBuffer, uint32_t argumentsOffset,
                                           VertexDeclaration* declaration)
{
    std::string line = CallLogGfxDeviceCpp::Line("DrawBuffersIndirect %d %d %d", BufferNumber(indexBuffer),
                                                 static_cast<int>(topology), streamCount);
    for (int32_t i = 0; i < streamCount; ++i)
        line +=
            CallLogGfxDeviceCpp::Line(" %d:%u", BufferNumber(vertexBuffers[i]), strides != nullptr ? strides[i] : 0u);
    // The arguments buffer is shown by number like the others. The draw counts lie inside that
    // buffer and so are not on the line.
    line += CallLogGfxDeviceCpp::Line(" %d %u %p", BufferNumber(argumentsBuffer), argumentsOffset,
                                      static_cast<void*>(declaration));
    Log(std::move(line));
}

void CallLogGfxDevice::DrawBuffersBatched(const GfxDrawBuffersBatchDesc& batch)
{
    Log(CallLogGfxDeviceCpp::Line("DrawBuffersBatched %llx",
                                  static_cast<unsigned long long>(HashBytes(&batch, sizeof(batch)))));
}

DynamicVBOChunk CallLogGfxDevice::BeginDynamicGeometry(uint32_t kind, size_t count, uint32_t elementSize)
{
    Log(CallLogGfxDeviceCpp::Line("BeginDynamicGeometry %u %zu %u", kind, count, elementSize));
    // Handed on because the caller needs the chunk the null device returns.
    return GfxDeviceNull::BeginDynamicGeometry(kind, count, elementSize);
}

void CallLogGfxDevice::DrawDynamicGeometry(const DynamicVBOChunk& vertices, uint32_t vertexStride,
                                           const DynamicVBOChunk& indices, uint32_t indexSize, GeometryJobFence& fence,
                                           const DrawBuffersRange* draws, size_t drawCount,
                                           VertexDeclaration* declaration)
{
    Log("DrawDynamicGeometry " + CallLogGfxDeviceCpp::Describe(vertices, *this) +
        CallLogGfxDeviceCpp::Line(" %u ", vertexStride) + CallLogGfxDeviceCpp::Describe(indices, *this) +
        CallLogGfxDeviceCpp::Line(
            " %u %u %zu %llx %p", indexSize, fence, drawCount,
            static_cast<unsigned long long>(HashBytes(draws, sizeof(DrawBuffersRange) * drawCount)),
            static_cast<void*>(declaration)));
    // The fence is used up by the draw. It is reset through the reference only after its value
    // went into the line, so a later wait on the same variable does nothing.
    fence = kNoGeometryJob;
}

void CallLogGfxDevice::ScheduleGeometryJobs(GeometryJobFunc function, const GeometryJobInstruction* instructions,
                                            uint32_t count)
{
    std::string line =
        CallLogGfxDeviceCpp::Line("ScheduleGeometryJobs %p %u", reinterpret_cast<void*>(function), count);
    // Each instruction is written out with its buffers as numbers. The job function is not run, so
    // the buffers keep their content.
    for (uint32_t i = 0; i < count; ++i)
        line += CallLogGfxDeviceCpp::Line(" [%u %p %d %u %u %d %u %u]", instructions[i].fence,
                                          static_cast<void*>(instructions[i].data),
                                          BufferNumber(instructions[i].vertexBuffer), instructions[i].vertexOffset,
                                          instructions[i].vertexBytes, BufferNumber(instructions[i].indexBuffer),
                                          instructions[i].indexOffset, instructions[i].indexBytes);
    Log(std::move(line));
}

int32_t CallLogGfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFence fence, DynamicVBOGeometryJobFunc function,
                                                         DynamicVBOGeometryJobCompletion completion,
                                                         DynamicVBOGeometryJobDescriptor* descriptors, uint32_t count,
                                                         const DynamicVBOChunk* vertexChunk,
                                                         const DynamicVBOChunk* indexChunk)
{
    // Neither the job function nor the completion is called. The descriptors show only as 1 or 0,
    // for given or null, and a missing chunk shows as a dash.
    Log(CallLogGfxDeviceCpp::Line("ScheduleDynamicVBOGeometryJobs %u %p %p %d %u ", fence,
                                  reinterpret_cast<void*>(function), reinterpret_cast<void*>(completion),
                                  descriptors != nullptr, count) +
        (vertexChunk != nullptr ? CallLogGfxDeviceCpp::Describe(*vertexChunk, *this) : std::string("-")) + " " +
        (indexChunk != nullptr ? CallLogGfxDeviceCpp::Describe(*indexChunk, *this) : std::string("-")));
    return 0;
}

void CallLogGfxDevice::WaitGeometryJob(GeometryJobFence& fence)
{
    // A fence without a job gives no line. As the fence is reset below, waiting twice on the same
    // variable is logged once.
    if (fence == kNoGeometryJob)
        return;
    Log(CallLogGfxDeviceCpp::Line("WaitGeometryJob %u", fence));
    fence = kNoGeometryJob;
}

void CallLogGfxDevice::ExecuteGeometryJobs(uint32_t count)
{
    Log(CallLogGfxDeviceCpp::Line("ExecuteGeometryJobs %u", count));
}

void CallLogGfxDevice::BeginDynamicBatch(uint32_t shaderChannels, uint32_t channelMask, uint32_t vertexStride,
                                         VertexDeclaration* declaration, size_t vertexCount, size_t indexCount,
                                         GfxPrimitiveType topology)
{
    Log(CallLogGfxDeviceCpp::Line("BeginDynamicBatch %u %u %u %p %zu %zu %d", shaderChannels, channelMask, vertexStride,
                                  static_cast<void*>(declaration), vertexCount, indexCount,
                                  static_cast<int>(topology)));
}

void CallLogGfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertices, uint32_t firstVertex,
                                        uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                        uint64_t sourceLayout, uint64_t transformFlags)
{
    // The vertices and indices are logged by address and not read, so both runs must pass the same
    // mesh memory for their lines to match.
    Log(CallLogGfxDeviceCpp::Line("DynamicBatchMesh %llx %p %u %u %p %u %llx %llx", CallLogGfxDeviceCpp::Hash(matrix),
                                  vertices, firstVertex, vertexCount, static_cast<const void*>(indices), indexCount,
                                  static_cast<unsigned long long>(sourceLayout),
                                  static_cast<unsigned long long>(transformFlags)));
}

void CallLogGfxDevice::EndDynamicBatch(uint32_t transformType)
{
    Log(CallLogGfxDeviceCpp::Line("EndDynamicBatch %u", transformType));
}

void CallLogGfxDevice::ReleaseSharedMeshData(SharedMeshData* data)
{
    Log(CallLogGfxDeviceCpp::Line("ReleaseSharedMeshData %p", static_cast<void*>(data)));
}

void CallLogGfxDevice::ReleaseSharedData(SharedGfxData* data)
{
    Log(CallLogGfxDeviceCpp::Line("ReleaseSharedData %p", static_cast<void*>(data)));
}

void CallLogGfxDevice::ReleaseSharedPropertySheet(ShaderPropertySheet* sheet)
{
    Log(CallLogGfxDeviceCpp::Line("ReleaseSharedPropertySheet %p", static_cast<void*>(sheet)));
}

void CallLogGfxDevice::InitGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    Log(CallLogGfxDeviceCpp::Line("InitGPUSkinPoseBuffer %p", static_cast<void*>(buffer)));
}

void CallLogGfxDevice::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    Log(CallLogGfxDeviceCpp::Line("DeleteGPUSkinPoseBuffer %p", static_cast<void*>(buffer)));
}

void CallLogGfxDevice::UpdateGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const void* poses)
{
    Log(CallLogGfxDeviceCpp::Line("UpdateGPUSkinPoseBuffer %p %p", static_cast<void*>(buffer), poses));
}

void CallLogGfxDevice::SkinMeshesOnGPU(const SkinMeshInfo* const* jobs, uint32_t count, GPUSkinPoseBuffer* poses)
{
    // The hash covers the array of pointers and not the records they point to: it shows which jobs
    // came and in what order, but not a change inside one of them.
    Log(CallLogGfxDeviceCpp::Line("SkinMeshesOnGPU %u %llx %p", count,
                                  static_cast<unsigned long long>(HashBytes(jobs, sizeof(void*) * count)),
                                  static_cast<void*>(poses)));
}

void CallLogGfxDevice::UpdateComputeSkinPoseBuffer(ComputeBufferID* buffer, const void* poses)
{
    Log(CallLogGfxDeviceCpp::Line("UpdateComputeSkinPoseBuffer %p %p", static_cast<void*>(buffer), poses));
}

// Makes the device for a caller that creates devices through a function pointer; the parameter is
// not used. The caller gets the ownership of the result.
GfxDevice* CreateCallLogGfxDevice(int32_t)
{
    CallLogGfxDevice* device = QUARN_NEW(CallLogGfxDevice, kMemGfxDevice);
    // Start runs on the finished object, so the virtual calls it makes reach the overrides above;
    // from a base class's constructor they would not.
    device->Start();
    return device;
}
