#pragma once
// One parse's texts made once each: documents repeat their keys and short values many times, and a script
// string is immutable, so every occurrence can share one. Bounded, so hostile input costs no more memory
// than distinct strings would. Local to one parse; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace Ostrevan
{
class JsonTextCache
{
public:
    ScriptRuntime::Ref<System::String> Get(std::u16string_view text)
    {
        if (text.size() > kLongestShared)
            return System::String::New(text);
        const auto found = m_Texts.find(text);
        if (found != m_Texts.end())
            return found->second;
        ScriptRuntime::Ref<System::String> made = System::String::New(text);
        if (m_Texts.size() < kMostShared)
            m_Texts.emplace(std::u16string(text), made);
        return made;
    }

private:
    static constexpr size_t kLongestShared = 32;
    static constexpr size_t kMostShared = 4096;

    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
    };
    std::unordered_map<std::u16string, ScriptRuntime::Ref<System::String>, Hash, std::equal_to<>> m_Texts;
};
} // namespace Ostrevan
