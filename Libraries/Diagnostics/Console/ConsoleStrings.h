#pragma once
// Text helpers both halves of the developer console use: a fixed text as a script string, and parts
// joined in order (a null part counts as empty).
#include "StandIns/ScriptRuntime/String.h"

#include <initializer_list>

namespace OstrevanDiagnostics::ConsoleStrings
{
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
