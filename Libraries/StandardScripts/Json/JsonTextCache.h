#pragma once
// One parse's texts made once each: documents repeat their keys and short values many times, and a script
// string is immutable, so every occurrence can share one. Bounded, so hostile input costs no more memory
// than distinct strings would. Local to one parse; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Ostrevan
{
class JsonTextCache
{
public:
    ScriptRuntime::Ref<System::String> Get(std::u16string_view text)
    {
        if (text.size() > kLongestShared)
            return System::String::New(text);
        const uint32_t hash = HashOf(text);
        if (!m_Slots.empty())
            for (size_t i = hash & (m_Slots.size() - 1);; i = (i + 1) & (m_Slots.size() - 1))
            {
                const Slot& slot = m_Slots[i];
                if (slot.text.IsNull())
                    break;
                if (slot.hash == hash && slot.text->View() == text)
                    return slot.text;
            }
        ScriptRuntime::Ref<System::String> made = System::String::New(text);
        if (m_Count < kMostShared)
            Insert(hash, made);
        return made;
    }

private:
    static constexpr size_t kLongestShared = 32;
    static constexpr size_t kMostShared = 4096;

    // Open addressing with linear probing, at most half full; an empty slot has no text.
    struct Slot
    {
        uint32_t hash = 0;
        ScriptRuntime::Ref<System::String> text;
    };

    static uint32_t HashOf(std::u16string_view text)
    {
        uint32_t hash = 2166136261u; // FNV-1a over the code units
        for (char16_t unit : text)
            hash = (hash ^ unit) * 16777619u;
        return hash ^ (hash >> 15);
    }

    void Insert(uint32_t hash, const ScriptRuntime::Ref<System::String>& text)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
        {
            std::vector<Slot> old = std::move(m_Slots);
            m_Slots.assign(old.empty() ? 64 : old.size() * 2, Slot());
            for (Slot& slot : old)
                if (!slot.text.IsNull())
                    Place(slot.hash, std::move(slot.text));
        }
        Place(hash, text);
        ++m_Count;
    }

    void Place(uint32_t hash, ScriptRuntime::Ref<System::String> text)
    {
        size_t i = hash & (m_Slots.size() - 1);
        while (!m_Slots[i].text.IsNull())
            i = (i + 1) & (m_Slots.size() - 1);
        m_Slots[i].hash = hash;
        m_Slots[i].text = std::move(text);
    }

    std::vector<Slot> m_Slots; // a power of two long, or empty
    size_t m_Count = 0;
};
} // namespace Ostrevan
