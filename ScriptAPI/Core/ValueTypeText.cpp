/*
 * Turns one float into script text: a null format becomes an empty one, then the boxed value goes
 * through the runtime's formatter.
 */
#include "ScriptAPI/Core/ValueTypeText.h"

#include <string>

namespace QuarnEngine
{
ScriptRuntime::Ref<System::String> FormatComponentText(float value, ScriptRuntime::Ref<System::String> format)
{
    const std::string formatText = format.IsNull() ? std::string() : format->ToUtf8();
    ScriptRuntime::Ref<System::Object> boxed = ScriptRuntime::Box(value);
    return System::String::FromUtf8(ScriptRuntime::FormatValueToUtf8(boxed.Get(), formatText));
}
} // namespace QuarnEngine
