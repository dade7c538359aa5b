#pragma once
// Script exceptions. Script code raises a System::Exception (or subclass) object with Raise(); it
// travels as a C++ exception of type ManagedException, which carries the managed object. Every entry
// from the engine into script code catches it and hands the object back (see Invoke.h); nothing
// script-made ever unwinds into engine code.
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>
#include <string_view>

namespace System
{
class String;

class Exception : public Object
{
    SCRIPT_CLASS(Exception, Object)

public:
    void Ctor() { Object::Ctor(); }
    void Ctor(ScriptRuntime::Ref<String> message);
    void Ctor(ScriptRuntime::Ref<String> message, ScriptRuntime::Ref<Exception> innerException);

    virtual ScriptRuntime::Ref<String> GetMessage() { return m_Message; }
    ScriptRuntime::Ref<String> GetStackTrace() const { return m_StackTrace; }
    ScriptRuntime::Ref<Exception> GetInnerException() const { return m_InnerException; }
    ScriptRuntime::Ref<String> ToString() override; // "Namespace.Class: message"
    // The result code that stands for the exception outside script code.
    int32_t get_HResult() const { return m_HResult; }
    void set_HResult(int32_t value) { m_HResult = value; }

    // Runtime internals: the trace is captured from the shadow stack when first raised.
    void SetMessage(ScriptRuntime::Ref<String> message)
    {
        m_Message = static_cast<ScriptRuntime::Ref<String>&&>(message);
    }
    void SetStackTrace(ScriptRuntime::Ref<String> trace)
    {
        m_StackTrace = static_cast<ScriptRuntime::Ref<String>&&>(trace);
    }

private:
    ScriptRuntime::Ref<String> m_Message;
    ScriptRuntime::Ref<Exception> m_InnerException;
    ScriptRuntime::Ref<String> m_StackTrace;
    int32_t m_HResult = static_cast<int32_t>(0x80131500u); // the class library's generic failure code
};

#define SCRIPT_RUNTIME_DECLARE_EXCEPTION(Name, Base)                                                                   \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        SCRIPT_CLASS(Name, Base)                                                                                       \
    };

SCRIPT_RUNTIME_DECLARE_EXCEPTION(SystemException, Exception)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(ApplicationException, Exception)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(NullReferenceException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(IndexOutOfRangeException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(InvalidOperationException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(InvalidCastException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(NotSupportedException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(NotImplementedException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(FormatException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(ArithmeticException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(OverflowException, ArithmeticException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(DivideByZeroException, ArithmeticException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(OutOfMemoryException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(KeyNotFoundException, SystemException) // System.Collections.Generic
SCRIPT_RUNTIME_DECLARE_EXCEPTION(ObjectDisposedException, InvalidOperationException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(MemberAccessException, SystemException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(MissingMemberException, MemberAccessException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(MissingMethodException, MissingMemberException)
SCRIPT_RUNTIME_DECLARE_EXCEPTION(TypeLoadException, SystemException)

#undef SCRIPT_RUNTIME_DECLARE_EXCEPTION

class ArgumentException : public SystemException
{
    SCRIPT_CLASS(ArgumentException, SystemException)

public:
    using SystemException::Ctor;
    void Ctor(ScriptRuntime::Ref<String> message, ScriptRuntime::Ref<String> paramName);
    ScriptRuntime::Ref<String> GetParamName() const { return m_ParamName; }
    ScriptRuntime::Ref<String> GetMessage() override; // the message, then the parameter name

private:
    ScriptRuntime::Ref<String> m_ParamName;
};

class ArgumentNullException : public ArgumentException
{
    SCRIPT_CLASS(ArgumentNullException, ArgumentException)
};

class ArgumentOutOfRangeException : public ArgumentException
{
    SCRIPT_CLASS(ArgumentOutOfRangeException, ArgumentException)
};
} // namespace System

namespace ScriptRuntime
{
class Class;
class Image;

// The C++ carrier of a managed exception. Catch it by const reference in script code:
//   catch (const ScriptRuntime::ManagedException& e) { if (!e.Is<System::ArgumentException>()) throw; ... }
class ManagedException
{
public:
    explicit ManagedException(Ref<System::Exception> exception)
        : m_Exception(static_cast<Ref<System::Exception>&&>(exception))
    {
    }

    System::Exception* Get() const { return m_Exception.Get(); }
    const Ref<System::Exception>& GetRef() const { return m_Exception; }
    template <class T> bool Is() const;
    template <class T> T* As() const { return Is<T>() ? static_cast<T*>(m_Exception.Get()) : nullptr; }

private:
    Ref<System::Exception> m_Exception;
};

bool IsInstanceOfClass(const System::Object* object, const Class* cls);
template <class T> bool ManagedException::Is() const
{
    return IsInstanceOfClass(m_Exception.GetObject(), ClassOf<T>());
}

// Raises a managed exception into script code (captures the stack trace unless it has one).
[[noreturn]] void Raise(System::Exception* exception);
[[noreturn]] inline void Raise(const Ref<System::Exception>& exception)
{
    Raise(exception.Get());
}
template <class T> [[noreturn]] void Raise(const Ref<T>& exception)
{
    Raise(static_cast<System::Exception*>(exception.Get()));
}

// Creates an exception of a class (which must derive from System.Exception) with a UTF-8 message;
// the result is owned by the calling thread's deferred list. Null when the class is not an exception.
System::Exception* CreateException(Class* exceptionClass, std::string_view message);
System::Exception* CreateExceptionByName(Image* image, const char* nameSpace, const char* name,
                                         std::string_view message);
System::Exception* CreateArgumentNullException(std::string_view paramName);
// Raises a new exception of class T (a registered System.Exception class) with the UTF-8 message.
template <class T> [[noreturn]] void RaiseNew(std::string_view message)
{
    Raise(CreateException(ClassOf<T>(), message));
}

// Raising helpers for script code and native bindings (messages are UTF-8).
[[noreturn]] void ThrowNullReference();
[[noreturn]] void ThrowNullReference(std::string_view message);
[[noreturn]] void ThrowIndexOutOfRange();
[[noreturn]] void ThrowInvalidOperation(std::string_view message);
[[noreturn]] void ThrowArgument(std::string_view message, std::string_view paramName = {});
[[noreturn]] void ThrowArgumentNull(std::string_view paramName);
[[noreturn]] void ThrowArgumentOutOfRange(std::string_view paramName);
[[noreturn]] void ThrowNotSupported(std::string_view message);
[[noreturn]] void ThrowInvalidCast(const Class* from, const Class* to);
[[noreturn]] void ThrowMissingMethod(std::string_view message);

// Handler for exceptions no script caller caught and no engine entry took (finalisers, thread
// ends). The default writes one exception entry to the engine's log.
using UnhandledExceptionHandler = void (*)(System::Exception* exception);
void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);
void HandleUnhandledException(System::Exception* exception);
} // namespace ScriptRuntime
