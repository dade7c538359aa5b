#pragma once
// System.Reflection.MethodInfo: the reflection object that stands for one registered method (what a
// delegate's Method property gives). Made on request; two made for one method compare equal.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace ScriptRuntime
{
class Method;
}

namespace System::Reflection
{
class MethodInfo final : public Object
{
    SCRIPT_CLASS(MethodInfo, Object)

public:
    // Null for a null method.
    static ScriptRuntime::Ref<MethodInfo> For(const ScriptRuntime::Method* method);

    const ScriptRuntime::Method* GetRuntimeMethod() const { return m_RuntimeMethod; }
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    ScriptRuntime::Ref<String> ToString() override; // "Namespace.Class::Method"

private:
    const ScriptRuntime::Method* m_RuntimeMethod = nullptr;
};
} // namespace System::Reflection
