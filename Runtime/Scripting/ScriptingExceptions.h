#pragma once
// Script exceptions made and raised by native code that serves script code (argument errors, null
// references, invalid operations, index errors and the engine's own QuarnEngine.QuarnException).
// Messages follow the C formatting rules and are cut at 5119 bytes.
//
// The raising functions never return: the runtime unwinds into the calling script code. Only call
// them from native code that script code called, holding no engine lock and no half-done engine
// state, since nothing of the native frames below runs on. Any thread attached to the runtime.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdarg>

// Size of the buffer every exception message is formatted into, terminator included.
constexpr int kScriptingExceptionMessageBufferSize = 5120;

ScriptingExceptionPtr ScriptingCreateCorlibExceptionV(const char* nameSpace, const char* className, const char* format,
                                                      va_list args);
ScriptingExceptionPtr ScriptingCreateCorlibException(const char* nameSpace, const char* className, const char* format,
                                                     ...) __attribute__((format(printf, 3, 4)));
ScriptingExceptionPtr ScriptingCreateArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr ScriptingCreateNullReferenceExceptionWithMessage(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr ScriptingCreateInvalidOperationException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
ScriptingExceptionPtr ScriptingCreateIndexOutOfRangeException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
// The empty message: what a native binding returns for a destroyed or missing native object.
ScriptingExceptionPtr ScriptingCreateNullReferenceException();
ScriptingExceptionPtr ScriptingCreateArgumentNullException(const char* parameterName);
// QuarnEngine.QuarnException of the loaded "QuarnEngine.CoreModule.dll"; null before scripting started.
ScriptingExceptionPtr ScriptingCreateEngineException(const char* format, ...) __attribute__((format(printf, 1, 2)));

[[noreturn]] void ScriptingRaiseCorlibException(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// A class of namespace "System".
[[noreturn]] void ScriptingRaiseSystemException(const char* className, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
[[noreturn]] void ScriptingRaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseNullReferenceExceptionWithMessage(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseInvalidOperationException(const char* format, ...)
    __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseIndexOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseEngineException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ScriptingRaiseNullReferenceException();

// Returns the pointer or object reference when it is not null; null raises
// System.NullReferenceException with the message "(null)".
[[noreturn]] void ScriptingRaiseNullCheckFailure();
template <class T> T* ScriptingNullCheck(T* pointer)
{
    if (pointer == nullptr)
        ScriptingRaiseNullCheckFailure();
    return pointer;
}

// "Unsupported enum type '<type>' used for field '<field>' in class '<declaring class>'": for
// serialization, when an enum's underlying type cannot be stored.
core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field);
