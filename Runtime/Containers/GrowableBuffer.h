#pragma once
// A byte buffer that values are appended to, each at its own alignment, for recording commands
// (rendering command buffers). The storage is 64-byte aligned; when a write does not fit, the
// capacity grows by at least the increment (and then doubles in kGrowthDouble mode).
//
// Threads: one thread at a time.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class GrowableBuffer
{
public:
    static constexpr size_t kAlignment = 64;
    static constexpr int32_t kGrowthDouble = 1; // any other mode: no doubling

    GrowableBuffer(MemLabelId label, size_t capacity, size_t increment, int32_t growthMode);
    // Same label, capacity, increment and mode; a buffer of its own holding the used bytes.
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;
    ~GrowableBuffer();

    // Appends size bytes at the next multiple of alignment (a power of two) and pads the end to
    // it; returns the offset the bytes went to.
    size_t Write(const void* data, size_t size, size_t alignment);
    template <class T> size_t WriteValueType(const T& value, size_t alignment = alignof(T))
    {
        static_assert(std::is_trivially_copyable_v<T>, "the buffer holds raw bytes");
        return Write(&value, sizeof(T), alignment);
    }
    // Appends head then body, each at its own alignment, as two WriteValueType calls would, with one
    // capacity check and copies of known size; returns the body's offset.
    template <class Head, class Body>
    size_t WriteValueTypes(const Head& head, size_t headAlignment, const Body& body, size_t bodyAlignment)
    {
        uint8_t* at = WriteHeadThenRoom<Head, Body>(head, headAlignment, bodyAlignment);
        memcpy(at, &body, sizeof(Body));
        return static_cast<size_t>(at - m_Data);
    }
    // As WriteValueTypes, leaving the body's bytes for the caller to make the body in place (no copy of
    // a record built field by field elsewhere); bodyAlignment must be at least the body's own.
    template <class Head, class Body>
    uint8_t* WriteHeadThenRoom(const Head& head, size_t headAlignment, size_t bodyAlignment)
    {
        static_assert(std::is_trivially_copyable_v<Head> && std::is_trivially_copyable_v<Body>,
                      "the buffer holds raw bytes");
        const size_t headAt = AlignUp(m_Used, headAlignment);
        const size_t bodyAt = AlignUp(AlignUp(headAt + sizeof(Head), headAlignment), bodyAlignment);
        const size_t end = AlignUp(bodyAt + sizeof(Body), bodyAlignment);
        if (m_Capacity < end)
            grow(headAt, end);
        m_Used = end;
        memcpy(m_Data + headAt, &head, sizeof(Head));
        return m_Data + bodyAt;
    }
    // The value written at offset (as WriteValueType returned it).
    template <class T> T ReadValueType(size_t offset) const
    {
        static_assert(std::is_trivially_copyable_v<T>, "the buffer holds raw bytes");
        T value;
        memcpy(&value, m_Data + offset, sizeof(T));
        return value;
    }
    // Makes room for a write between offset and end (end above the capacity): the capacity grows
    // by the larger of end - offset and the increment, then doubles in kGrowthDouble mode.
    void grow(size_t offset, size_t end);

    // Forgets the written bytes; the storage and its capacity stay for the next writes.
    void ResetUsed() { m_Used = 0; }

    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetUsed() const { return m_Used; }
    size_t GetIncrement() const { return m_Increment; }
    int32_t GetGrowthMode() const { return m_GrowthMode; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    static size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    MemLabelId m_Label;
    uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Used = 0;
    size_t m_Increment;
    int32_t m_GrowthMode;
};
