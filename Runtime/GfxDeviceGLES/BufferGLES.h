#pragma once
// The OpenGL ES device's graphics buffer: the description, and its storage as a pooled GL buffer
// (DataBufferGLES.h) taken when the data is first set. An update may swap in another GL buffer of
// the pool while the GPU still reads the old one, so writers never wait. Buffers without mapping
// write through a CPU copy. A compute buffer keeps its storage instead: shaders write it, so a
// swap would lose what they wrote.
//
// Threads: the GL thread, through the device.
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDeviceGLES/DataBufferGLES.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Target bits beyond the two GfxBufferTarget names: constant buffers and the compute kinds.
constexpr uint32_t kBufferTargetConstantGLES = 0x200;
constexpr uint32_t kBufferTargetComputeMaskGLES = 0x1F0;

// Targets whose buffers carry a hidden counter.
constexpr uint32_t kBufferTargetCounterMaskGLES = 0x40 | 0x80;
// Indirect arguments: a draw or dispatch reads them as commands.
constexpr uint32_t kBufferTargetIndirectGLES = 0x100;

// The pool kind of a description's target bits and usage mode. Compute kinds take the compute
// pool only on a device that runs compute shaders.
DataBufferUsageGLES ChooseBufferUsageGLES(uint32_t target, uint32_t mode, bool hasCompute = true);

// What the device tracks of a compute buffer's GPU writes and of its hidden counter, which lives
// in the buffer's own 4-byte counter buffer until a bind moves it into the device's counter block.
struct ComputeRecordGLES
{
    uint64_t writeSerial = 0;   // barrier serial of the last shader write or CPU update
    int32_t counterBinding = -1; // atomic-counter binding of the last counter bind
    int32_t counterOffset = 0;  // byte offset in the counter block at that bind
    int32_t counterSlot = -1;   // slot of the block holding the counter; -1 when none
    uint64_t counterSerial = 0; // barrier counter at the last counter bind
    uint32_t viewTexture = 0;   // texture ID of the buffer texture viewing the buffer; 0 when none
};

class BufferGLES : public GfxBuffer
{
public:
    explicit BufferGLES(const GfxBufferDesc& desc, bool hasCompute = false);
    // Returns the storage to the pool.
    ~BufferGLES() override;

    // Takes storage of the description's size and uploads data when given.
    void Initialize(const void* data);
    // Whether a buffer of the kind can take storage made and filled elsewhere: a static vertex or
    // index kind (the dynamic ones rewrite their storage, compute ones keep counters with it).
    static bool TakesLoadedStorage(DataBufferUsageGLES usage, size_t size);
    // Takes pooled storage of the description's size, already filled, as its own; the storage it
    // had goes back to the pool.
    void TakeLoadedStorage(DataBufferGLES* storage);
    // A slot holding a buffer that is too small or in flight gets a fresh one from the pool.
    void EnsureDataBuffer(DataBufferGLES*& slot, size_t size, DataBufferUsageGLES usage);
    // The same for a write of [offset, offset + length): when the storage must be replaced, the new one
    // takes the old one's bytes outside that range, so a buffer written in part keeps the rest.
    void EnsureDataBufferAroundWrite(size_t offset, size_t length);

    DataBufferGLES* GetDataBuffer() const { return m_DataBuffer; }
    DataBufferGLES* GetCounterBuffer() const { return m_CounterBuffer; }
    // Null unless the buffer is of a compute kind on a device with compute shaders.
    ComputeRecordGLES* GetComputeRecord() { return IsComputeKind() ? &m_Compute : nullptr; }
    bool IsComputeKind() const { return m_Usage == DataBufferUsageGLES::Compute; }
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
    bool MustReplace(const DataBufferGLES& slot, size_t size) const;

    DataBufferGLES* m_DataBuffer = nullptr;
    DataBufferGLES* m_CounterBuffer = nullptr;
    DataBufferUsageGLES m_Usage;
    ComputeRecordGLES m_Compute;
    dynamic_array<uint8_t> m_CPUCopy;
    uint8_t m_Mapped = 0;
    uint64_t m_WriteOffset = 0;
};
