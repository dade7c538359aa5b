#pragma once
// A value referring to a component on an instance of the prefab instance pool (Poolable) that stops
// answering once the instance was returned: it keeps the instance's generation from when it was made and
// compares it at each access, clearing itself (only this copy) on the first mismatch. A component without
// Poolable is held plainly while it exists. C++ only (a value over a type parameter the registration
// cannot describe). Main thread.
#include "Libraries/StandardScripts/Pooling/Poolable.h"

#include <cstdint>

namespace Ostrevan
{
template <class T> struct PoolableHandle
{
    ScriptRuntime::Ref<Poolable> poolable;
    int32_t generation = 0;
    ScriptRuntime::Ref<T> target;

    PoolableHandle() = default;
    explicit PoolableHandle(const ScriptRuntime::Ref<T>& component)
    {
        if (!component)
            return;
        target = component;
        poolable = component->get_gameObject()->template GetComponent<Poolable>();
        if (poolable)
            generation = poolable->get_Generation();
    }
    static PoolableHandle Create(const ScriptRuntime::Ref<T>& component) { return PoolableHandle(component); }

    ScriptRuntime::Ref<T> Value()
    {
        if (!target)
            return ScriptRuntime::Ref<T>();
        if (!poolable || poolable->get_Generation() == generation)
            return target;
        target = ScriptRuntime::Ref<T>();
        poolable = ScriptRuntime::Ref<Poolable>();
        return ScriptRuntime::Ref<T>();
    }

    // A handle without a target hashes its generation alone.
    int32_t GetHashCode() const
    {
        return generation ^ (target.IsNull() ? 0 : target->GetInstanceID());
    }
    bool Equals(const ScriptRuntime::Ref<System::Object>& other)
    {
        ScriptRuntime::Ref<T> value = Value();
        if (value.GetObject() == other.GetObject())
            return true;
        return !value.IsNull() && !other.IsNull() && value->Equals(other.Get());
    }
    friend bool operator==(const ScriptRuntime::Ref<T>& component, PoolableHandle handle)
    {
        return QuarnEngine::Object::op_Equality(component, handle.Value());
    }
    friend bool operator==(PoolableHandle handle, const ScriptRuntime::Ref<T>& component) { return component == handle; }
    friend bool operator!=(const ScriptRuntime::Ref<T>& component, PoolableHandle handle) { return !(component == handle); }
    friend bool operator!=(PoolableHandle handle, const ScriptRuntime::Ref<T>& component) { return !(component == handle); }
};
} // namespace Ostrevan
