#include "StandIns/ScriptRuntime/MethodInfo.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"

#include <cstdint>
#include <string>

namespace System::Reflection
{
ScriptRuntime::Ref<MethodInfo> MethodInfo::For(const ScriptRuntime::Method* method)
{
    if (method == nullptr)
        return ScriptRuntime::Ref<MethodInfo>();
    ScriptRuntime::Ref<MethodInfo> info = ScriptRuntime::New<MethodInfo>();
    info.Get()->m_RuntimeMethod = method;
    return info;
}

bool MethodInfo::Equals(Object* other)
{
    const MethodInfo* info = ScriptRuntime::As<MethodInfo>(other).Get();
    return info != nullptr && info->m_RuntimeMethod == m_RuntimeMethod;
}

int32_t MethodInfo::GetHashCode()
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(m_RuntimeMethod);
    return static_cast<int32_t>(bits ^ (bits >> 32));
}

ScriptRuntime::Ref<String> MethodInfo::ToString()
{
    if (m_RuntimeMethod == nullptr)
        return String::FromUtf8("");
    std::string text = m_RuntimeMethod->GetClass()->GetFullName();
    text += "::";
    text += m_RuntimeMethod->GetName();
    return String::FromUtf8(text.c_str());
}
} // namespace System::Reflection
