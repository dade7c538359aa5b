/*
 * Builds script exception objects from printf-style messages and, in the raising half, throws them
 * into the calling script code. The formatted variants pack their arguments into a va_list and end
 * in CreateInImage, which formats on the stack and has the runtime create the object by image,
 * namespace and class name. Corlib types use the runtime's core image; the engine's own type uses
 * an image looked up among the scripting manager's assemblies.
 */
#include "Runtime/Scripting/ScriptingExceptions.h"

#include "Runtime/LogSink/Format.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "StandIns/ScriptRuntime/Exception.h"

#include <cstdio>
#include <cstring>

namespace ScriptingExceptionsCpp
{
constexpr const char* kEngineCoreModule = "QuarnEngine.CoreModule.dll";

// Formats into the caller's 5120-byte buffer; longer messages are cut there (terminated).
void FormatMessage(char (&buffer)[kScriptingExceptionMessageBufferSize], const char* format, va_list args)
{
    // The parameter is a reference to an array, so sizeof gives 5120; a plain char pointer would
    // give the size of the pointer. A 6000-character message keeps its first 5119 characters plus
    // the terminator.
    vsnprintf(buffer, sizeof(buffer), format, args);
}

// Uses up args: afterwards the caller may only call va_end on the list, not format with it again.
ScriptingExceptionPtr CreateInImage(ScriptingImagePtr image, const char* nameSpace, const char* className,
                                    const char* format, va_list args)
{
    char message[kScriptingExceptionMessageBufferSize];
    FormatMessage(message, format, args);
    return ScriptRuntime::CreateExceptionByName(image, nameSpace, className, message);
}

// Searches the manager's list on every call and keeps nothing, so the result follows the
// assemblies listed at that moment. Null both without a manager and when no entry has the module's
// name.
ScriptingImagePtr FindEngineCoreModuleImage()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    for (int32_t i = 0; i < manager->GetAssemblyCount(); ++i)
    {
        if (manager->GetAssemblyName(i) == kEngineCoreModule)
            return manager->GetAssemblyImage(i);
    }
    return nullptr;
}

// Takes a va_list so that the creating and the raising function can share it; a variadic function
// cannot pass its own "..." on.
ScriptingExceptionPtr CreateEngineExceptionV(const char* format, va_list args)
{
    return CreateInImage(FindEngineCoreModuleImage(), "QuarnEngine", "QuarnException", format, args);
}
} // namespace ScriptingExceptionsCpp

// A macro because va_start has to run in the variadic function itself. It expects that function's
// last named parameter to be called format, declares args and exception in the function's scope
// and ends in the return, so it serves as the whole body and fits only once per function.
#define QUARN_SCRIPTING_CREATE_WITH_FORMAT(nameSpace, className)                                                       \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    ScriptingExceptionPtr exception = ScriptingCreateCorlibExceptionV((nameSpace), (className), format, args);         \
    va_end(args);                                                                                                      \
    return exception

ScriptingExceptionPtr ScriptingCreateCorlibExceptionV(const char* nameSpace, const char* className, const char* format,
                                                      va_list args)
{
    return ScriptingExceptionsCpp::CreateInImage(ScriptingGetCorlib(), nameSpace, className, format, args);
}

ScriptingExceptionPtr ScriptingCreateCorlibException(const char* nameSpace, const char* className, const char* format,
                                                     ...)
{
    QUARN_SCRIPTING_CREATE_WITH_FORMAT(nameSpace, className);
}

ScriptingExceptionPtr ScriptingCreateArgumentException(const char* format, ...)
{
    QUARN_SCRIPTING_CREATE_WITH_FORMAT("System", "ArgumentException");
}

ScriptingExceptionPtr ScriptingCreateNullReferenceExceptionWithMessage(const char* format, ...)
{
    QUARN_SCRIPTING_CREATE_WITH_FORMAT("System", "NullReferenceException");
}

