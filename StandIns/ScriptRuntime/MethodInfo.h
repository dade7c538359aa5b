#pragma once
// System.Reflection.MethodInfo: the reflection object that stands for one registered method (what a
// delegate's Method property and Type.GetMethod give). Made on request; two made for one method
// compare equal.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/MemberInfo.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace ScriptRuntime
{
class Method;
}

namespace System::Reflection
{
class MethodInfo final : public MemberInfo
{
    SCRIPT_CLASS(MethodInfo, MemberInfo)

public:
    // Null for a null method.
    static ScriptRuntime::Ref<MethodInfo> For(const ScriptRuntime::Method* method);

    const ScriptRuntime::Method* GetRuntimeMethod() const { return m_RuntimeMethod; }
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    ScriptRuntime::Ref<String> ToString() override; // "Namespace.Class::Method"

    ScriptRuntime::Ref<String> get_Name() override;
    ScriptRuntime::Ref<Type> get_DeclaringType() override;
    ScriptRuntime::Ref<Type> get_ReturnType(); // System.Void for none
    bool get_IsStatic();
    bool get_IsPublic();
    bool get_IsPrivate();
    bool get_IsFamily(); // protected
    bool get_IsVirtual();
    bool get_IsAbstract();

    // Calls the method on target (ignored for static methods) with one object per parameter: boxed
    // values for value parameters (null: the default value), references for the rest; by-reference
    // and out parameters read their element and write the result back into it. Returns the result
    // (values boxed), null for none. Raises TargetParameterCountException for another number of
    // arguments, ArgumentException for an argument of another type, TargetException for a missing
    // target or one of another class, and TargetInvocationException (the method's exception inside)
    // when the method raises. Virtual methods run the target's override.
    ScriptRuntime::Ref<Object> Invoke(ScriptRuntime::Ref<Object> target, ScriptRuntime::Ref<Array<Object>> parameters);

    // With inherit, the attributes of the base methods it overrides come after its own.
    void GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources) override;

private:
    const ScriptRuntime::Method* m_RuntimeMethod = nullptr;
};
} // namespace System::Reflection
