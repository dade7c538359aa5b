#pragma once
// Shortcuts for composite formatting (String.Format under the one invariant culture) and text comparison.
// Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class TextFormat : public System::Object
{
    SCRIPT_CLASS(TextFormat, System::Object)

public:
    // Placeholders {0}, {1:format}, ... over the arguments; a bad placeholder raises FormatException.
    static ScriptRuntime::Ref<System::String> Format(ScriptRuntime::Ref<System::String> format,
                                                     ScriptRuntime::Ref<System::Array<System::Object>> arguments);
    // The same; the runtime has one culture, so the provider changes nothing.
    static ScriptRuntime::Ref<System::String> Format(ScriptRuntime::Ref<System::Object> provider,
                                                     ScriptRuntime::Ref<System::String> format,
                                                     ScriptRuntime::Ref<System::Array<System::Object>> arguments);
    static ScriptRuntime::Ref<System::String> Format(ScriptRuntime::Ref<System::String> format,
                                                     ScriptRuntime::Ref<System::Object> argument);
    static ScriptRuntime::Ref<System::String> Format(ScriptRuntime::Ref<System::String> format,
                                                     ScriptRuntime::Ref<System::Object> first,
                                                     ScriptRuntime::Ref<System::Object> second);
    // Ordinal equality (two nulls are equal); with ignoreCase both lower-cased first, where a null text
    // raises NullReferenceException.
    static bool EqualsText(ScriptRuntime::Ref<System::String> a, ScriptRuntime::Ref<System::String> b, bool ignoreCase);
};
} // namespace Ostrevan
