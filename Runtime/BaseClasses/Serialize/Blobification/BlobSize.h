#pragma once
// The size pass of blob writing: runs a structure's transfer function and counts the bytes the
// structure itself takes in a block (fields at their natural alignment, offset pointers at the
// target's pointer width, the total rounded up to the largest alignment met). What the pointers
// point to is not counted: the writer gives each pointee a section of its own. One use, one thread.
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T> struct IsOffsetPtr : std::false_type
{
};
template <class T> struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};

class BlobSize
{
public:
    BlobSize(bool hasPointerDebugWord, bool use64BitPointers)
        : m_HasDebugWord(hasPointerDebugWord), m_Use64BitPointers(use64BitPointers)
    {
    }

    static constexpr bool IsBlobSize() { return true; }

    template <class T> void Transfer(T& value, const char* name)
    {
        if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
            Add(sizeof(T), sizeof(T));
        else if constexpr (IsOffsetPtr<T>::value)
            AddPointer();
        else
        {
            // A structure declared with a wider alignment (four-lane vectors at 16) keeps it in a block.
            BlobSize nested(m_HasDebugWord, m_Use64BitPointers);
            value.Transfer(nested);
            nested.Widen(alignof(T));
            Add(nested.GetSize(), nested.GetAlignment());
        }
    }
    template <class T> void TransferBlobArray(OffsetPtr<T>& data, uint32_t count, const char* name) { AddPointer(); }

    size_t GetAlignment() const { return m_Alignment; }
    // At least this alignment for the structure as a whole.
    void Widen(size_t alignment)
    {
        if (alignment > m_Alignment)
            m_Alignment = alignment;
    }
    // The structure's size with its trailing padding.
    size_t GetSize() const { return (m_Size + m_Alignment - 1) & ~(m_Alignment - 1); }

private:
    void Add(size_t size, size_t alignment)
    {
        m_Size = (m_Size + alignment - 1) & ~(alignment - 1);
        m_Size += size;
        if (alignment > m_Alignment)
            m_Alignment = alignment;
    }
    void AddPointer()
    {
        Add(m_Use64BitPointers ? 8 : 4, 8); // pointer fields are aligned to 8 whatever their width
        if (m_HasDebugWord)
            m_Size += 8;
    }

    size_t m_Size = 0;
    size_t m_Alignment = 1;
    bool m_HasDebugWord;
    bool m_Use64BitPointers;
};
