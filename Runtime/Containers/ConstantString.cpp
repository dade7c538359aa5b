/*
 * Implements a string that is one pointer, either unset, into the common block, or to the
 * characters of a counted heap block. The address alone tells which: owns_data is true for a
 * non-null pointer outside the common block, and only then is there a header to reach by stepping
 * back kHeaderSize bytes. The assign methods secure the new text before calling release on the old
 * one.
 */
#include "Runtime/Containers/ConstantString.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Containers/CommonStringBuffer.h"
#include "Runtime/Containers/CommonStringTable.h"

#include <atomic>
#include <cstring>
#include <new>

namespace ConstantStringLocal
{
constexpr const char* kSourceFile = "Runtime/Containers/ConstantString";
constexpr int kAllocationLine = 77;
constexpr size_t kBlockAlignment = 16;

// The header in front of a heap text; the text follows it at kHeaderSize.
struct Header
{
    std::atomic<int32_t> refCount;
    int32_t labelIdentifier;
};
// HeapBlockSize and HeaderOf both work from kHeaderSize, so the struct must have exactly that
// size.
static_assert(sizeof(Header) == ConstantString::kHeaderSize);
static_assert(std::atomic<int32_t>::is_always_lock_free);

Header* HeaderOf(const char* text)
{
    return reinterpret_cast<Header*>(const_cast<char*>(text) - ConstantString::kHeaderSize);
}
} // namespace ConstantStringLocal

bool ConstantString::is_common() const
{
    return m_Text != nullptr && IsInCommonStringBuffer(m_Text);
}

void ConstantString::assign(const char* text, MemLabelId label)
{
    using namespace ConstantStringLocal;
    // Copied first: text may be this string's own heap text, which the release frees.
    const char* common = FindCommonString(text);
    if (common == nullptr && text != nullptr)
    {
        // A four-character text takes 4 + 8 + 1 = 13 bytes: the header at 0, the characters from
        // 8, the NUL at 12.
        const size_t length = strlen(text);
        char* block = static_cast<char*>(
            AllocateWithLabel(HeapBlockSize(length), label, kBlockAlignment, kSourceFile, kAllocationLine));
        // The count starts at 1 for this string. The label is stored because the last owner,
        // possibly another object, needs it to free the block.
        Header* header = new (block) Header{{1}, label.identifier};
        (void)header;
        memcpy(block + kHeaderSize, text, length + 1);
        release();
        m_Text = block + kHeaderSize;
        return;
    }
    // Reached for a common text or null; neither needs an allocation or a count.
    release();
    m_Text = common;
}

void ConstantString::assign(const ConstantString& other)
{
    if (this == &other)
        return;
    // Counted before releasing: other may share this string's text.
    if (other.owns_data())
        ConstantStringLocal::HeaderOf(other.m_Text)->refCount.fetch_add(1, std::memory_order_relaxed);
    const char* text = other.m_Text;
    release();
    m_Text = text;
}

void ConstantString::release()
{
    using namespace ConstantStringLocal;
    if (owns_data())
    {
        Header* header = HeaderOf(m_Text);
        // acq_rel: the last owner sees every other owner's use of the text before freeing it.
        if (header->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        {
            // Read out first, since the header lies in the block being freed.
            const MemLabelId label(header->labelIdentifier);
            header->~Header();
            FreeWithLabel(header, label);
        }
    }
    // Common text is just forgotten. Being null afterwards, a second release, such as the
    // destructor's, does nothing.
    m_Text = nullptr;
}

void ConstantString::clear_to_empty()
{
    release();
    m_Text = CommonEmptyString();
}

int32_t ConstantString::get_ref_count() const
{
    return owns_data() ? ConstantStringLocal::HeaderOf(m_Text)->refCount.load(std::memory_order_relaxed) : 0;
}

MemLabelId ConstantString::get_memory_label() const
{
    return owns_data() ? MemLabelId(ConstantStringLocal::HeaderOf(m_Text)->labelIdentifier) : kMemString;
}

bool operator==(const ConstantString& a, const ConstantString& b)
{
    return operator==(a, b.c_str());
}

bool operator==(const ConstantString& a, const char* text)
{
    const char* mine = a.c_str();
    // Also makes two unset strings equal. An unset string and an empty one differ, because the
    // null test below returns false.
    if (mine == text)
        return true;
    if (mine == nullptr || text == nullptr)
        return false;
    return strcmp(mine, text) == 0;
}
