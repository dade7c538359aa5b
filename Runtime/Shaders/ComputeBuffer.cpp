/*
 * Creates, tracks and fills GPU buffers for compute kernels. CreateGpuBuffer takes an ID from a
 * process-wide counter, makes the device buffer and enters it in a map from ID to device buffer;
 * the destructor takes it out again. Uploads, counter writes and counter copies pass the buffer's
 * handle to the device and do nothing without a device buffer. CheckComputeBufferSetData is a
 * separate range check for a caller to run before SetData, which checks no ranges itself.
 */
#include "Runtime/Shaders/ComputeBuffer.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <atomic>

namespace ComputeBufferCpp
{
// Device buffer target bits.
constexpr uint32_t kTargetStructured = 0x10;
constexpr uint32_t kTargetRaw = 0x20;
constexpr uint32_t kTargetAppend = 0x40;
constexpr uint32_t kTargetCounter = 0x80;
constexpr uint32_t kTargetIndirect = 0x100;
constexpr uint32_t kTargetConstant = 0x200;
// A buffer that is none of raw, indirect and constant is structured.
constexpr uint32_t kTargetNotStructuredMask = kTargetRaw | kTargetIndirect | kTargetConstant;

// Incremented before use, so the first ID is 1 and 0 stays free to mean that no ID was taken.
std::atomic<uint32_t> s_LastBufferID{0};

using DeviceBufferMap = core::hash_map<uint32_t, GfxBuffer*>;
// Never destroyed, so buffers released during static destruction still find it.
DeviceBufferMap& DeviceBuffers()
{
    static DeviceBufferMap& map = *QUARN_NEW_ARGS(DeviceBufferMap, kMemGfxDevice, kMemGfxDevice);
    return map;
}
} // namespace ComputeBufferCpp

GfxBuffer* FindComputeDeviceBuffer(uint32_t id)
{
    GfxBuffer* const* buffer = ComputeBufferCpp::DeviceBuffers().find_value(id);
    return buffer != nullptr ? *buffer : nullptr;
}

uint32_t CreateComputeBufferID()
{
    return ++ComputeBufferCpp::s_LastBufferID;
}

void FreeComputeBufferID(uint32_t)
{
    // IDs are never handed out twice: a stale ID held by a recorded command names no buffer.
}

uint32_t ComputeBuffer::TargetFlagsOf(uint32_t type)
{
    using namespace ComputeBufferCpp;
    uint32_t target = 0;
    if ((type & kComputeBufferRaw) != 0)
        target |= kTargetRaw;
    if ((type & kComputeBufferAppend) != 0)
        target |= kTargetAppend;
    if ((type & kComputeBufferCounter) != 0)
        target |= kTargetCounter;
    if ((type & kComputeBufferConstant) != 0)
        target |= kTargetConstant;
    if ((type & kComputeBufferIndirectArguments) != 0)
        target |= kTargetIndirect;
    // Structured is added on request, or when no raw, indirect or constant bit is present. Append
    // alone gives 0x40 | 0x10 = 0x50, while raw with append gives 0x60.
    if ((type & kComputeBufferStructured) != 0 || (target & kTargetNotStructuredMask) == 0)
        target |= kTargetStructured;
    return target;
}

ComputeBuffer::ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, uint32_t usage)
    : m_Count(count), m_Stride(stride), m_Type(type), m_Usage(usage)
{
    CreateGpuBuffer();
}

ComputeBuffer::~ComputeBuffer()
{
    if (m_DeviceBuffer != nullptr)
    {
        // Taken out of the map before the release, so FindComputeDeviceBuffer cannot return a
        // released buffer.
        ComputeBufferCpp::DeviceBuffers().erase(m_BufferID);
        GetGfxDevice().ReleaseBuffer(m_DeviceBuffer);
        m_DeviceBuffer = nullptr;
    }
    if (m_BufferID != 0)
        FreeComputeBufferID(m_BufferID);
}

void ComputeBuffer::CreateGpuBuffer()
{
    if (!GetGraphicsCaps().m_HasComputeShaders || m_DeviceBuffer != nullptr)
        return;
    // The ID is kept if creation fails, so a later call reuses it instead of taking another.
    if (m_BufferID == 0)
        m_BufferID = CreateComputeBufferID();
    const uint64_t size = m_Count * m_Stride;
    // The descriptor's size is 32 bits wide; a larger value would be cut by the cast below, so it
    // is refused first.
    QUARN_FAIL_RETURN_VOID_IF(size > UINT32_MAX,
                              Format("ComputeBuffer: %llu bytes are more than a device buffer holds",
                                     static_cast<unsigned long long>(size))
                                  .c_str());
    GfxBufferDesc desc;
    desc.size = static_cast<uint32_t>(size);
    desc.stride = static_cast<uint32_t>(m_Stride);
    desc.target = TargetFlagsOf(m_Type);
    desc.mode = m_Usage;
    desc.bufferID = m_BufferID;
    GfxDevice& device = GetGfxDevice();
    m_DeviceBuffer = device.CreateBuffer(desc);
    if (m_DeviceBuffer != nullptr)
    {
        device.SetBufferData(m_DeviceBuffer, nullptr, 0);
        // Entered on success only, so after a failed creation the ID names no buffer.
        ComputeBufferCpp::DeviceBuffers()[m_BufferID] = m_DeviceBuffer;
    }
}

