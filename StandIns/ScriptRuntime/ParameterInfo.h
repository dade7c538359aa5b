#pragma once
// System.Reflection.ParameterInfo: one parameter of a registered method, with its position, type, name
// and attributes. A method record holds only its parameter types; the names and the parameters' own
// attributes are described apart (DescribeParameter), by the registration of methods that carry script
// attributes (what reflection over marked members reads); a parameter never described has an empty name
// and no attributes. Made on request; any thread after start-up (the descriptions are written at
// registration, main thread).
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Attribute.h"
#include "StandIns/ScriptRuntime/MemberInfo.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <new>

namespace ScriptRuntime
{
class Method;
}

namespace System::Reflection
{
// A member kind of its own here only so that the attribute lookups of MemberInfo serve parameters too:
// member searches never list parameters.
class ParameterInfo final : public MemberInfo
{
    SCRIPT_CLASS(ParameterInfo, MemberInfo)

public:
    // MethodInfo.GetParameters: one per parameter in declaration order (an empty array for none). A null
    // method raises NullReferenceException.
    static ScriptRuntime::Ref<Array<ParameterInfo>> GetParameters(ScriptRuntime::Ref<MethodInfo> method);

    ScriptRuntime::Ref<String> get_Name() override; // empty when the registration gave none
    // The declaring type of the method.
    ScriptRuntime::Ref<Type> get_DeclaringType() override;
    ScriptRuntime::Ref<Type> get_ParameterType();
    int32_t get_Position();
    ScriptRuntime::Ref<MethodInfo> get_Member();
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;
    // A parameter's attributes are its own: nothing is inherited from overridden methods' parameters.
    void GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources) override;

private:
    const ScriptRuntime::Method* m_RuntimeMethod = nullptr;
    int32_t m_Position = 0;
};
} // namespace System::Reflection

namespace ScriptRuntime
{
// Registration only (main thread, start-up): the name of a method's parameter at that position.
void DescribeParameter(const Method* method, int32_t position, const char* name);
// And one attribute the parameter carries, constructed from the arguments when asked for.
template <class A, class... Args> void DescribeParameterAttribute(const Method* method, int32_t position, Args... args);

namespace Detail
{
void AddParameterAttribute(const Method* method, int32_t position, AttributeFactory* factory);
} // namespace Detail

template <class A, class... Args> void DescribeParameterAttribute(const Method* method, int32_t position, Args... args)
{
    using Factory = AttributeFactoryOf<A, Args...>;
    void* memory = AllocateWithLabel(sizeof(Factory), kRuntimeLabel, alignof(Factory), __FILE__, __LINE__);
    Detail::AddParameterAttribute(method, position, new (memory) Factory(args...));
}
} // namespace ScriptRuntime
