#pragma once
// Text helpers the developer console and the run log use: a fixed text as a script string, parts joined
// in order (a null part counts as empty), and the UTF-8 byte-order mark.
#include "StandIns/ScriptRuntime/String.h"

#include <initializer_list>
#include <string_view>

namespace OstrevanDiagnostics::ConsoleStrings
{
// What a UTF-8 writer puts in front of a new file or stream, and a reader skips.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

inline ScriptRuntime::Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

inline ScriptRuntime::Ref<System::String> Joined(std::initializer_list<ScriptRuntime::Ref<System::String>> parts)
{
    ScriptRuntime::Ref<System::String> joined = System::String::Empty();
    for (const ScriptRuntime::Ref<System::String>& part : parts)
        joined = System::String::Concat(joined.Get(), part.Get());
    return joined;
}
} // namespace OstrevanDiagnostics::ConsoleStrings
