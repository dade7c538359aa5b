/*
 * Fills in, raises and reports script exceptions. Each throw helper makes an exception object,
 * gives it a message and ends in Raise, which records a stack trace and throws the object inside a
 * ManagedException. The Create functions stop one step earlier: they return the object, or null
 * when they cannot make one, and leave raising to the caller. An exception handed to
 * HandleUnhandledException goes to one handler shared by all threads, or to a default that writes
 * a log entry.
 */
#include "StandIns/ScriptRuntime/Exception.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/ShadowStack.h"
#include "StandIns/ScriptRuntime/String.h"
#include "Runtime/Logging/LogAssert.h"

#include <atomic>
#include <string>

namespace System
{
void Exception::Ctor(ScriptRuntime::Ref<String> message)
{
    Object::Ctor();
    m_Message = static_cast<ScriptRuntime::Ref<String>&&>(message);
}

void Exception::Ctor(ScriptRuntime::Ref<String> message, ScriptRuntime::Ref<Exception> innerException)
{
    // The shorter overload runs the base Ctor and stores the message, so only the inner exception
    // is left to set here.
    Ctor(static_cast<ScriptRuntime::Ref<String>&&>(message));
    m_InnerException = static_cast<ScriptRuntime::Ref<Exception>&&>(innerException);
}

// GetMessage is virtual, so a subclass's extra text shows up here: an ArgumentException with
// message "Bad" and parameter "key" gives its class name, ": Bad", then "Parameter name: key" on a
// new line. A null or empty message leaves the class name alone. The inner exception and the stack
// trace are not part of the text.
ScriptRuntime::Ref<String> Exception::ToString()
{
    std::string text = GetClass()->GetFullName();
    ScriptRuntime::Ref<String> message = GetMessage();
    if (!String::IsNullOrEmpty(message.Get()))
    {
        text += ": ";
        text += message.Get()->ToUtf8();
    }
    return String::FromUtf8(text);
}

void ArgumentException::Ctor(ScriptRuntime::Ref<String> message, ScriptRuntime::Ref<String> paramName)
{
    SystemException::Ctor(static_cast<ScriptRuntime::Ref<String>&&>(message));
    m_ParamName = static_cast<ScriptRuntime::Ref<String>&&>(paramName);
}

// The text is put together on every call and m_Message stays as it was set. Without a parameter
// name the stored message comes back unchanged, even when null; without a message the result is
// the "Parameter name: " line alone, with no leading line break.
ScriptRuntime::Ref<String> ArgumentException::GetMessage()
{
    ScriptRuntime::Ref<String> message = Exception::GetMessage();
    if (String::IsNullOrEmpty(m_ParamName.Get()))
        return message;
    std::string text = message.IsNull() ? std::string() : message.Get()->ToUtf8();
    if (!text.empty())
        text += '\n';
    text += "Parameter name: ";
    text += m_ParamName.Get()->ToUtf8();
    return String::FromUtf8(text);
}
} // namespace System

