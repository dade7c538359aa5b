#pragma once
// A reference to a component on an ObjectPoolController instance that reads null once the instance was
// released or handed out again (its use count moved on), and then stays null; for a component on an
// object the pool did not make, a plain reference that reads null once the object is destroyed. Game
// code calls Get each time instead of keeping the component. Main thread.
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
template <class T> class PoolableReference : public System::Object
{
    SCRIPT_CLASS(PoolableReference, System::Object)

public:
    // (A class template registers one method per name: the other two constructors are factories.)
    void Ctor() { Clear(); }
    static ScriptRuntime::Ref<PoolableReference> For(ScriptRuntime::Ref<T> component)
    {
        ScriptRuntime::Ref<PoolableReference> made = ScriptRuntime::New<PoolableReference>();
        made->Set(component, false);
        return made;
    }
    static ScriptRuntime::Ref<PoolableReference> CopyOf(ScriptRuntime::Ref<PoolableReference> other)
    {
        ScriptRuntime::Ref<PoolableReference> made = ScriptRuntime::New<PoolableReference>();
        made->m_Poolable = other->m_Poolable;
        made->m_UseCount = other->m_UseCount;
        made->m_Component = other->m_Component;
        return made;
    }

    void Clear()
    {
        m_Poolable = ScriptRuntime::Ref<PoolableObject>();
        m_Component = ScriptRuntime::Ref<T>();
        m_UseCount = 0;
    }

    ScriptRuntime::Ref<T> Get()
    {
        if (!m_Component)
            return ScriptRuntime::Ref<T>();
        if (m_Poolable && (m_Poolable->get_UseCount() != m_UseCount || m_Poolable->get_IsInPool()))
        {
            m_Component = ScriptRuntime::Ref<T>();
            m_Poolable = ScriptRuntime::Ref<PoolableObject>();
            return ScriptRuntime::Ref<T>();
        }
        return m_Component;
    }

    // Without allowUnpooled, a component whose object has no PoolableObject logs an error and is kept
    // as a plain reference.
    void Set(ScriptRuntime::Ref<T> component, bool allowUnpooled = false)
    {
        if (!component)
        {
            Clear();
            return;
        }
        m_Component = component;
        m_Poolable = component->get_gameObject()->template GetComponent<PoolableObject>();
        if (m_Poolable)
            m_UseCount = m_Poolable->get_UseCount();
        else if (allowUnpooled)
            m_UseCount = 0;
        else
            QuarnEngine::Debug::LogError(SCRIPT_STR("PoolableReference set to a component that is not on a pooled object"));
    }

private:
    ScriptRuntime::Ref<PoolableObject> m_Poolable;
    int32_t m_UseCount = 0;
    ScriptRuntime::Ref<T> m_Component;
};
} // namespace Ostrevan

#include "Libraries/StandardScripts/Generated/Pooling/PoolableReference.h"
