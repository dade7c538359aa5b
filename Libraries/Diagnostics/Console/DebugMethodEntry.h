#pragma once
// DebugMethodEntry: what the developer console keeps for one method a component marks for calling: the
// method, the marking attribute, one parameter entry per parameter in declaration order, the return type
// and the text of the last call's result. Main thread.
#include "Libraries/Diagnostics/Console/DebugParameterEntry.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class DebugMethodEntry final : public System::Object
{
    SCRIPT_CLASS(DebugMethodEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Reflection::MethodInfo> reflected,
              ScriptRuntime::Ref<System::Attribute> marking,
              ScriptRuntime::Ref<System::Collections::Generic::List<DebugParameterEntry>> parameterEntries,
              ScriptRuntime::Ref<System::Type> resultType);
    // Whether the method returns a value (a result row to show): the return type is not System.Void.
    bool get_HasValue();

    ScriptRuntime::Ref<System::Reflection::MethodInfo> method;
    ScriptRuntime::Ref<System::Attribute> attribute;
    ScriptRuntime::Ref<System::Collections::Generic::List<DebugParameterEntry>> parameters;
    ScriptRuntime::Ref<System::Type> returnType;
    ScriptRuntime::Ref<System::String> resultText;
};
} // namespace OstrevanDiagnostics
