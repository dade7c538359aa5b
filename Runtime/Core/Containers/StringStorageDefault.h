#pragma once
// Storage of the engine's core string. Three states:
//   inline     m_data null, text in the 16-byte inline buffer (at most 15 characters and the NUL);
//   owned heap m_data set, m_capacity >= 16, block of capacity + 1 characters under m_label;
//   reference  m_data set, m_capacity 0: the characters belong to someone else and are never
//              written or freed; the first modification or writable access copies them.
// Inline and owned text is always followed by a NUL. A reference must point at text followed by a
// NUL too (c_str hands it out unchanged). One thread at a time, or under the owner's lock.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

namespace core
{
template <class TChar> class StringStorageDefault
{
public:
    static constexpr size_t kInlineBytes = 16;
    static constexpr size_t kInlineCount = kInlineBytes / sizeof(TChar);
    static constexpr size_t kInlineCapacity = kInlineCount - 1; // one slot keeps the NUL
    // Larger requests would overflow the block size computation.
    static constexpr size_t kMaxSize = (SIZE_MAX / 2) / sizeof(TChar) - 1;

    explicit StringStorageDefault(MemLabelId label) noexcept;
    // Keeps the source's label; a reference source yields another reference (no allocation).
    StringStorageDefault(const StringStorageDefault& other);
    StringStorageDefault(const StringStorageDefault& other, MemLabelId label);
    // Takes the source's text and label; the source is left empty and inline.
    StringStorageDefault(StringStorageDefault&& other) noexcept;
    ~StringStorageDefault();

    // Self-assignment does nothing; a reference source makes this a reference to the same characters.
    StringStorageDefault& operator=(const StringStorageDefault& other);
    // Takes the source's block only when both carry the same label: a block must be freed under the
    // label it was allocated with, and this string keeps its own label.
    StringStorageDefault& operator=(StringStorageDefault&& other) noexcept;

    // The source may lie inside this string's own text.
    void assign(const TChar* text, size_t length);
    // Makes this string a reference to text[0, length); the characters must outlive every reference
    // made from them and text[length] must be readable. When text[length] is not NUL (a piece of a
    // longer text) the characters are copied instead, so c_str always ends where the text does. An
    // empty text becomes an empty inline string.
    void assign_external(const TChar* text, size_t length);
    // The source may lie inside this string's own text (appending a string to itself works).
    void append(const TChar* text, size_t length);
    // Replaces [position, position + count) by text[0, length); position <= size and
    // position + count <= size. The source may lie inside this string's own text.
    void replace(size_t position, size_t count, const TChar* text, size_t length);
    // Sets the size; new characters are left unset. Grows to twice the capacity when
    // allowGeometricGrowth is set and that is enough, else to exactly length.
    void resize(size_t length, bool allowGeometricGrowth);
    // Capacity change: grows or shrinks the storage to hold capacity characters (never fewer than
    // the size). Below 16 the text moves back into the inline buffer.
    void reallocate(size_t capacity);
    // Size 0; the storage is kept. A reference simply drops the outside characters.
    void clear() noexcept;
    void swap(StringStorageDefault& other) noexcept;
    // An owned block is moved into a block under the new label and freed under the old one.
    void set_label(MemLabelId label);

    const TChar* data() const noexcept { return m_data != nullptr ? m_data : m_inline; }
    // Writable access: a reference first copies its characters.
    TChar* data_writable();
    size_t size() const noexcept { return m_size; }
    // 15 inline, the block's capacity when owned, 0 while referencing outside characters.
    size_t capacity() const noexcept { return m_data == nullptr ? kInlineCapacity : m_capacity; }
    MemLabelId label() const noexcept { return m_label; }
    bool is_reference() const noexcept { return m_data != nullptr && m_capacity == 0; }
    bool owns_heap_block() const noexcept { return m_data != nullptr && m_capacity != 0; }

private:
    // Capacity that resize compares against: 15 inline, the size for a reference.
    size_t effective_capacity() const noexcept;
    bool overlaps_text(const TChar* text, size_t length) const noexcept;
    // Empties the storage into the inline state, freeing an owned block.
    void release() noexcept;
    // Storage for capacity characters from the inline state (inline, or a new block).
    void allocate_from_inline(size_t capacity);
    TChar* allocate_block(size_t capacity) const;
    void replace_from_outside(size_t position, size_t count, const TChar* text, size_t length);

    TChar* m_data;
    union
    {
        size_t m_capacity;
        TChar m_inline[kInlineCount];
    };
    size_t m_size;
    MemLabelId m_label;
};

extern template class StringStorageDefault<char>;
} // namespace core
