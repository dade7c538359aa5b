/*
 * Fills the entry of one field and tells from the stored type, not from the field's current value,
 * whether there is something to show.
 */
#include "Libraries/Diagnostics/Console/DebugFieldEntry.h"

#include "Libraries/Diagnostics/Console/DebugValueText.h"

namespace OstrevanDiagnostics
{
void DebugFieldEntry::Ctor(ScriptRuntime::Ref<System::Reflection::FieldInfo> field,
                           ScriptRuntime::Ref<System::Attribute> marking, ScriptRuntime::Ref<System::Type> fieldType)
{
    System::Object::Ctor();
    member = field;
    attribute = marking;
    valueType = fieldType;
    // Starts as empty text, so a reader gets a string before the first value is shown.
    valueText = System::String::FromUtf8("");
}

bool DebugFieldEntry::get_HasValue()
{
    return !DebugValueText::IsNoValue(valueType);
}
} // namespace OstrevanDiagnostics
