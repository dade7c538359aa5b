#pragma once
// The OpenGL ES device's graphics buffer: the description, and its storage as a pooled GL buffer
// (DataBufferGLES.h) taken when the data is first set. An update may swap in another GL buffer of
// the pool while the GPU still reads the old one, so writers never wait. Buffers without mapping
// write through a CPU copy.
//
// Threads: the GL thread, through the device.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Target bits beyond the two GfxBufferTarget names: constant buffers and the compute kinds.
constexpr uint32_t kBufferTargetConstantGLES = 0x200;
constexpr uint32_t kBufferTargetComputeMaskGLES = 0x1F0;

// The pool kind of a description's target bits and usage mode.
DataBufferUsageGLES ChooseBufferUsageGLES(uint32_t target, uint32_t mode);

class BufferGLES : public GfxBuffer
{
public:
    explicit BufferGLES(const GfxBufferDesc& desc);
    // Returns the storage to the pool.
    ~BufferGLES() override;

    // Takes storage of the description's size and uploads data when given.
    void Initialize(const void* data);
    // A slot holding a buffer that is too small or in flight gets a fresh one from the pool.
    void EnsureDataBuffer(DataBufferGLES*& slot, size_t size, DataBufferUsageGLES usage);

    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }
    DataBufferGLES*& DataBufferSlot() { return m_DataBuffer; }
    DataBufferUsageGLES GetUsage() const { return m_Usage; }
    dynamic_array<uint8_t>& GetCPUCopy() { return m_CPUCopy; }
    bool IsMapped() const { return m_Mapped != 0; }
    void SetMapped(bool mapped, uint64_t writeOffset)
    {
        m_Mapped = mapped ? 1 : 0;
        m_WriteOffset = writeOffset;
    }
    uint64_t GetWriteOffset() const { return m_WriteOffset; }

private:
    DataBufferGLES* m_DataBuffer = nullptr;
    DataBufferGLES* m_CounterBuffer = nullptr;
    DataBufferUsageGLES m_Usage;
    dynamic_array<uint8_t> m_CPUCopy;
    uint8_t m_Mapped = 0;
    uint64_t m_WriteOffset = 0;
};
