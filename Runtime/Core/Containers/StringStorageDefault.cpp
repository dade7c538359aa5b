/*
 * Implements the string's storage, where m_data and m_capacity together select the inline, owned
 * or reference state. m_capacity shares its bytes with m_inline, so a change of state must finish
 * reading one before writing the other. append and replace grow through resize, which picks a
 * capacity and leaves the move between states to reallocate; assign with an outside source drops
 * the old text and refills the storage instead. Sources inside the string's own text are detected
 * with overlaps_text before anything moves. The string's blocks are allocated and freed under
 * m_label, so label and block have to travel together.
 */
#include "Runtime/Core/Containers/StringStorageDefault.h"

#include "Runtime/Allocator/AllocationFunctions.h"

#include <cstdlib>
#include <cstring>

namespace StringStorageDefaultLocal
{
const char* const kSourceFile = "Runtime/Core/Containers/StringStorageDefault.cpp";
constexpr size_t kBlockAlignment = 16;
// Replacement sources inside the string itself are staged on the stack up to this many bytes.
constexpr size_t kMaxStackStagingBytes = 1999;

inline bool LessThan(const void* a, const void* b)
{
    // Addresses are compared as integers because the language leaves the order of pointers into
    // unrelated objects unspecified.
    return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
}

// The manager reports a failed allocation as fatal before it returns; never go on writing into a
// block that does not exist.
inline void* CheckAllocated(void* block)
{
    if (block == nullptr)
        std::abort();
    return block;
}
} // namespace StringStorageDefaultLocal

