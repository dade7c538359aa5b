/*
 * Picks a pool kind from a buffer's target bits and usage mode, then keeps pooled GL storage
 * behind the buffer as it is written. A write settles its storage first: EnsureDataBuffer serves
 * when the old contents may be dropped, EnsureDataBufferAroundWrite when the bytes outside the
 * write must survive. MustReplace decides for both, and storage given up goes through Release, so
 * the pool judges when it can be reused.
 */
#include "Runtime/GfxDeviceGLES/BufferGLES.h"

#include <algorithm>

// The tests run in order of precedence: compute, index, vertex, constant. On a device without
// compute, a target holding only compute bits falls through to StaticVertex. An index or vertex
// mode past its table gives the dynamic kind.
DataBufferUsageGLES ChooseBufferUsageGLES(uint32_t target, uint32_t mode, bool hasCompute)
{
    if (hasCompute && (target & kBufferTargetComputeMaskGLES) != 0)
        return DataBufferUsageGLES::Compute;
    if ((target & kGfxBufferTargetIndex) != 0)
    {
        static const DataBufferUsageGLES kIndex[] = {DataBufferUsageGLES::StaticIndex, DataBufferUsageGLES::DynamicIndex,
                                                     DataBufferUsageGLES::StreamIndex};
        return mode < 3 ? kIndex[mode] : DataBufferUsageGLES::DynamicIndex;
    }
    if ((target & kGfxBufferTargetVertex) != 0)
    {
        static const DataBufferUsageGLES kVertex[] = {DataBufferUsageGLES::StaticVertex,
                                                      DataBufferUsageGLES::DynamicVertex,
                                                      DataBufferUsageGLES::StreamVertex, DataBufferUsageGLES::CopyVertex};
        return mode < 4 ? kVertex[mode] : DataBufferUsageGLES::DynamicVertex;
    }
    if ((target & kBufferTargetConstantGLES) != 0)
        return mode == 0 ? DataBufferUsageGLES::StaticConstant : DataBufferUsageGLES::DynamicConstant;
    return DataBufferUsageGLES::StaticVertex;
}

namespace BufferGLESCpp
{
constexpr size_t kCounterSize = 4;
} // namespace BufferGLESCpp

BufferGLES::BufferGLES(const GfxBufferDesc& desc, bool hasCompute)
    : GfxBuffer(desc), m_Usage(ChooseBufferUsageGLES(desc.target, desc.mode, hasCompute)), m_CPUCopy(kMemGfxDevice)
{
}

BufferGLES::~BufferGLES()
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->Release();
    if (m_CounterBuffer != nullptr)
        m_CounterBuffer->Release();
}

void BufferGLES::Initialize(const void* data)
{
    const size_t size = GetDesc().size;
    EnsureDataBuffer(m_DataBuffer, size, m_Usage);
    if (IsComputeKind() && (GetDesc().target & kBufferTargetCounterMaskGLES) != 0)
        EnsureDataBuffer(m_CounterBuffer, BufferGLESCpp::kCounterSize, DataBufferUsageGLES::Compute);
    if (data != nullptr)
    {
        EnsureDataBuffer(m_DataBuffer, size, m_Usage);
        m_DataBuffer->Upload(0, size, data);
    }
}

bool BufferGLES::TakesLoadedStorage(DataBufferUsageGLES usage, size_t size)
{
    switch (usage)
    {
    case DataBufferUsageGLES::StaticVertex:
    case DataBufferUsageGLES::StaticIndex:
        // The pool gives the window kinds no less than its minimum.
        return size >= DataBufferPoolGLES::kMinimumBufferSize;
    default:
        return false;
    }
}

void BufferGLES::TakeLoadedStorage(DataBufferGLES* storage)
{
    if (m_DataBuffer != nullptr)
        m_DataBuffer->Release();
    m_DataBuffer = storage;
}

void BufferGLES::EnsureDataBuffer(DataBufferGLES*& slot, size_t size, DataBufferUsageGLES usage)
{
    if (slot != nullptr && MustReplace(*slot, size))
    {
        // Released before the new one is acquired, yet a buffer the GPU still reads cannot come
        // straight back: the pool holds it as pending.
        slot->Release();
        slot = nullptr;
    }
    if (slot == nullptr)
    {
        const bool zeroFill = (GetDesc().target & kBufferTargetComputeMaskGLES) != 0;
        slot = DataBufferPoolGLES::Get().Acquire(size, usage, zeroFill);
    }
    // Other kinds may get their GL storage as late as the first upload, map or copy; this kind
    // leaves here with it.
    if (usage == DataBufferUsageGLES::CopyVertex && (!slot->IsAllocated() || slot->GetSize() < size))
        slot->AllocateStorage(size, nullptr);
}

bool BufferGLES::MustReplace(const DataBufferGLES& slot, size_t size) const
{
    return slot.GetSize() < size || (slot.IsInFlight() && !IsComputeKind());
}

void BufferGLES::EnsureDataBufferAroundWrite(size_t offset, size_t length)
{
    DataBufferGLES* previous = m_DataBuffer;
    const size_t end = offset + length;
    const size_t kept = previous != nullptr && previous->IsAllocated() ? previous->GetSize() : 0;
    // Nothing has to be carried over when the old storage is empty, can be written in place, or is
    // covered whole by the write.
    if (kept == 0 || !MustReplace(*previous, end) || (offset == 0 && end >= kept))
    {
        EnsureDataBuffer(m_DataBuffer, end, m_Usage);
        return;
    }
    // The old storage goes back to the pool only after the copies: it stays alive while the GPU reads it.
    m_DataBuffer = nullptr;
    // With 1000 bytes in flight and a write of [200, 300), the new buffer holds at least 1000
    // bytes, and [0, 200) and [300, 1000) are copied. The range between is left for the caller to
    // fill.
    EnsureDataBuffer(m_DataBuffer, std::max(end, kept), m_Usage);
    if (offset != 0)
        m_DataBuffer->CopyFrom(*previous, 0, 0, std::min(offset, kept));
    if (end < kept)
        m_DataBuffer->CopyFrom(*previous, end, end, kept - end);
    previous->Release();
}
