#pragma once
// The class library's reflection: System.Type's queries (SystemType.h), MemberInfo and FieldInfo
// (MemberInfo.h), MethodInfo (MethodInfo.h), Delegate.CreateDelegate (Delegate.h), and the exceptions
// reflection raises, declared here.
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/MemberInfo.h"
#include "StandIns/ScriptRuntime/MethodInfo.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <string_view>

namespace System::Reflection
{
// More than one member matches a lookup by name (or an element carries two attributes where one is asked for).
class AmbiguousMatchException final : public SystemException
{
    SCRIPT_CLASS(AmbiguousMatchException, SystemException)
};

// MethodInfo.Invoke without a target for an instance method, or with one of another class.
class TargetException final : public SystemException
{
    SCRIPT_CLASS(TargetException, SystemException)
};

// MethodInfo.Invoke given more or fewer arguments than the method has parameters.
class TargetParameterCountException final : public SystemException
{
    SCRIPT_CLASS(TargetParameterCountException, SystemException)
};

// What MethodInfo.Invoke raises when the invoked method raised: that exception is the inner one.
class TargetInvocationException final : public SystemException
{
    SCRIPT_CLASS(TargetInvocationException, SystemException)
};
} // namespace System::Reflection

namespace ScriptRuntime
{
class Image;

[[noreturn]] void ThrowAmbiguousMatch();
// Raises an exception of the reflection class T (one declared above) with that message.
template <class T> [[noreturn]] void ThrowReflection(std::string_view message)
{
    Raise(CreateException(ClassOf<T>(), message));
}

namespace Detail
{
// Runtime start-up, after the exceptions and attributes of the core library registered.
void RegisterReflectionClasses(Image* corlib);
} // namespace Detail
} // namespace ScriptRuntime
