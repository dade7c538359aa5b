#pragma once
// DebugDrawMethodEntry: one method that draws rows of its own in the developer console (it takes the
// console's layout cursor and returns it advanced). Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
class DebugDrawMethodEntry final : public System::Object
{
    SCRIPT_CLASS(DebugDrawMethodEntry, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Reflection::MethodInfo> reflected);

    ScriptRuntime::Ref<System::Reflection::MethodInfo> method;
};
} // namespace OstrevanDiagnostics
