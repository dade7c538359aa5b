#pragma once
// ComputeBuffer: a GPU buffer of a fixed element count and stride that compute kernels read and
// write. It is a plain native object (not a registry object) owned by its creator; kernels receive
// its device buffer's ID. Without compute support it never gets a device buffer and every upload
// is skipped.
//
// Threads: main thread (the device calls go to the main-thread device).
#include "Runtime/Core/Containers/String.h"

#include <cstddef>
#include <cstdint>

class GfxBuffer;
class GfxDevice;
struct ComputeBufferID;

// Bits of a compute buffer's type word.
enum ComputeBufferTypeBits : uint32_t
{
    kComputeBufferRaw = 1u << 0,
    kComputeBufferAppend = 1u << 1,
    kComputeBufferCounter = 1u << 2,
    kComputeBufferConstant = 1u << 3,
    kComputeBufferStructured = 1u << 4,
    kComputeBufferIndirectArguments = 1u << 8,
    // Types that carry a hidden counter.
    kComputeBufferCounterMask = kComputeBufferAppend | kComputeBufferCounter,
};

class ComputeBuffer
{
public:
    ComputeBuffer(uint64_t count, uint64_t stride, uint32_t type, uint32_t usage);
    // Releases the device buffer and returns its ID; main thread.
    ~ComputeBuffer();
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    // The device buffer's target flags for a type word.
    static uint32_t TargetFlagsOf(uint32_t type);

    void CreateGpuBuffer();
    bool HasDeviceBuffer() const;
    // Nothing for null data, a byte count of 0 or no device buffer.
    void SetData(const void* data, size_t size, size_t offset);
    void SetData(GfxDevice& device, const void* data, size_t size, size_t offset);
    void SetCounterValue(uint32_t value);
    static void CopyCount(ComputeBuffer* source, ComputeBuffer* destination, uint32_t destinationOffset);

    uint64_t GetCount() const { return m_Count; }
    uint64_t GetStride() const { return m_Stride; }
    uint32_t GetType() const { return m_Type; }
    uint32_t GetUsage() const { return m_Usage; }
    uint32_t GetBufferID() const { return m_BufferID; }
    // The handle kernels bind (0 when there is no device buffer).
    ComputeBufferID* GetBufferHandle() const;

private:
    uint64_t m_Count = 0;
    uint64_t m_Stride = 0;
    uint32_t m_BufferID = 0;
    uint32_t m_Type = 0;
    uint32_t m_Usage = 0;
    GfxBuffer* m_DeviceBuffer = nullptr;
};

// A compute buffer's ID from the process-wide counter, and its return.
uint32_t CreateComputeBufferID();
void FreeComputeBufferID(uint32_t id);
// The device buffer of the live compute buffer with the ID, or null (an ID that names no buffer, or
// a buffer without a device buffer); main thread. Recorded commands carry IDs, not buffers.
GfxBuffer* FindComputeDeviceBuffer(uint32_t id);

// The byte count an upload of count elements of elementSize bytes at element startIndex may write,
// or 0 with the refusal's message in error (its first word the caller's name) when it may not.
size_t CheckComputeBufferSetData(const ComputeBuffer& buffer, int64_t startIndex, int64_t count, int64_t elementSize,
                                 const char* caller, core::string& error);
