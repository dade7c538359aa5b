#pragma once
// The sources of a continuous event's values: a native function, or a script delegate called
// through its parameterless "Invoke". Shared through the reference count; main thread.
#include "Modules/QuarnAnalytics/ContinuousEvent/RefCount.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <cstring>

namespace QuarnEngine::Analytics::ContinuousEvent
{
class Collector : public RefCount
{
};

template <class T> class CollectorT : public Collector
{
public:
    virtual T Collect() = 0;
};

template <class T> class CollectorFunctorT final : public CollectorT<T>
{
public:
    using Function = T (*)();
    explicit CollectorFunctorT(Function function) : m_Function(function) {}
    T Collect() override { return m_Function(); }

private:
    Function m_Function;
};

template <class T> class CollectorScriptingObjectT final : public CollectorT<T>
{
public:
    explicit CollectorScriptingObjectT(ScriptingObjectPtr delegate) { Bind(delegate); }
    ~CollectorScriptingObjectT() override { m_ScriptObject.Release(); }

    // Keeps the delegate alive for the collector and finds its "Invoke" on its class or a base.
    void Bind(ScriptingObjectPtr delegate)
    {
        m_ScriptObject.Release();
        m_ScriptObject.AcquireStrong(delegate);
        m_InvokeMethod =
            delegate != nullptr ? ScriptingClassGetMethodByName(ScriptingObjectGetClass(delegate), "Invoke", 0) : nullptr;
    }

    // A delegate without a parameterless "Invoke", one that throws or returns nothing gives 0, so
    // a broken script source shows as zero samples rather than stopping the event. The boxed value is
    // read with T's width: an Int64 read as int gives its low 32 bits.
    T Collect() override
    {
        const ScriptingObjectPtr target = m_ScriptObject.Resolve();
        if (m_InvokeMethod == nullptr || target == nullptr)
            return T();
        ScriptingInvocation invocation(target, m_InvokeMethod);
        ScriptingExceptionPtr exception = nullptr;
        const ScriptingObjectPtr result = invocation.Invoke(&exception);
        if (exception != nullptr || result == nullptr)
            return T();
        T value;
        std::memcpy(&value, ScriptingObjectUnbox(result), sizeof(T));
        return value;
    }

    ScriptingObjectPtr GetDelegate() const { return m_ScriptObject.Resolve(); }

private:
    ScriptingMethodPtr m_InvokeMethod = nullptr;
    ScriptingGCHandle m_ScriptObject;
};
} // namespace QuarnEngine::Analytics::ContinuousEvent
