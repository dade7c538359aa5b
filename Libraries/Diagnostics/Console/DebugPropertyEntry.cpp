/*
 * Fills the entry of one property and tells from its type alone, without running the getter,
 * whether there is something to show.
 */
#include "Libraries/Diagnostics/Console/DebugPropertyEntry.h"

#include "Libraries/Diagnostics/Console/DebugValueText.h"

namespace OstrevanDiagnostics
{
void DebugPropertyEntry::Ctor(ScriptRuntime::Ref<System::Reflection::PropertyInfo> property,
                              ScriptRuntime::Ref<System::Attribute> marking,
                              ScriptRuntime::Ref<System::Type> propertyType)
{
    System::Object::Ctor();
    member = property;
    attribute = marking;
    valueType = propertyType;
    // Starts as empty text; the hidden cache fields are not set here.
    valueText = System::String::FromUtf8("");
}

bool DebugPropertyEntry::get_HasValue()
{
    return !DebugValueText::IsNoValue(valueType);
}
} // namespace OstrevanDiagnostics
