#pragma once
// Temporary lists of one element type, reused so that per-frame work allocates no lists once it has run
// a few frames: Acquire hands out an empty list, Recycle takes it back and empties it at once (keeping
// its capacity). Recycle each acquired list exactly once, as a rule before the function that acquired it
// returns, and keep no reference to it afterwards. Main thread.
#include "ScriptAPI/UI/Utility/InstancePool.h"
#include "StandIns/ScriptRuntime/List.h"

namespace QuarnEngine::UI
{
template <class T> class ListStash
{
public:
    using ListType = System::Collections::Generic::List<T>;

    static ScriptRuntime::Ref<ListType> Acquire() { return Pool().Acquire(); }
    static void Recycle(const ScriptRuntime::Ref<ListType>& list) { Pool().Recycle(list); }

    static InstancePool<ListType>& Pool()
    {
        // Never destroyed: lists may be given back until the process ends, after static destruction began.
        static InstancePool<ListType>* const s_Pool =
            new InstancePool<ListType>(nullptr, [](const ScriptRuntime::Ref<ListType>& list) { list->Clear(); });
        return *s_Pool;
    }
};

// A list acquired for one scope and given back when the scope ends, also when an exception leaves it.
template <class T> class StashedList
{
public:
    StashedList() : m_List(ListStash<T>::Acquire()) {}
    ~StashedList() { ListStash<T>::Recycle(m_List); }
    StashedList(const StashedList&) = delete;
    StashedList& operator=(const StashedList&) = delete;

    const ScriptRuntime::Ref<typename ListStash<T>::ListType>& Get() const { return m_List; }

private:
    ScriptRuntime::Ref<typename ListStash<T>::ListType> m_List;
};
} // namespace QuarnEngine::UI