namespace core
{
template <class TChar>
StringStorageDefault<TChar>::StringStorageDefault(MemLabelId label) noexcept
    : m_data(nullptr), m_size(0), m_label(label)
{
    // The zeroed buffer also supplies the NUL that ends the empty text.
    memset(m_inline, 0, sizeof(m_inline));
}

template <class TChar>
StringStorageDefault<TChar>::StringStorageDefault(const StringStorageDefault& other)
    : StringStorageDefault(other.m_label)
{
    *this = other;
}

template <class TChar>
StringStorageDefault<TChar>::StringStorageDefault(const StringStorageDefault& other, MemLabelId label)
    : StringStorageDefault(label)
{
    *this = other;
}

template <class TChar>
StringStorageDefault<TChar>::StringStorageDefault(StringStorageDefault&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_label(other.m_label)
{
    // These bytes hold either inline text or m_capacity, so one copy carries whichever state the
    // source is in.
    memcpy(m_inline, other.m_inline, sizeof(m_inline));
    other.m_data = nullptr;
    other.m_size = 0;
    memset(other.m_inline, 0, sizeof(other.m_inline));
}

template <class TChar> StringStorageDefault<TChar>::~StringStorageDefault()
{
    if (owns_heap_block())
        FreeWithLabel(m_data, m_label);
}

template <class TChar>
StringStorageDefault<TChar>& StringStorageDefault<TChar>::operator=(const StringStorageDefault& other)
{
    if (this == &other)
        return *this;
    if (other.is_reference())
    {
        release();
        m_data = other.m_data;
        m_capacity = 0;
        m_size = other.m_size;
        return *this;
    }
    assign(other.data(), other.m_size);
    return *this;
}

template <class TChar>
StringStorageDefault<TChar>& StringStorageDefault<TChar>::operator=(StringStorageDefault&& other) noexcept
{
    if (this == &other)
        return *this;
    if (other.owns_heap_block() && !(other.m_label == m_label))
    {
        // On this path the source keeps its text and block, unlike the path below, which empties
        // it.
        assign(other.data(), other.m_size);
        return *this;
    }
    release();
    m_data = other.m_data;
    memcpy(m_inline, other.m_inline, sizeof(m_inline));
    m_size = other.m_size;
    other.m_data = nullptr;
    other.m_size = 0;
    memset(other.m_inline, 0, sizeof(other.m_inline));
    return *this;
}

template <class TChar> void StringStorageDefault<TChar>::assign(const TChar* text, size_t length)
{
    if (overlaps_text(text, length))
    {
        // The source is this string's own text: move it to the front, never reading past the
        // current end (what follows it is not text).
        const size_t available = static_cast<size_t>(data() + m_size - text);
        if (length > available)
            length = available;
        TChar* own = m_data != nullptr ? m_data : m_inline;
        // Source and destination may overlap, hence memmove. Assigning the 3 characters at offset
        // 2 of "abcdef" moves "cde" to the front, and the NUL at index 3 cuts off the rest.
        memmove(own, text, length * sizeof(TChar));
        own[length] = 0;
        m_size = length;
        return;
    }

    if (is_reference())
    {
        m_data = nullptr;
        m_size = 0;
        allocate_from_inline(length);
    }
    else if (capacity() < length)
    {
        // The old text is not needed any more, so its block goes before the new one is allocated.
        release();
        allocate_from_inline(length);
    }
    TChar* own = m_data != nullptr ? m_data : m_inline;
    if (length != 0)
        memcpy(own, text, length * sizeof(TChar));
    own[length] = 0;
    m_size = length;
}

template <class TChar> void StringStorageDefault<TChar>::assign_external(const TChar* text, size_t length)
{
    // The order of the tests matters: text[length] is read only for a non-null, non-empty text.
    // For "hello world" with length 5 it is a space, so the five characters are copied.
    if (text != nullptr && length != 0 && text[length] != 0)
    {
        // A piece of a longer text: referencing it would hand out the rest through c_str.
        assign(text, length);
        return;
    }
    release();
    if (text == nullptr || length == 0)
        return;
    m_data = const_cast<TChar*>(text); // never written: the capacity 0 marks it read-only
    m_capacity = 0;
    m_size = length;
}

template <class TChar> void StringStorageDefault<TChar>::append(const TChar* text, size_t length)
{
    if (length == 0)
        return;
    const bool fromSelf = overlaps_text(text, length);
    // Kept as an offset because resize may free the block that text points into.
    const size_t offset = fromSelf ? static_cast<size_t>(text - data()) : 0;
    const size_t oldSize = m_size;
    // Comparing with the room left avoids wrapping oldSize + length. The clamped length makes
    // resize ask for kMaxSize + 1, which becomes a request for SIZE_MAX bytes.
    if (length > kMaxSize - oldSize)
        length = kMaxSize - oldSize + 1; // lets the allocation report the overflow
    resize(oldSize + length, true);
    if (fromSelf)
        text = data() + offset; // the text may have moved to a new block
    memmove(m_data != nullptr ? m_data + oldSize : m_inline + oldSize, text, length * sizeof(TChar));
}

template <class TChar>
void StringStorageDefault<TChar>::replace(size_t position, size_t count, const TChar* text, size_t length)
{
    if (!overlaps_text(text, length))
    {
        replace_from_outside(position, count, text, length);
        return;
    }
    // The replacement moves the very characters being copied: stage them first.
    const size_t bytes = length * sizeof(TChar);
    if (bytes <= StringStorageDefaultLocal::kMaxStackStagingBytes)
    {
        TChar staged[StringStorageDefaultLocal::kMaxStackStagingBytes / sizeof(TChar) + 1];
        memcpy(staged, text, bytes);
        replace_from_outside(position, count, staged, length);
        return;
    }
    // A larger replacement is staged in a temporary block, which must live until
    // replace_from_outside has copied from it.
    TChar* staged = static_cast<TChar*>(StringStorageDefaultLocal::CheckAllocated(
        AllocateWithLabel(bytes, kMemTempAlloc, 1, StringStorageDefaultLocal::kSourceFile, __LINE__)));
    memcpy(staged, text, bytes);
    replace_from_outside(position, count, staged, length);
    FreeWithLabel(staged, kMemTempAlloc);
}

// Moves the tail first, then copies the replacement in. Replacing 2 characters at position 1 of
// "hello" with "abcd" gives tail 2 and newSize 7: "lo" moves from index 3 to 5, and the result is
// "habcdlo". If position + count exceeded the size, tail would wrap around.
template <class TChar>
void StringStorageDefault<TChar>::replace_from_outside(size_t position, size_t count, const TChar* text, size_t length)
{
    const size_t oldSize = m_size;
    const size_t tail = oldSize - position - count;
    const size_t newSize = oldSize - count + length;
    // Only growth goes through resize here; shrinking at this point would write the NUL over tail
    // characters that have yet to move.
    if (newSize > oldSize)
        resize(newSize, true);
    TChar* own = data_writable();
    if (tail != 0 && length != count)
        memmove(own + position + length, own + position + count, tail * sizeof(TChar));
    if (length != 0)
        memcpy(own + position, text, length * sizeof(TChar));
    own[newSize] = 0;
    m_size = newSize;
}

template <class TChar> void StringStorageDefault<TChar>::resize(size_t length, bool allowGeometricGrowth)
{
    const size_t current = effective_capacity();
    if (current < length)
    {
        // The kMaxSize / 2 test keeps current * 2 from overflowing. From the inline capacity 15,
        // length 16 is below 30 and gets capacity 30, while length 35 gets exactly 35.
        const bool doubled = allowGeometricGrowth && current <= kMaxSize / 2 && length < current * 2;
        reallocate(doubled ? current * 2 : length);
    }
    else if (is_reference())
    {
        reallocate(m_size); // the NUL below must not be written into outside characters
    }
    TChar* own = m_data != nullptr ? m_data : m_inline;
    m_size = length;
    own[length] = 0;
}

// Handles the inline, owned and reference states in that order. A capacity up to kInlineCapacity
// ends inline, a larger one in a heap block.
template <class TChar> void StringStorageDefault<TChar>::reallocate(size_t capacity)
{
    if (capacity < m_size)
        capacity = m_size; // a capacity change never drops text

    if (m_data == nullptr)
    {
        if (capacity <= kInlineCapacity)
            return;
        TChar* block = allocate_block(capacity);
        // The inline text must be copied out before m_capacity is set, since that write lands on
        // the same bytes.
        memcpy(block, m_inline, (m_size + 1) * sizeof(TChar));
        m_data = block;
        m_capacity = capacity;
        return;
    }

    if (m_capacity != 0)
    {
        if (capacity == m_capacity)
            return;
        if (capacity > kInlineCapacity)
        {
            const size_t bytes = capacity < kMaxSize ? (capacity + 1) * sizeof(TChar) : SIZE_MAX;
            m_data = static_cast<TChar*>(StringStorageDefaultLocal::CheckAllocated(
                ReallocateWithLabel(m_data, bytes, StringStorageDefaultLocal::kBlockAlignment, m_label, 0,
                                    StringStorageDefaultLocal::kSourceFile, __LINE__)));
            m_capacity = capacity;
            return;
        }
        // The pointer is saved because m_data must be null in the inline state, and the block is
        // freed only after its text is copied. The zeroed buffer supplies the NUL, as m_size is at
        // most kInlineCapacity here.
        TChar* block = m_data;
        m_data = nullptr;
        memset(m_inline, 0, sizeof(m_inline));
        memcpy(m_inline, block, m_size * sizeof(TChar));
        FreeWithLabel(block, m_label);
        return;
    }

    // Reference: the string takes a copy of its own and owns its text from here on.
    const TChar* outside = m_data;
    if (capacity <= kInlineCapacity)
    {
        m_data = nullptr;
        memset(m_inline, 0, sizeof(m_inline));
        memcpy(m_inline, outside, m_size * sizeof(TChar));
        return;
    }
    TChar* block = allocate_block(capacity);
    memcpy(block, outside, m_size * sizeof(TChar));
    block[m_size] = 0;
    m_data = block;
    m_capacity = capacity;
}

template <class TChar> void StringStorageDefault<TChar>::clear() noexcept
{
    if (is_reference())
    {
        m_data = nullptr;
        memset(m_inline, 0, sizeof(m_inline));
        m_size = 0;
        return;
    }
    // An owned block stays in place, so refilling the string up to m_capacity needs no allocation.
    m_size = 0;
    (m_data != nullptr ? m_data : m_inline)[0] = 0;
}

// Exchanges the raw buffer bytes, so any two states can be swapped: they carry m_capacity or
// inline text, as the swapped m_data requires. The labels move too, so each block is still freed
// under its own.
template <class TChar> void StringStorageDefault<TChar>::swap(StringStorageDefault& other) noexcept
{
    TChar* data = m_data;
    m_data = other.m_data;
    other.m_data = data;
    TChar inlineBytes[kInlineCount];
    memcpy(inlineBytes, m_inline, sizeof(m_inline));
    memcpy(m_inline, other.m_inline, sizeof(m_inline));
    memcpy(other.m_inline, inlineBytes, sizeof(m_inline));
    const size_t size = m_size;
    m_size = other.m_size;
    other.m_size = size;
    const MemLabelId label = m_label;
    m_label = other.m_label;
    other.m_label = label;
}

template <class TChar> void StringStorageDefault<TChar>::set_label(MemLabelId label)
{
    if (owns_heap_block() && !(label == m_label))
    {
        const MemLabelId oldLabel = m_label;
        TChar* oldBlock = m_data;
        // Must be set before allocate_block, which allocates under m_label.
        m_label = label;
        TChar* block = allocate_block(m_capacity);
        memcpy(block, oldBlock, (m_size + 1) * sizeof(TChar));
        m_data = block;
        FreeWithLabel(oldBlock, oldLabel);
        return;
    }
    m_label = label;
}

template <class TChar> TChar* StringStorageDefault<TChar>::data_writable()
{
    if (is_reference())
        reallocate(m_size);
    return m_data != nullptr ? m_data : m_inline;
}

// Giving a reference its size lets resize double from it: appending 1 character to a 10-character
// reference asks for capacity 20, whereas capacity() would report 0.
template <class TChar> size_t StringStorageDefault<TChar>::effective_capacity() const noexcept
{
    if (m_data == nullptr)
        return kInlineCapacity;
    return m_capacity == 0 ? m_size : m_capacity;
}

template <class TChar> bool StringStorageDefault<TChar>::overlaps_text(const TChar* text, size_t length) const noexcept
{
    // A reference's characters stay valid while the string takes storage of its own, so a source
    // among them needs no special care; only text the string owns can move or be overwritten.
    if (text == nullptr || m_size == 0 || is_reference())
        return false;
    // With five characters at addresses 100 to 104, a source at 104 overlaps and one at 105 does
    // not. A source at 98 overlaps with length 3 but not with length 2.
    const TChar* begin = data();
    const TChar* end = begin + m_size;
    // [text, text + length) and [begin, end) share a character; length 0 counts as one position.
    return !StringStorageDefaultLocal::LessThan(text, begin)
               ? StringStorageDefaultLocal::LessThan(text, end)
               : StringStorageDefaultLocal::LessThan(begin, text + length);
}

template <class TChar> void StringStorageDefault<TChar>::release() noexcept
{
    // Tested before the buffer is cleared, because clearing it wipes m_capacity.
    if (owns_heap_block())
        FreeWithLabel(m_data, m_label);
    m_data = nullptr;
    memset(m_inline, 0, sizeof(m_inline));
    m_size = 0;
}

// Expects m_data to be null, as the pointer is overwritten without a free. Setting m_size is left
// to the caller.
template <class TChar> void StringStorageDefault<TChar>::allocate_from_inline(size_t capacity)
{
    if (capacity <= kInlineCapacity)
        return; // the inline buffer is cleared already
    m_data = allocate_block(capacity);
    m_capacity = capacity;
    m_data[0] = 0;
}

template <class TChar> TChar* StringStorageDefault<TChar>::allocate_block(size_t capacity) const
{
    // An impossible size goes to the manager as SIZE_MAX, which it reports as an overflow.
    const size_t bytes = capacity < kMaxSize ? (capacity + 1) * sizeof(TChar) : SIZE_MAX;
    return static_cast<TChar*>(StringStorageDefaultLocal::CheckAllocated(AllocateWithLabel(
        bytes, m_label, StringStorageDefaultLocal::kBlockAlignment, StringStorageDefaultLocal::kSourceFile, __LINE__)));
}

// The header declares this instantiation extern, so the char members are emitted here; another
// character type would need its own instantiation.
template class StringStorageDefault<char>;
} // namespace core
