#pragma once
// DebugParameterEntry: one parameter of a method the developer console calls: its type, its name and the
// argument text the console shows and edits. The text starts as the own text of the parameter's
// ParameterDefaultAttribute value (not DebugValueText.ToText: a float default shows unformatted), else as
// DebugValueText.DefaultText of its type. Main thread.
#include "StandIns/ScriptRuntime/ParameterInfo.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class DebugParameterEntry final : public System::Object
{
    SCRIPT_CLASS(DebugParameterEntry, System::Object)

public:
    // A null parameter raises NullReferenceException.
    void Ctor(ScriptRuntime::Ref<System::Reflection::ParameterInfo> parameter);
    // The argument the text stands for: DebugValueText.Parse's value and errors.
    ScriptRuntime::Ref<System::Object> get_Value();

    ScriptRuntime::Ref<System::Type> parameterType;
    ScriptRuntime::Ref<System::String> parameterName;
    ScriptRuntime::Ref<System::String> text;
};
} // namespace OstrevanDiagnostics
