/*
 * Lets a scene component act as a resolver for its own subtree, joining and leaving the registry's
 * list as its life-cycle methods run. Resolve checks its own state on each call, so being in the
 * list is not enough to give an answer. Adding twice or removing when absent changes nothing,
 * which lets the derived class repeat the calls its base already made.
 */
#include "Libraries/StandardScripts/Behaviours/ComponentResolverBehaviour.h"

#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
using QuarnEngine::Component;

Ref<System::Object> ComponentResolverBehaviour::Resolve(Ref<QuarnEngine::Transform> start, Ref<System::Type> type,
                                                        Ref<System::String> name, Ref<Component> requester,
                                                        bool includeInactive)
{
    // The first test is for a destroyed object that the list may still hold; it must come before
    // get_enabled, which needs a live one.
    if (!Ref<ComponentResolverBehaviour>(this) || !get_enabled())
        return Ref<System::Object>();
    Ref<QuarnEngine::GameObject> own = get_gameObject();
    if (!own || !own->get_activeInHierarchy())
        return Ref<System::Object>();
    // Without a name the first match is taken as it is, so the requester itself can be the answer
    // if it lies in this subtree.
    if (System::String::IsNullOrEmpty(name.Get()))
        return Ref<System::Object>(own->GetComponentInChildren(type, includeInactive));
    Ref<System::Array<Component>> found = own->GetComponentsInChildren(type, includeInactive);
    for (int32_t i = 0; i < found->Length(); ++i)
    {
        Ref<Component> candidate = (*found)[i];
        if (candidate.GetObject() != requester.GetObject() &&
            ComponentRegistry::NameMatches(Ref<System::Object>(candidate), name))
            return Ref<System::Object>(candidate);
    }
    return Ref<System::Object>();
}

void ComponentResolverBehaviour::OnActivate()
{
    ComponentRegistry::AddResolver(Ref<IComponentResolver>(this));
}

void ComponentResolverBehaviour::OnDeactivate()
{
    ComponentRegistry::RemoveResolver(Ref<IComponentResolver>(this));
}

void ComponentResolverBehaviour::OnUninitialize()
{
    // Covers an object that goes away while still listed; after an earlier OnDeactivate it finds
    // nothing and returns false, which is ignored.
    ComponentRegistry::RemoveResolver(Ref<IComponentResolver>(this));
}

void EagerComponentResolver::Ctor()
{
    ComponentResolverBehaviour::Ctor();
    ComponentRegistry::AddResolver(Ref<IComponentResolver>(this));
}

Ref<System::Object> EagerComponentResolver::OnInitialize()
{
    return Ref<System::Object>(NothingToDo());
}

Ref<System::Collections::IEnumerator> EagerComponentResolver::NothingToDo()
{
    // This statement is what makes the method a coroutine; it ends at its first step without
    // yielding.
    co_return;
}

void EagerComponentResolver::OnActivate()
{
    ComponentResolverBehaviour::OnActivate();
    ComponentRegistry::AddResolver(Ref<IComponentResolver>(this));
}

void EagerComponentResolver::OnDeactivate()
{
    ComponentResolverBehaviour::OnDeactivate();
    ComponentRegistry::RemoveResolver(Ref<IComponentResolver>(this));
}

void EagerComponentResolver::OnUninitialize()
{
    ComponentResolverBehaviour::OnUninitialize();
    ComponentRegistry::RemoveResolver(Ref<IComponentResolver>(this));
}
} // namespace Ostrevan
