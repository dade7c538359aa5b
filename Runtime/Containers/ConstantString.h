#pragma once
// An immutable, shared text for names (object names, type-description names). A text that is one
// of the common strings points at the built-in copy and costs nothing; any other text lives in a
// reference-counted heap block {count, label identifier, characters, NUL} that copies share.
// Copying is one pointer copy and at most one atomic increment.
//
// Threads: copies of one text may be made and released on different threads (the count is
// atomic); one ConstantString object is not assigned from two threads at once. Assigning a text
// that is not in the common block before the common-string table exists allocates a heap copy.
#include "Runtime/Allocator/MemLabelId.h"

#include <cstddef>
#include <cstdint>

class ConstantString
{
public:
    ConstantString() = default;
    ConstantString(const char* text, MemLabelId label) { assign(text, label); }
    ConstantString(const ConstantString& other) { assign(other); }
    ConstantString& operator=(const ConstantString& other)
    {
        assign(other);
        return *this;
    }
    ~ConstantString() { release(); }

    // Releases the current text, then shares the common copy of text or allocates a counted copy
    // under label. A null text leaves the string unset.
    void assign(const char* text, MemLabelId label);
    void assign(const ConstantString& other);
    // Drops this string's share of its text; the string becomes unset (c_str() null).
    void release();
    // Releases, then refers to the common empty string.
    void clear_to_empty();

    // Null for an unset string.
    const char* c_str() const { return m_Text; }
    bool empty() const { return m_Text == nullptr || m_Text[0] == '\0'; }
    // True for text in the common block (unset strings are not).
    bool is_common() const;
    // True for a counted heap copy.
    bool owns_data() const { return m_Text != nullptr && !is_common(); }
    // Copies sharing a heap text; 0 for common or unset strings.
    int32_t get_ref_count() const;
    // Label of a heap text, or the String label.
    MemLabelId get_memory_label() const;

    // Bytes a heap copy of a text of the given length takes: the count, the label, the text, NUL.
    static constexpr size_t HeapBlockSize(size_t length) { return length + kHeaderSize + 1; }
    static constexpr size_t kHeaderSize = 8;

private:
    const char* m_Text = nullptr;
};

// Texts compare by content; equal pointers (two common strings) compare without reading them.
bool operator==(const ConstantString& a, const ConstantString& b);
bool operator==(const ConstantString& a, const char* text);
