#pragma once
// System.Reflection.PropertyInfo over the runtime's properties, which are methods named get_X and set_X
// (README "Properties"): a property is a readable get_X (no parameters, a result) with the set_X of one
// parameter of the same type when the class has it. Its attributes are its getter's (a marker on a
// property is written on get_X). Made on request; any thread.
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/MemberInfo.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace ScriptRuntime
{
class Method;
}

namespace System::Reflection
{
// Member searches (Type.GetMembers) list the accessors, not the property: GetProperties finds these.
class PropertyInfo final : public MemberInfo
{
    SCRIPT_CLASS(PropertyInfo, MemberInfo)

public:
    // Type.GetProperties(flags): the properties whose getters Type.GetMethods(flags) finds, in that order.
    // A null type raises NullReferenceException.
    static ScriptRuntime::Ref<Array<PropertyInfo>> GetProperties(ScriptRuntime::Ref<Type> type, BindingFlags flags);
    // The property a getter reads; null for a method that is no getter.
    static ScriptRuntime::Ref<PropertyInfo> ForGetter(ScriptRuntime::Ref<MethodInfo> getter);

    ScriptRuntime::Ref<String> get_Name() override; // the getter's name without "get_"
    ScriptRuntime::Ref<Type> get_DeclaringType() override;
    ScriptRuntime::Ref<Type> get_PropertyType();
    bool get_CanRead() { return true; }
    bool get_CanWrite() { return m_Setter != nullptr; }
    ScriptRuntime::Ref<MethodInfo> GetGetMethod();
    ScriptRuntime::Ref<MethodInfo> GetSetMethod(); // null for a read-only property
    // The getter's result on target (ignored for a static property); MethodInfo.Invoke's errors.
    ScriptRuntime::Ref<Object> GetValue(ScriptRuntime::Ref<Object> target);
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    void GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources) override;

private:
    const ScriptRuntime::Method* m_Getter = nullptr;
    const ScriptRuntime::Method* m_Setter = nullptr;
};
} // namespace System::Reflection
