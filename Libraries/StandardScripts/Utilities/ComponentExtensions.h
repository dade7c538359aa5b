#pragma once
// Typed component lookups of the game: on the component's own object or up its parents, and the first
// in its subtree including inactive objects. A null component raises NullReferenceException. Main thread.
#include "ScriptAPI/GameObject.h"
#include "ScriptAPI/Transform.h"

namespace Ostrevan
{
class ComponentExtensions : public System::Object
{
    SCRIPT_CLASS(ComponentExtensions, System::Object)

public:
    // The component's own T without searchParents; with it, the first T on its transform or a parent,
    // nearest first (null when the chain ends).
    template <class T>
    static ScriptRuntime::Ref<T> GetComponentInSelfOrParents(ScriptRuntime::Ref<QuarnEngine::Component> component,
                                                             bool searchParents)
    {
        if (!searchParents)
            return component->GetComponent<T>();
        for (ScriptRuntime::Ref<QuarnEngine::Transform> transform = component->get_transform(); transform;
             transform = transform->get_parent())
        {
            if (ScriptRuntime::Ref<T> found = transform->GetComponent<T>())
                return found;
        }
        return ScriptRuntime::Ref<T>();
    }

    // The first T on the component's object or its descendants, inactive ones included.
    template <class T>
    static ScriptRuntime::Ref<T> GetFirstComponentInChildren(ScriptRuntime::Ref<QuarnEngine::Component> component)
    {
        ScriptRuntime::Ref<System::Array<T>> found = component->get_gameObject()->GetComponentsInChildren<T>(true);
        return found->Length() > 0 ? ScriptRuntime::Ref<T>((*found)[0]) : ScriptRuntime::Ref<T>();
    }
};
} // namespace Ostrevan
