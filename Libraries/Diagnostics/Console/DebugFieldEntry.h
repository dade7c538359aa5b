#pragma once
// DebugFieldEntry: what the developer console keeps for one field a component marks for it: the field,
// the marking attribute, the field's type and the text of the value last shown. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class DebugFieldEntry final : public System::Object
{
    SCRIPT_CLASS(DebugFieldEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Reflection::FieldInfo> field, ScriptRuntime::Ref<System::Attribute> marking,
              ScriptRuntime::Ref<System::Type> fieldType);
    // Every field has a value to show.
    bool get_HasValue();

    ScriptRuntime::Ref<System::Reflection::FieldInfo> member;
    ScriptRuntime::Ref<System::Attribute> attribute;
    ScriptRuntime::Ref<System::Type> valueType;
    ScriptRuntime::Ref<System::String> valueText;
    // The value valueText was last made from, that text and its row's text (C++ only): a value read
    // again that shows alike keeps them (DebugValueText::ShowsAlike) while nothing else set valueText.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Object> shownValue;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> shownText;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> rowText;
    // The member's name as last read and the member it was read from (C++ only): a row shows it twice
    // an event, and each read of the name makes a new text.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Reflection::FieldInfo> namedMember;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> nameText;
};
} // namespace OstrevanDiagnostics
