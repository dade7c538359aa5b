/*
 * Stores the reflected method that a console draw row is later invoked through.
 */
#include "Libraries/Diagnostics/Console/DebugDrawMethodEntry.h"

namespace OstrevanDiagnostics
{
void DebugDrawMethodEntry::Ctor(ScriptRuntime::Ref<System::Reflection::MethodInfo> reflected)
{
    System::Object::Ctor();
    method = reflected;
}
} // namespace OstrevanDiagnostics
