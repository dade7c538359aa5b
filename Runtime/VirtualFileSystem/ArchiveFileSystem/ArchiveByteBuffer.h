#pragma once
// A byte buffer whose growth may fail: sizes in archives come from the file (a block may claim up
// to 4 GiB), so their buffers are allocated with kAllocateMayFail and a refusal becomes a failed
// read instead of the fatal out-of-memory report. It can also view outside memory it does not own
// (a caller's destination, decoded into without a copy). One thread at a time.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

class ArchiveByteBuffer
{
public:
    explicit ArchiveByteBuffer(MemLabelId label) : m_Label(label) {}
    ~ArchiveByteBuffer() { Free(); }
    ArchiveByteBuffer(const ArchiveByteBuffer&) = delete;
    ArchiveByteBuffer& operator=(const ArchiveByteBuffer&) = delete;

    // Sets the size, growing owned storage when needed (contents are not kept when it grows).
    // False, with the buffer emptied, when the memory cannot be had. Over outside memory, a size
    // beyond it first moves to owned storage.
    bool Resize(size_t size);
    // Views [data, data + size) without owning it.
    void WrapExternal(uint8_t* data, size_t size);
    void Free();
    // Exchanges storage (owned or viewed) with another buffer of the same label.
    void Swap(ArchiveByteBuffer& other);

    uint8_t* data() const { return m_Data; }
    size_t size() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }
    bool IsExternal() const { return m_Data != nullptr && !m_Owned; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    bool m_Owned = false;
    MemLabelId m_Label;
};
