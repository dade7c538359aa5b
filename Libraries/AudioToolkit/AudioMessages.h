#pragma once
// The audio toolkit's message texts: a fixed prefix, the quoted name or id the message concerns and a
// fixed suffix.
#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanAudio::AudioMessages
{
inline ScriptRuntime::Ref<System::String> Naming(const char* prefix, const ScriptRuntime::Ref<System::String>& name,
                                                 const char* suffix = "")
{
    const ScriptRuntime::Ref<System::String> quoted = Ostrevan::StringQuote::Quote(name);
    const ScriptRuntime::Ref<System::String> head = System::String::Concat(System::String::FromUtf8(prefix).Get(), quoted.Get());
    return System::String::Concat(head.Get(), System::String::FromUtf8(suffix).Get());
}
} // namespace OstrevanAudio::AudioMessages
