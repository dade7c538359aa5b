#pragma once
// Scratch bytes for one operation of the TLS module: on the stack below the threshold, else on the
// heap under kMemTLS, freed on every path.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

template <size_t kHeapFrom> class TLSTemporaryBuffer
{
public:
    explicit TLSTemporaryBuffer(size_t size)
        : m_Size(size), m_Heap(size >= kHeapFrom ? static_cast<uint8_t*>(QUARN_MALLOC(kMemTLS, size)) : nullptr)
    {
    }
    ~TLSTemporaryBuffer()
    {
        if (m_Heap != nullptr)
            QUARN_FREE(kMemTLS, m_Heap);
    }
    TLSTemporaryBuffer(const TLSTemporaryBuffer&) = delete;
    TLSTemporaryBuffer& operator=(const TLSTemporaryBuffer&) = delete;

    uint8_t* Data() { return m_Heap != nullptr ? m_Heap : m_Stack; }
    size_t Size() const { return m_Size; }

private:
    size_t m_Size;
    uint8_t* m_Heap;
    uint8_t m_Stack[kHeapFrom];
};
