#pragma once
// A pool of reusable script objects of one class: Acquire hands out an idle object (the one given back
// last) or makes a new one, Recycle takes one back; optional callbacks run on each object handed out and
// given back. The pool only counts what it made: it does not know which objects are out, so an object
// given back that it never made lowers inUseCount. Giving back the object on top of the idle stack again
// logs an error and is still taken (two later Acquires then hand out the same object); only the top is
// compared. Main thread.
#include "Runtime/Logging/LogAssert.h"
#include "StandIns/ScriptRuntime/Ref.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace QuarnEngine::UI
{
template <class T> class InstancePool
{
public:
    using Callback = std::function<void(const ScriptRuntime::Ref<T>&)>;

    InstancePool(Callback onAcquire, Callback onRecycle)
        : m_OnAcquire(std::move(onAcquire)), m_OnRecycle(std::move(onRecycle))
    {
    }

    int32_t get_totalCount() const { return m_TotalCount; }
    int32_t get_idleCount() const { return static_cast<int32_t>(m_Idle.size()); }
    int32_t get_inUseCount() const { return m_TotalCount - get_idleCount(); }

    ScriptRuntime::Ref<T> Acquire()
    {
        ScriptRuntime::Ref<T> object;
        if (m_Idle.empty())
        {
            object = ScriptRuntime::New<T>();
            ++m_TotalCount;
        }
        else
        {
            object = std::move(m_Idle.back());
            m_Idle.pop_back();
        }
        if (m_OnAcquire)
            m_OnAcquire(object);
        return object;
    }

    void Recycle(const ScriptRuntime::Ref<T>& object)
    {
        if (!m_Idle.empty() && m_Idle.back().GetObject() == object.GetObject())
            ErrorString("Trying to give an object back to its pool that was already given back.");
        if (m_OnRecycle)
            m_OnRecycle(object);
        m_Idle.push_back(object);
    }

private:
    std::vector<ScriptRuntime::Ref<T>> m_Idle;
    Callback m_OnAcquire;
    Callback m_OnRecycle;
    int32_t m_TotalCount = 0;
};
} // namespace QuarnEngine::UI
