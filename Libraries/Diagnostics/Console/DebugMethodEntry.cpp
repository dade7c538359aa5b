/*
 * Fills the entry of one callable method and tells from its return type whether a call yields a
 * result to show.
 */
#include "Libraries/Diagnostics/Console/DebugMethodEntry.h"

#include "Libraries/Diagnostics/Console/DebugValueText.h"

namespace OstrevanDiagnostics
{
void DebugMethodEntry::Ctor(
    ScriptRuntime::Ref<System::Reflection::MethodInfo> reflected, ScriptRuntime::Ref<System::Attribute> marking,
    ScriptRuntime::Ref<System::Collections::Generic::List<DebugParameterEntry>> parameterEntries,
    ScriptRuntime::Ref<System::Type> resultType)
{
    System::Object::Ctor();
    method = reflected;
    attribute = marking;
    parameters = parameterEntries;
    returnType = resultType;
    // Empty until a call's result is stored, so the text is not null before then.
    resultText = System::String::FromUtf8("");
}

bool DebugMethodEntry::get_HasValue()
{
    // A missing return type counts as no result, because IsNoValue accepts null.
    return !DebugValueText::IsNoValue(returnType);
}
} // namespace OstrevanDiagnostics
