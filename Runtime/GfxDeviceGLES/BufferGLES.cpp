#include "Runtime/GfxDeviceGLES/BufferGLES.h"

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

void BufferGLES::EnsureDataBuffer(DataBufferGLES*& slot, size_t size, DataBufferUsageGLES usage)
{
    if (slot != nullptr && (slot->GetSize() < size || (slot->IsInFlight() && !IsComputeKind())))
    {
        slot->Release();
        slot = nullptr;
    }
    if (slot == nullptr)
    {
        const bool zeroFill = (GetDesc().target & kBufferTargetComputeMaskGLES) != 0;
        slot = DataBufferPoolGLES::Get().Acquire(size, usage, zeroFill);
    }
    if (usage == DataBufferUsageGLES::CopyVertex && (!slot->IsAllocated() || slot->GetSize() < size))
        slot->AllocateStorage(size, nullptr);
}
