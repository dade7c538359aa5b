/*
 * Appends raw bytes to one aligned block and hands back offsets. Write computes the padded range,
 * calls grow when its end passes the capacity, then copies the bytes in. Growing may move the
 * storage, so offsets stay usable while pointers from GetData may not.
 */
#include "Runtime/Containers/GrowableBuffer.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <algorithm>

namespace GrowableBufferLocal
{
constexpr const char* kSourceFile = "Runtime/Containers/GrowableBuffer";
constexpr int kConstructLine = 13;
constexpr int kCopyLine = 23;
constexpr int kGrowLine = 42;

size_t RoundUp(size_t value, size_t alignment)
{
    // Works only for powers of two: 13 at alignment 8 gives 20 with the low three bits cleared,
    // 16.
    return (value + alignment - 1) & ~(alignment - 1);
}
} // namespace GrowableBufferLocal

GrowableBuffer::GrowableBuffer(MemLabelId label, size_t capacity, size_t increment, int32_t growthMode)
    : m_Label(label),
      m_Data(static_cast<uint8_t*>(AllocateWithLabel(capacity, label, kAlignment, GrowableBufferLocal::kSourceFile,
                                                     GrowableBufferLocal::kConstructLine))),
      m_Capacity(capacity), m_Increment(increment), m_GrowthMode(growthMode)
{
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other)
    : m_Label(other.m_Label), m_Data(static_cast<uint8_t*>(
                                  AllocateWithLabel(other.m_Capacity, other.m_Label, kAlignment,
                                                    GrowableBufferLocal::kSourceFile, GrowableBufferLocal::kCopyLine))),
      m_Capacity(other.m_Capacity), m_Used(other.m_Used), m_Increment(other.m_Increment),
      m_GrowthMode(other.m_GrowthMode)
{
    // Only the used bytes are copied, though the whole capacity is allocated.
    if (m_Used != 0)
        memcpy(m_Data, other.m_Data, m_Used);
}

GrowableBuffer::~GrowableBuffer()
{
    FreeWithLabel(m_Data, m_Label);
}

// With capacity 100, offset 112, end 128 and increment 0, the sum gives 116, so end wins with 128;
// doubling makes it 256.
void GrowableBuffer::grow(size_t offset, size_t end)
{
    // The alignment padding before offset may itself lie past the old capacity (a capacity that
    // is not a multiple of the alignment); the write must fit whatever the increment.
    size_t capacity = std::max(m_Capacity + std::max(end - offset, m_Increment), end);
    if (m_GrowthMode == kGrowthDouble)
        capacity *= 2;
    m_Data =
        static_cast<uint8_t*>(ReallocateWithLabel(m_Data, capacity, kAlignment, m_Label, kAllocateOptionNone,
                                                  GrowableBufferLocal::kSourceFile, GrowableBufferLocal::kGrowLine));
    m_Capacity = capacity;
}

size_t GrowableBuffer::Write(const void* data, size_t size, size_t alignment)
{
    using namespace GrowableBufferLocal;
    // With 5 bytes used, writing 6 at alignment 4 puts them at 8, and the end 14 is padded to 16.
    const size_t offset = RoundUp(m_Used, alignment);
    const size_t end = RoundUp(offset + size, alignment);
    if (m_Capacity < end)
        grow(offset, end);
    m_Used = end;
    // Lets data be null for an empty write, which memcpy does not allow.
    if (size != 0)
        memcpy(m_Data + offset, data, size);
    return offset;
}
