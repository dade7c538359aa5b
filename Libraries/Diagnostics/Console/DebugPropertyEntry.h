#pragma once
// DebugPropertyEntry: what the developer console keeps for one property a component marks for it: the
// property, the marking attribute, the property's type and the text of the value last shown. Main thread.
#include "StandIns/ScriptRuntime/PropertyInfo.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class DebugPropertyEntry final : public System::Object
{
    SCRIPT_CLASS(DebugPropertyEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Reflection::PropertyInfo> property,
              ScriptRuntime::Ref<System::Attribute> marking, ScriptRuntime::Ref<System::Type> propertyType);
    // Every property has a value to show.
    bool get_HasValue();

    ScriptRuntime::Ref<System::Reflection::PropertyInfo> member;
    ScriptRuntime::Ref<System::Attribute> attribute;
    ScriptRuntime::Ref<System::Type> valueType;
    ScriptRuntime::Ref<System::String> valueText;
    // The value valueText was last made from, that text and its row's text (C++ only): a value read
    // again that shows alike keeps them (DebugValueText::ShowsAlike) while nothing else set valueText.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Object> shownValue;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> shownText;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> rowText;
    // The member's name, its getter and the empty argument list a read passes, and the member they
    // were resolved from (C++ only): a row shows the name and reads the value twice an event, and each
    // read of the name makes a new text, each read of the value through the property a new getter
    // object and argument array.
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Reflection::PropertyInfo> namedMember;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::String> nameText;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Reflection::MethodInfo> getter;
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Array<System::Object>> noArguments;
};
} // namespace OstrevanDiagnostics
