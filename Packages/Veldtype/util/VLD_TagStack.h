#pragma once
// VLD_TagStack: the values a kind of rich-text tag opens and closes, slot 0 holding the pass's default.
// VLD_FontStyleStack: how many tags of each on/off style are open. Both are copied whole into and out of
// the layout's saved states; a copied tag stack shares its slots with the live one (only the index,
// capacity and default item are copies), so restoring a copy brings back where the top was, not what
// the slots held. Main thread.
#include "Packages/Veldtype/util/VLD_TextEnums.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Veldtype
{
template <class T> class VLD_TagStack
{
public:
    VLD_TagStack() : VLD_TagStack(0) {}
    explicit VLD_TagStack(int32_t slots)
        : m_itemStack(std::make_shared<std::vector<T>>(static_cast<size_t>(slots))), m_capacity(slots)
    {
    }
    VLD_TagStack(const VLD_TagStack&) = default;
    VLD_TagStack(VLD_TagStack&&) noexcept = default;
    VLD_TagStack& operator=(VLD_TagStack&&) noexcept = default;
    // The saved states copy every stack at each break point, where the slots are mostly shared
    // already: the shared pointer is assigned only when it differs (each assignment counts twice).
    VLD_TagStack& operator=(const VLD_TagStack& other)
    {
        if (m_itemStack != other.m_itemStack)
            m_itemStack = other.m_itemStack;
        m_index = other.m_index;
        m_capacity = other.m_capacity;
        m_defaultItem = other.m_defaultItem;
        return *this;
    }

    void Clear() { m_index = 0; }
    void SetDefault(const T& item)
    {
        (*m_itemStack)[0] = item;
        m_index = 1;
    }
    // The fixed pair: an item past the slots is dropped, and the default in slot 0 is never removed.
    void Add(const T& item)
    {
        if (m_index < Length())
            (*m_itemStack)[static_cast<size_t>(m_index++)] = item;
    }
    T Remove()
    {
        if (--m_index <= 0)
        {
            m_index = 1;
            return (*m_itemStack)[0];
        }
        return (*m_itemStack)[static_cast<size_t>(m_index - 1)];
    }
    T CurrentItem() const { return (*m_itemStack)[m_index > 0 ? static_cast<size_t>(m_index - 1) : 0u]; }
    T PreviousItem() const { return (*m_itemStack)[m_index > 1 ? static_cast<size_t>(m_index - 2) : 0u]; }

    // The growing pair: the slots double (4 from none) when the index reaches the believed capacity.
    void Push(const T& item)
    {
        if (m_index == m_capacity)
        {
            m_capacity = m_capacity == 0 ? 4 : m_capacity * 2;
            auto grown = std::make_shared<std::vector<T>>(*m_itemStack);
            grown->resize(static_cast<size_t>(m_capacity));
            m_itemStack = std::move(grown);
        }
        (*m_itemStack)[static_cast<size_t>(m_index++)] = item;
    }
    T Pop()
    {
        if (m_index == 0)
            return T{};
        T& slot = (*m_itemStack)[static_cast<size_t>(--m_index)];
        T item = slot;
        slot = m_defaultItem;
        return item;
    }

    int32_t Index() const { return m_index; }
    int32_t Capacity() const { return m_capacity; }
    int32_t Length() const { return static_cast<int32_t>(m_itemStack->size()); }
    const T& DefaultItem() const { return m_defaultItem; }
    void SetDefaultItem(const T& item) { m_defaultItem = item; }

private:
    // Shared on copy: see the file comment.
    std::shared_ptr<std::vector<T>> m_itemStack;
    int32_t m_index = 0;
    int32_t m_capacity = 0;
    T m_defaultItem{};
};

struct VLD_FontStyleStack
{
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikethrough = 0;
    uint8_t highlight = 0;
    uint8_t superscript = 0;
    uint8_t subscript = 0;

    void Clear() { *this = VLD_FontStyleStack{}; }
    // The counter's new value; 0 and no change for a style without a counter.
    uint8_t Add(VLD_FontStyles style)
    {
        uint8_t* counter = CounterOf(style);
        return counter != nullptr ? ++*counter : 0;
    }
    uint8_t Remove(VLD_FontStyles style)
    {
        uint8_t* counter = CounterOf(style);
        if (counter == nullptr)
            return 0;
        *counter = *counter < 2 ? 0 : static_cast<uint8_t>(*counter - 1);
        return *counter;
    }

private:
    uint8_t* CounterOf(VLD_FontStyles style)
    {
        switch (style)
        {
        case VLD_FontStyles::Bold: return &bold;
        case VLD_FontStyles::Italic: return &italic;
        case VLD_FontStyles::Underline: return &underline;
        case VLD_FontStyles::Strikethrough: return &strikethrough;
        case VLD_FontStyles::Highlight: return &highlight;
        case VLD_FontStyles::Superscript: return &superscript;
        case VLD_FontStyles::Subscript: return &subscript;
        default: return nullptr;
        }
    }
};
} // namespace Veldtype