ScriptingExceptionPtr ScriptingCreateInvalidOperationException(const char* format, ...)
{
    QUARN_SCRIPTING_CREATE_WITH_FORMAT("System", "InvalidOperationException");
}

ScriptingExceptionPtr ScriptingCreateIndexOutOfRangeException(const char* format, ...)
{
    QUARN_SCRIPTING_CREATE_WITH_FORMAT("System", "IndexOutOfRangeException");
}

#undef QUARN_SCRIPTING_CREATE_WITH_FORMAT

ScriptingExceptionPtr ScriptingCreateNullReferenceException()
{
    return ScriptRuntime::CreateExceptionByName(ScriptingGetCorlib(), "System", "NullReferenceException", "");
}

ScriptingExceptionPtr ScriptingCreateArgumentNullException(const char* parameterName)
{
    // A null name is swapped for a literal, so the runtime gets a valid C string either way.
    return ScriptRuntime::CreateArgumentNullException(parameterName != nullptr ? parameterName : "");
}

// Written out because the macro above is tied to the corlib image, while this type comes from the
// engine module.
ScriptingExceptionPtr ScriptingCreateEngineException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = ScriptingExceptionsCpp::CreateEngineExceptionV(format, args);
    va_end(args);
    return exception;
}

// Makes the same demands on the enclosing function as the creating macro. va_end comes before the
// raise because nothing after ScriptingRaiseException runs.
#define QUARN_SCRIPTING_RAISE_WITH_FORMAT(nameSpace, className)                                                        \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    ScriptingExceptionPtr exception = ScriptingCreateCorlibExceptionV((nameSpace), (className), format, args);         \
    va_end(args);                                                                                                      \
    ScriptingRaiseException(exception)

void ScriptingRaiseCorlibException(const char* nameSpace, const char* className, const char* format, ...)
{
    QUARN_SCRIPTING_RAISE_WITH_FORMAT(nameSpace, className);
}

void ScriptingRaiseSystemException(const char* className, const char* format, ...)
{
    QUARN_SCRIPTING_RAISE_WITH_FORMAT("System", className);
}

void ScriptingRaiseArgumentException(const char* format, ...)
{
    QUARN_SCRIPTING_RAISE_WITH_FORMAT("System", "ArgumentException");
}

void ScriptingRaiseNullReferenceExceptionWithMessage(const char* format, ...)
{
    QUARN_SCRIPTING_RAISE_WITH_FORMAT("System", "NullReferenceException");
}

void ScriptingRaiseInvalidOperationException(const char* format, ...)
{
    QUARN_SCRIPTING_RAISE_WITH_FORMAT("System", "InvalidOperationException");
}

void ScriptingRaiseIndexOutOfRangeException(const char* format, ...)
{
    QUARN_SCRIPTING_RAISE_WITH_FORMAT("System", "IndexOutOfRangeException");
}

#undef QUARN_SCRIPTING_RAISE_WITH_FORMAT

void ScriptingRaiseEngineException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptingExceptionPtr exception = ScriptingExceptionsCpp::CreateEngineExceptionV(format, args);
    va_end(args);
    ScriptingRaiseException(exception);
}

void ScriptingRaiseNullReferenceException()
{
    ScriptingRaiseException(ScriptingCreateNullReferenceException());
}

void ScriptingRaiseNullCheckFailure()
{
    // The text goes in as an argument of "%s", so it is not itself read as a format string.
    ScriptingRaiseNullReferenceExceptionWithMessage("%s", "(null)");
}

core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    // This function has to free the name, and Format reads it, so ScriptingFree comes only after
    // the message is built.
    char* typeName = ScriptingTypeGetName(ScriptingFieldGetType(field));
    core::string message =
        Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName != nullptr ? typeName : "",
               ScriptingFieldGetName(field), ScriptingClassGetName(ScriptingFieldGetParent(field)));
    ScriptingFree(typeName);
    // Hands the caller a copy made under the kMemString label instead of the string Format
    // returned.
    return core::string(message, kMemString);
}
