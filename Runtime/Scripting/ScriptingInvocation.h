#pragma once
// ScriptingInvocation: the one record of every call from engine code into a script method. It names
// the method and the target, carries the arguments (ScriptingArguments), invokes through the
// runtime and catches an exception that escapes the script method: the exception is handed back in
// the caller's out-parameter and, unless the caller turned logging off, logged at once with the
// instance ID of a context object, so the log entry points at the engine object whose script
// failed. The result is then null (false, 0) and the caller goes on.
#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/ScriptingTypes/ScriptingReferenceStore.h"
#include "StandIns/ScriptRuntime/FastInvoke.h"

#include <cstdint>

// Results and exceptions stay valid until the calling thread's next safe point (end of frame). The
// record may be invoked more than once; it owns no memory. Main thread, or an engine thread inside a
// ScriptingThreadAttachScope; not shared between threads.
class ScriptingInvocation : public ScriptingArguments
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method) : m_Method(method) {}
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr method) : m_Method(method) { SetTarget(target); }
    // The method is the first of that name on the object's class or its bases (any parameter count).
    // The object must not be null.
    ScriptingInvocation(ScriptingObjectPtr target, const char* methodName);
    // The same on a class, with no target (static methods).
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // The class found by assembly file name, namespace and name; the method null (no log entry) when
    // either is missing.
    ScriptingInvocation(const char* assemblyFileName, const char* nameSpace, const char* className,
                        const char* methodName);

    // Calls the method. *exception is cleared first and set when script code threw (exception may be
    // null when the caller does not want it). With
    // convertArguments the runtime converts argument objects to the parameter types itself.
    // Does not check the method: use InvokeIfValid when it may be null.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // True only when nothing was thrown and the method returned a boxed true.
    bool InvokeBoolean(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // 0 when something was thrown, else the int32 the method returned.
    int32_t InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments = false);
    // The returned object, stored through the reference store.
    ScriptingObjectPtr InvokeObject(ScriptingExceptionPtr* exception, bool convertArguments = false);

    // A null method logs "Failed to call function because it was null" and gives false; otherwise
    // true exactly when the argument count equals the method's parameter count (no log entry).
    bool CheckMethodAndArguments() const;
    // Null when the check fails; else Invoke with the given out-parameter or a local one.
    ScriptingObjectPtr InvokeIfValid(ScriptingExceptionPtr* exception = nullptr);
    // Drops surplus arguments when the method has fewer parameters; returns the parameter count.
    int32_t AdjustArgumentCountToMethod();

    ScriptingMethodPtr GetMethod() const { return m_Method; }
    void SetMethod(ScriptingMethodPtr method) { m_Method = method; }
    ScriptingObjectPtr GetTarget() const { return m_Target; }
    void SetTarget(ScriptingObjectPtr target) { ScriptingStoreReference(&m_Target, target); }
    // The value a method of a value type runs on; used only while the target is null.
    void SetValueTarget(void* value) { m_ValueTarget = value; }
    // The engine object named in an exception's log entry; 0 = none.
    int32_t GetContextInstanceID() const { return m_ContextInstanceID; }
    void SetContextInstanceID(int32_t instanceID) { m_ContextInstanceID = instanceID; }
    // Diagnostic context of callers; the invocation itself does not read them.
    void SetClassContext(ScriptingClassPtr klass) { m_ClassContext = klass; }
    ScriptingClassPtr GetClassContext() const { return m_ClassContext; }
    void SetMethodContext(ScriptingMethodPtr method) { m_MethodContext = method; }
    ScriptingMethodPtr GetMethodContext() const { return m_MethodContext; }
    // On by default. Callers that take the exception themselves turn it off and pass their own slot.
    bool GetLogException() const { return m_LogException; }
    void SetLogException(bool logException) { m_LogException = logException; }

private:
    ScriptingMethodPtr m_Method = nullptr;
    ScriptingObjectPtr m_Target = nullptr;
    void* m_ValueTarget = nullptr;
    int32_t m_ContextInstanceID = 0;
    ScriptingClassPtr m_ClassContext = nullptr;
    ScriptingMethodPtr m_MethodContext = nullptr;
    bool m_LogException = true;

    // The argument array padded to the method's parameter count (none for a null method). Out of line:
    // the common call needs none, and Invoke stays small enough to inline.
    void* const* GetArgumentPointersForMethod();
    // The calls Invoke does not make in line: converted arguments, static and value-type methods.
    ScriptingObjectPtr InvokeGeneral(ScriptingExceptionPtr* exception, bool convertArguments);
    // What a thrown exception leaves: logged unless logging is off; the result is null.
    ScriptingObjectPtr Thrown(ScriptingExceptionPtr exception);
};

// The common call (an instance method on its object, arguments as built) runs in line in the caller:
// a call into script code costs little more than the script method, and a frame of its own here
// would be a good part of it.
inline ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingExceptionPtr local = nullptr;
    if (exception == nullptr)
        exception = &local; // a caller without a slot still gets the exception logged, never a crash
    *exception = nullptr;
    if (convertArguments || m_Target == nullptr)
        return InvokeGeneral(exception, convertArguments);
    ScriptingObjectPtr result = ScriptRuntime::InvokeInstanceMethodFastWith(
        m_Method, m_Target, [this] { return GetArgumentPointersForMethod(); }, exception);
    if (*exception == nullptr) [[likely]]
        return result;
    return Thrown(*exception);
}
