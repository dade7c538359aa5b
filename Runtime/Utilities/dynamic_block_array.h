#pragma once
// A growable array kept in fixed blocks of kBlockSize elements: element i lives in block
// i / kBlockSize at place i % kBlockSize. Appending adds a block when the last one is full and never
// moves an element, so references to elements stay valid while the array grows (a directory
// enumeration appends large records while its callers hold earlier ones). The block table is a
// dynamic_array under the array's label; the blocks are allocated under the same label.
// One thread at a time, or under the owner's lock.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <new>
#include <utility>

template <class T, size_t kBlockSize = 32> class dynamic_block_array
{
    static_assert(kBlockSize > 0, "a block holds at least one element");

public:
    using value_type = T;
    using size_type = size_t;
    static constexpr size_type kElementsPerBlock = kBlockSize;

    explicit dynamic_block_array(MemLabelId label = kMemDynamicArray) : m_Blocks(label), m_Label(label) {}
    ~dynamic_block_array() { clear(); }
    dynamic_block_array(const dynamic_block_array&) = delete;
    dynamic_block_array& operator=(const dynamic_block_array&) = delete;
    dynamic_block_array(dynamic_block_array&& other) noexcept
        : m_Blocks(std::move(other.m_Blocks)), m_Size(other.m_Size), m_Label(other.m_Label)
    {
        other.m_Size = 0;
    }

    size_type size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    MemLabelId get_memory_label() const { return m_Label; }

    T& operator[](size_type i) { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    const T& operator[](size_type i) const { return m_Blocks[i / kBlockSize][i % kBlockSize]; }
    T& back() { return (*this)[m_Size - 1]; }
    const T& back() const { return (*this)[m_Size - 1]; }

    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (m_Size == m_Blocks.size() * kBlockSize)
        {
            void* block = AllocateWithLabel(sizeof(T) * kBlockSize, m_Label, alignof(T) < 16 ? 16 : alignof(T),
                                            __FILE__, __LINE__);
            m_Blocks.push_back(static_cast<T*>(block));
        }
        T* slot = &m_Blocks[m_Size / kBlockSize][m_Size % kBlockSize];
        new (slot) T(std::forward<Args>(args)...);
        ++m_Size;
        return *slot;
    }
    T& push_back(const T& value) { return emplace_back(value); }
    T& push_back(T&& value) { return emplace_back(std::move(value)); }

    // Destroys every element and frees every block.
    void clear()
    {
        for (size_type i = 0; i < m_Size; ++i)
            (*this)[i].~T();
        for (T* block : m_Blocks)
            FreeWithLabel(block, m_Label);
        m_Blocks.clear();
        m_Size = 0;
    }

private:
    dynamic_array<T*> m_Blocks;
    size_type m_Size = 0;
    MemLabelId m_Label;
};