namespace ScriptRuntime
{
namespace ExceptionCpp
{
// Null means that no handler is installed and the default one runs.
std::atomic<UnhandledExceptionHandler> g_UnhandledHandler{nullptr};

template <class T> [[noreturn]] void RaiseNew(std::string_view message)
{
    Ref<T> exception = New<T>();
    exception.Get()->SetMessage(System::String::FromUtf8(message));
    Raise(exception.Get());
}

// Needs a non-null exception; HandleUnhandledException filters null out before calling.
void DefaultUnhandledHandler(System::Exception* exception)
{
    std::string text = "Unhandled script exception: ";
    text += exception->ToString().Get()->ToUtf8();
    Ref<System::String> trace = exception->GetStackTrace();
    LogEntry entry;
    entry.message = text.c_str();
    // The log entry only borrows character pointers, so text and traceText must both stay alive
    // until ReportLogEntry returns.
    std::string traceText = trace.IsNull() ? std::string() : trace.Get()->ToUtf8();
    entry.stackTrace = traceText.c_str();
    entry.strippedStackTrace = traceText.c_str();
    entry.file = __FILE__;
    entry.line = __LINE__;
    entry.mode = kLogScriptingException | kLogError;
    ReportLogEntry(entry);
}
} // namespace ExceptionCpp

void Raise(System::Exception* exception)
{
    // ThrowNullReference comes back into Raise with a new, non-null object and does not return, so
    // the lines below can rely on exception being set.
    if (exception == nullptr)
        ThrowNullReference();
    // Only the first raise captures a trace. Raising the same object again keeps the trace of
    // where it was first raised.
    if (exception->GetStackTrace().IsNull())
        exception->SetStackTrace(CaptureStackTrace());
    // The carrier takes its own Ref, so the object outlives the Refs in the throw helpers, which
    // unwinding destroys.
    throw ManagedException(Ref<System::Exception>(exception));
}

System::Exception* CreateException(Class* exceptionClass, std::string_view message)
{
    // This check is what makes the static_cast to Exception below valid.
    if (exceptionClass == nullptr || !exceptionClass->IsSubclassOf(System::Exception::StaticClass(), false))
        return nullptr;
    System::Object* object = AllocateObject(exceptionClass); // owned by the deferred list
    if (object == nullptr)
        return nullptr;
    System::Exception* exception = static_cast<System::Exception*>(object);
    exception->SetMessage(System::String::FromUtf8(message));
    return exception;
}

System::Exception* CreateExceptionByName(Image* image, const char* nameSpace, const char* name,
                                         std::string_view message)
{
    if (image == nullptr)
        return nullptr;
    // CreateException tests the class for null itself, so the lookup's result is passed on
    // unchecked.
    return CreateException(image->FindClass(nameSpace, name), message);
}

System::Exception* CreateArgumentNullException(std::string_view paramName)
{
    System::Object* object = AllocateObject(System::ArgumentNullException::StaticClass());
    if (object == nullptr)
        return nullptr;
    System::ArgumentNullException* exception = static_cast<System::ArgumentNullException*>(object);
    exception->Ctor(System::String::FromUtf8("Value cannot be null."), System::String::FromUtf8(paramName));
    return exception;
}

void ThrowNullReference()
{
    ExceptionCpp::RaiseNew<System::NullReferenceException>("Object reference not set to an instance of an object");
}

void ThrowNullReference(std::string_view message)
{
    ExceptionCpp::RaiseNew<System::NullReferenceException>(message);
}

void ThrowIndexOutOfRange()
{
    ExceptionCpp::RaiseNew<System::IndexOutOfRangeException>("Index was outside the bounds of the array.");
}

void ThrowInvalidOperation(std::string_view message)
{
    ExceptionCpp::RaiseNew<System::InvalidOperationException>(message);
}

// An empty paramName is stored as a null reference, which makes GetMessage leave out the parameter
// line.
void ThrowArgument(std::string_view message, std::string_view paramName)
{
    Ref<System::ArgumentException> exception = New<System::ArgumentException>();
    exception.Get()->Ctor(System::String::FromUtf8(message),
                          paramName.empty() ? Ref<System::String>() : System::String::FromUtf8(paramName));
    Raise(exception.Get());
}

void ThrowArgumentNull(std::string_view paramName)
{
    Raise(CreateArgumentNullException(paramName));
}

void ThrowArgumentOutOfRange(std::string_view paramName)
{
    Ref<System::ArgumentOutOfRangeException> exception = New<System::ArgumentOutOfRangeException>();
    exception.Get()->Ctor(System::String::FromUtf8("Specified argument was out of the range of valid values."),
                          System::String::FromUtf8(paramName));
    Raise(exception.Get());
}

void ThrowNotSupported(std::string_view message)
{
    ExceptionCpp::RaiseNew<System::NotSupportedException>(message);
}

void ThrowMissingMethod(std::string_view message)
{
    ExceptionCpp::RaiseNew<System::MissingMethodException>(message);
}

// Either class may be null and is then written as "null", for instance when there is no source
// object to name.
void ThrowInvalidCast(const Class* from, const Class* to)
{
    std::string message = "Specified cast is not valid: ";
    message += from ? from->GetFullName() : "null";
    message += " to ";
    message += to ? to->GetFullName() : "null";
    ExceptionCpp::RaiseNew<System::InvalidCastException>(message);
}

// The object must not be null, as its class is read at once; a null expected class is written as
// "?".
void ThrowArgumentTypeMismatch(const System::Object* object, const Class* expected)
{
    std::string message = "Object of type '";
    message += object->GetClass()->GetFullName();
    message += "' cannot be converted to type '";
    message += expected ? expected->GetFullName() : "?";
    message += "'.";
    ThrowArgument(message);
}

// Passing null brings the default handler back.
void SetUnhandledExceptionHandler(UnhandledExceptionHandler handler)
{
    ExceptionCpp::g_UnhandledHandler.store(handler);
}

void HandleUnhandledException(System::Exception* exception)
{
    if (exception == nullptr)
        return;
    // Loaded once, so the null test and the call use the same handler even if another thread
    // replaces it in between.
    UnhandledExceptionHandler handler = ExceptionCpp::g_UnhandledHandler.load();
    (handler ? handler : &ExceptionCpp::DefaultUnhandledHandler)(exception);
}

namespace Detail
{
void ThrowCollectionModified()
{
    ThrowInvalidOperation("Collection was modified; enumeration operation may not execute.");
}

void ThrowDuplicateKey()
{
    ThrowArgument("An item with the same key has already been added.", "key");
}

void ThrowKeyNotFound()
{
    ExceptionCpp::RaiseNew<System::KeyNotFoundException>("The given key was not present in the dictionary.");
}

void ThrowNullKey()
{
    ThrowArgumentNull("key");
}
} // namespace Detail
} // namespace ScriptRuntime
