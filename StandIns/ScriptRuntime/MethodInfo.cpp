#include "StandIns/ScriptRuntime/MethodInfo.h"

#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Invoke.h"
#include "StandIns/ScriptRuntime/Method.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstdint>
#include <string>

namespace System::Reflection
{
namespace MethodInfoCpp
{
// What the invoker gets for one argument object, and where a by-reference object parameter writes.
struct Argument
{
    void* pointer = nullptr;
    Object* slot = nullptr;
    bool writesBack = false;
};

[[noreturn]] void ThrowConversion(const ScriptRuntime::Class* from, const ScriptRuntime::Class* to)
{
    ScriptRuntime::ThrowArgument(std::string("Object of type '") + from->GetFullName() +
                                 "' cannot be converted to type '" + to->GetFullName() + "'.");
}

// A value parameter takes a box of exactly its class (a missing one: a default value, boxed afresh);
// a reference parameter an instance of its class or null.
void Convert(const ScriptRuntime::Type* type, ScriptRuntime::Ref<Object>& element, Argument& argument)
{
    ScriptRuntime::Class* cls = type->GetClass();
    Object* object = element.GetObject();
    if (cls->IsValueType())
    {
        if (object == nullptr)
        {
            ScriptRuntime::BoxedValue* box = ScriptRuntime::BoxedValue::Create(cls);
            if (box == nullptr)
                ScriptRuntime::Detail::ThrowOutOfMemory();
            element = ScriptRuntime::Ref<Object>::Adopt(box); // a by-reference parameter writes into it
            object = box;
        }
        else if (object->GetClass() != cls)
            ThrowConversion(object->GetClass(), cls);
        argument.pointer = ScriptRuntime::UnboxAddress(object);
        return;
    }
    if (object != nullptr && !ScriptRuntime::IsInstanceOfClass(object, cls))
        ThrowConversion(object->GetClass(), cls);
    argument.slot = object;
    argument.writesBack = type->IsByRef();
    argument.pointer = argument.writesBack ? static_cast<void*>(&argument.slot) : object;
}

void CheckTarget(const ScriptRuntime::Method* method, const Object* target)
{
    if (method->IsStatic())
        return;
    if (target == nullptr)
        ScriptRuntime::ThrowReflection<TargetException>("Non-static method requires a target.");
    if (!ScriptRuntime::IsTargetOf(method, target))
        ScriptRuntime::ThrowReflection<TargetException>("Object does not match target type.");
}

constexpr int32_t kMaxArguments = 16;
} // namespace MethodInfoCpp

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
    return HashOfRecord(m_RuntimeMethod);
}

ScriptRuntime::Ref<String> MethodInfo::ToString()
{
    if (m_RuntimeMethod == nullptr)
        return String::FromUtf8("");
    return QualifiedName(m_RuntimeMethod->GetClass(), m_RuntimeMethod->GetName());
}

ScriptRuntime::Ref<String> MethodInfo::get_Name()
{
    return String::FromUtf8(m_RuntimeMethod->GetName());
}

ScriptRuntime::Ref<Type> MethodInfo::get_DeclaringType()
{
    return m_RuntimeMethod->GetClass()->GetSystemType();
}

ScriptRuntime::Ref<Type> MethodInfo::get_ReturnType()
{
    return TypeObjectOf(m_RuntimeMethod->GetReturnType());
}

bool MethodInfo::get_IsStatic()
{
    return m_RuntimeMethod->IsStatic();
}

bool MethodInfo::get_IsPublic()
{
    return HasAccess(m_RuntimeMethod->GetFlags(), ScriptRuntime::kMethodPublic);
}

bool MethodInfo::get_IsPrivate()
{
    return HasAccess(m_RuntimeMethod->GetFlags(), ScriptRuntime::kMethodPrivate);
}

bool MethodInfo::get_IsFamily()
{
    return HasAccess(m_RuntimeMethod->GetFlags(), ScriptRuntime::kMethodFamily);
}

bool MethodInfo::get_IsVirtual()
{
    return m_RuntimeMethod->IsVirtual();
}

bool MethodInfo::get_IsAbstract()
{
    return m_RuntimeMethod->IsAbstract();
}

ScriptRuntime::Ref<Object> MethodInfo::Invoke(ScriptRuntime::Ref<Object> target,
                                              ScriptRuntime::Ref<Array<Object>> parameters)
{
    const ScriptRuntime::Method* method = m_RuntimeMethod;
    const int32_t count = method->GetParamCount();
    if ((parameters.IsNull() ? 0 : parameters->Length()) != count)
        ScriptRuntime::ThrowReflection<TargetParameterCountException>("Parameter count mismatch.");
    if (count > MethodInfoCpp::kMaxArguments)
        ScriptRuntime::ThrowNotSupported("too many parameters for an invocation with object arguments");
    MethodInfoCpp::CheckTarget(method, target.GetObject());
    MethodInfoCpp::Argument arguments[MethodInfoCpp::kMaxArguments];
    void* pointers[MethodInfoCpp::kMaxArguments] = {};
    for (int32_t i = 0; i < count; ++i)
    {
        MethodInfoCpp::Convert(method->GetParamType(i), (*parameters)[i], arguments[i]);
        pointers[i] = arguments[i].pointer;
    }
    System::Exception* exception = nullptr;
    System::Object* result = ScriptRuntime::InvokeMethod(method, method->IsStatic() ? nullptr : target.GetObject(),
                                                         nullptr, pointers, &exception);
    if (exception != nullptr)
    {
        ScriptRuntime::Ref<TargetInvocationException> wrapper = ScriptRuntime::New<TargetInvocationException>(
            String::FromUtf8("Exception has been thrown by the target of an invocation."),
            ScriptRuntime::Ref<System::Exception>(exception));
        ScriptRuntime::Raise(wrapper);
    }
    for (int32_t i = 0; i < count; ++i)
        if (arguments[i].writesBack)
            (*parameters)[i] = arguments[i].slot;
    return ScriptRuntime::Ref<Object>(result);
}

void MethodInfo::GetAttributeSources(bool inherit, ScriptRuntime::RuntimeVector<int32_t>& sources)
{
    for (const ScriptRuntime::Method* method = m_RuntimeMethod; method != nullptr;)
    {
        sources.push_back(method->GetAttributeInfo());
        const ScriptRuntime::Method* overridden = inherit ? method->GetClass()->FindOverriddenMethod(method) : nullptr;
        method = overridden != nullptr && !overridden->GetClass()->IsInterface() ? overridden : nullptr;
    }
}
} // namespace System::Reflection
