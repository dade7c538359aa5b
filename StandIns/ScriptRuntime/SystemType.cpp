#include "StandIns/ScriptRuntime/SystemType.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/String.h"

namespace System
{
ScriptRuntime::Ref<String> Type::ToString()
{
    return String::FromUtf8(m_RuntimeClass ? m_RuntimeClass->GetFullName() : "");
}
} // namespace System
