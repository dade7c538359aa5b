#pragma once
// The localization services' error log and their text of a string that may be null. Main thread.
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace LocalizationServiceDetail
{
inline std::string Utf8(const Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string("(none)");
}

inline void LogError(const std::string& message)
{
    QuarnEngine::Debug::LogError(System::String::FromUtf8(message));
}
} // namespace LocalizationServiceDetail
} // namespace Brenvik