bool ComputeBuffer::HasDeviceBuffer() const
{
    return m_DeviceBuffer != nullptr && m_DeviceBuffer->GetDesc().bufferID != 0;
}

ComputeBufferID* ComputeBuffer::GetBufferHandle() const
{
    return HasDeviceBuffer() ? MakeComputeBufferID(m_BufferID) : nullptr;
}

void ComputeBuffer::SetData(const void* data, size_t size, size_t offset)
{
    SetData(GetGfxDevice(), data, size, offset);
}

void ComputeBuffer::SetData(GfxDevice& device, const void* data, size_t size, size_t offset)
{
    if (data == nullptr || size == 0 || !HasDeviceBuffer())
        return;
    device.SetComputeBufferData(GetBufferHandle(), data, size, offset);
}

void ComputeBuffer::SetCounterValue(uint32_t value)
{
    // Only append and counter types carry the hidden counter this writes; for other types the call
    // does nothing.
    if (!HasDeviceBuffer() || (m_Type & kComputeBufferCounterMask) == 0)
        return;
    GetGfxDevice().SetComputeBufferCounterValue(GetBufferHandle(), value);
}

void ComputeBuffer::CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset)
{
    if (source == nullptr || destination == nullptr || !source->HasDeviceBuffer() || !destination->HasDeviceBuffer())
        return;
    if (destinationOffset % 4 != 0)
        WarningString("dstOffsetBytes must be a multiple of 4");
    if ((source->m_Type & kComputeBufferCounterMask) == 0)
        return;
    GetGfxDevice().CopyComputeBufferCount(source->GetBufferHandle(), destination->GetBufferHandle(), destinationOffset);
}

// For stride 16 and 10 elements (160 bytes), 4 items of 4 bytes at index 8 start at byte 32, span
// 16 bytes and are accepted. Index 2 is refused because byte 8 lies inside an element, and a count
// of 3 because 12 bytes do not fill one.
size_t CheckComputeBufferSetData(const ComputeBuffer& buffer, int64_t startIndex, int64_t count, int64_t elementSize,
                                 const char* caller, core::string& error)
{
    // Signed 64-bit arithmetic: negative script arguments fail the range check instead of wrapping.
    const int64_t stride = static_cast<int64_t>(buffer.GetStride());
    if (stride == 0)
    {
        error = Format("%s : Compute Buffer stride is 0", caller);
        return 0;
    }
    const int64_t larger = std::max(elementSize, stride);
    const int64_t smaller = std::min(elementSize, stride);
    // Either size may be the larger: data of 4 or of 64 bytes suits a stride of 16, but 12 does
    // not. The test for elementSize <= 0 comes first, so the modulo is never reached with a
    // divisor of 0.
    if (elementSize <= 0 || larger % smaller != 0)
    {
        error = Format("%s : One of C# data stride (%d bytes) and Compute Buffer stride (%d bytes) should be multiple "
                       "of other.",
                       caller, static_cast<int32_t>(elementSize), static_cast<int32_t>(stride));
        return 0;
    }
    const int64_t offset = elementSize * startIndex;
    if (offset % stride != 0)
    {
        error = Format("%s : Compute Buffer offset (%d bytes) is not integer multiple of Compute Buffer stride (%d "
                       "bytes).",
                       caller, static_cast<int32_t>(offset), static_cast<int32_t>(stride));
        return 0;
    }
    const int64_t bytes = elementSize * count;
    const int64_t size = static_cast<int64_t>(buffer.GetCount()) * stride;
    // A negative offset can pass the multiple test above, since -16 % 16 is 0, so it is caught
    // here.
    if (offset < 0 || bytes < 0 || offset + bytes > size)
    {
        error = Format("%s : Accessing %d bytes at offset %d for Compute Buffer of size %d bytes is not possible.",
                       caller, static_cast<int32_t>(bytes), static_cast<int32_t>(offset), static_cast<int32_t>(size));
        return 0;
    }
    if (bytes % stride != 0)
    {
        error = Format("%s : Data size (%d bytes) is not integer multiple of Compute Buffer stride (%d bytes).", caller,
                       static_cast<int32_t>(bytes), static_cast<int32_t>(stride));
        return 0;
    }
    // A count of 0 inside the range also returns 0, but with error empty; the message alone tells
    // it from a refusal.
    error.clear();
    return static_cast<size_t>(bytes);
}
