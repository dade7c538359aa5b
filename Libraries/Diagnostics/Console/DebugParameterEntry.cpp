/*
 * Turns one reflected parameter into a type, a name and an editable text, and converts that text
 * back into an argument on request.
 */
#include "Libraries/Diagnostics/Console/DebugParameterEntry.h"

#include "Libraries/Diagnostics/Console/DebugValueText.h"
#include "ScriptAPI/Core/ParameterDefaultAttribute.h"

namespace OstrevanDiagnostics
{
void DebugParameterEntry::Ctor(ScriptRuntime::Ref<System::Reflection::ParameterInfo> parameter)
{
    System::Object::Ctor();
    // Checked first because the lines below read the type, name and attributes through it.
    if (parameter.IsNull())
        ScriptRuntime::ThrowNullReference();
    parameterType = parameter->get_ParameterType();
    parameterName = parameter->get_Name();
    ScriptRuntime::Ref<System::Array<System::Object>> defaults =
        parameter->GetCustomAttributes(ScriptRuntime::TypeOf<QuarnEngine::ParameterDefaultAttribute>(), false);
    ScriptRuntime::Ref<System::Object> value;
    // Without the attribute value stays null, which leads to the same starting text as an
    // attribute holding null.
    if (defaults->Length() > 0)
        value = ScriptRuntime::Cast<QuarnEngine::ParameterDefaultAttribute>((*defaults)[0])->get_Value();
    // A null default has no text form of its own: the type's starting text stands in.
    text = value.IsNull() ? DebugValueText::DefaultText(parameterType) : DebugValueText::OwnText(value);
}

ScriptRuntime::Ref<System::Object> DebugParameterEntry::get_Value()
{
    // Converted anew on each call, so edits to the text take effect and a malformed number raises
    // its error here.
    return DebugValueText::Parse(text, parameterType);
}
} // namespace OstrevanDiagnostics
