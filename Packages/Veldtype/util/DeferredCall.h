#pragma once
// DeferredCall<T1, T2> and DeferredCall3<T1, T2, T3>: a callback with its arguments, kept to be called
// later (the platform-services call queue's entries). Fixed once made; Invoke calls the callback with
// the arguments in order, or does nothing without a callback, any number of times. Any thread.
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Veldtype
{
template <class T1, class T2> class DeferredCall : public System::Object
{
    SCRIPT_CLASS(DeferredCall, System::Object)

public:
    using Callback = System::Action<ScriptRuntime::StorageOf<T1>, ScriptRuntime::StorageOf<T2>>;

    void Ctor(ScriptRuntime::Ref<Callback> callback, ScriptRuntime::StorageOf<T1> arg1, ScriptRuntime::StorageOf<T2> arg2)
    {
        m_callback = callback;
        m_arg1 = arg1;
        m_arg2 = arg2;
    }

    void Invoke()
    {
        if (!m_callback.IsNull())
            m_callback->Invoke(m_arg1, m_arg2);
    }

private:
    ScriptRuntime::Ref<Callback> m_callback;
    ScriptRuntime::StorageOf<T1> m_arg1{};
    ScriptRuntime::StorageOf<T2> m_arg2{};
};

template <class T1, class T2, class T3> class DeferredCall3 : public System::Object
{
    SCRIPT_CLASS(DeferredCall3, System::Object)

public:
    using Callback = System::Action<ScriptRuntime::StorageOf<T1>, ScriptRuntime::StorageOf<T2>, ScriptRuntime::StorageOf<T3>>;

    void Ctor(ScriptRuntime::Ref<Callback> callback, ScriptRuntime::StorageOf<T1> arg1, ScriptRuntime::StorageOf<T2> arg2,
              ScriptRuntime::StorageOf<T3> arg3)
    {
        m_callback = callback;
        m_arg1 = arg1;
        m_arg2 = arg2;
        m_arg3 = arg3;
    }

    void Invoke()
    {
        if (!m_callback.IsNull())
            m_callback->Invoke(m_arg1, m_arg2, m_arg3);
    }

private:
    ScriptRuntime::Ref<Callback> m_callback;
    ScriptRuntime::StorageOf<T1> m_arg1{};
    ScriptRuntime::StorageOf<T2> m_arg2{};
    ScriptRuntime::StorageOf<T3> m_arg3{};
};
} // namespace Veldtype

#include "Packages/Veldtype/Generated/util/DeferredCall.h" // the class templates' descriptions
