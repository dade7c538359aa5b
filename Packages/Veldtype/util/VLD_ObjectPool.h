#pragma once
// VLD_ObjectPool<T> and VLD_ListPool<T>: the package's names for the UI package's pool of reusable
// script objects and its pool of temporary lists, which behave as the package needs (a new item made
// and counted when none is free, the item given back last handed out first, an error logged for giving
// back the item already on top, lists emptied when given back). Main thread.
#include "ScriptAPI/UI/Utility/ListStash.h"

#include <cstdint>
#include <utility>

namespace Veldtype
{
template <class T> class VLD_ObjectPool
{
public:
    using Callback = typename QuarnEngine::UI::InstancePool<T>::Callback;

    VLD_ObjectPool(Callback actionOnGet, Callback actionOnRelease) : m_pool(std::move(actionOnGet), std::move(actionOnRelease)) {}

    ScriptRuntime::Ref<T> Get() { return m_pool.Acquire(); }
    void Release(const ScriptRuntime::Ref<T>& element) { m_pool.Recycle(element); }
    int32_t get_countAll() const { return m_pool.get_totalCount(); }
    int32_t get_countActive() const { return m_pool.get_inUseCount(); }
    int32_t get_countInactive() const { return m_pool.get_idleCount(); }

private:
    QuarnEngine::UI::InstancePool<T> m_pool;
};

template <class T> class VLD_ListPool
{
public:
    using ListType = typename QuarnEngine::UI::ListStash<T>::ListType;

    static ScriptRuntime::Ref<ListType> Get() { return QuarnEngine::UI::ListStash<T>::Acquire(); }
    static void Release(const ScriptRuntime::Ref<ListType>& toRelease) { QuarnEngine::UI::ListStash<T>::Recycle(toRelease); }
};
} // namespace Veldtype
