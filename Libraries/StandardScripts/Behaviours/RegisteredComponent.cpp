/*
 * Keeps one static dictionary from type to the list of registered instances, filled as components
 * wake and emptied as they are destroyed. Register and Unregister walk the same chain of base
 * types, so an instance sits in one list per class level and a query by type is a single lookup.
 * Two flags per instance record where it stands between the two calls and decide whether a
 * repeated call acts, warns or stays silent.
 */
#include "Libraries/StandardScripts/Behaviours/RegisteredComponent.h"

#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <string>

namespace Ostrevan
{
namespace RegisteredComponentCpp
{
std::string NameOf(RegisteredComponent& component)
{
    ScriptRuntime::Ref<QuarnEngine::GameObject> holder = component.get_gameObject();
    ScriptRuntime::Ref<System::String> name = holder ? holder->get_name() : ScriptRuntime::Ref<System::String>();
    return name ? name->ToUtf8() : std::string("(no game object)");
}

// The instance's type and each base type below the registry's root.
template <class Visit> void ForEachRegisteredType(RegisteredComponent& component, Visit visit)
{
    // For a class B derived from A, itself derived from the root, this visits B, then A, and
    // stops. The root must be the same at Register and Unregister, or the two walks would cover
    // different lists.
    const ScriptRuntime::Ref<System::Type> root = component.GetRegistryRootType();
    for (ScriptRuntime::Ref<System::Type> type = component.GetType(); type && type.Get() != root.Get();
         type = type->get_BaseType())
        visit(type);
}
} // namespace RegisteredComponentCpp

void RegisteredComponent::Awake()
{
    Register();
}

ScriptRuntime::Ref<System::Type> RegisteredComponent::GetRegistryRootType()
{
    return ScriptRuntime::TypeOf<RegisteredComponent>();
}

void RegisteredComponent::Register()
{
    if (isRegistered)
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "RegisteredComponent: " + RegisteredComponentCpp::NameOf(*this) + " is registered already"));
        return;
    }
    // Created by the first registration, which is why the queries and Unregister test it for null.
    if (!registry)
        registry = ScriptRuntime::New<System::Collections::Generic::Dictionary<System::Type, Instances>>();
    ScriptRuntime::Ref<RegisteredComponent> self(this);
    RegisteredComponentCpp::ForEachRegisteredType(*this, [&](const ScriptRuntime::Ref<System::Type>& type) {
        ScriptRuntime::Ref<Instances> list;
        if (!registry->TryGetValue(type, ScriptRuntime::Out(list)))
        {
            list = ScriptRuntime::New<Instances>();
            registry->Add(type, list);
        }
        // Unregister removes one entry per list, so a second entry would outlive the tear-down and
        // still be returned by queries.
        if (list->Contains(self))
            QuarnEngine::Debug::LogError(System::String::FromUtf8(
                "RegisteredComponent: " + RegisteredComponentCpp::NameOf(*this) + " was listed already"));
        else
            list->Add(self);
    });
    // The flags read false/false before the first registration, true/false while registered and
    // false/true after a tear-down. Clearing wasUnregistered here lets a reused instance be
    // unregistered again.
    isRegistered = true;
    wasUnregistered = false;
}

void RegisteredComponent::OnDestroy()
{
    // A pooled instance heard its OnDestroy when it went back to its pool: torn down there (with its
    // pool's container), it has nothing left to unregister.
    if (!isRegistered && wasUnregistered)
        if (ScriptRuntime::Ref<PoolableObject> poolable = GetComponent<PoolableObject>(); poolable && poolable->get_IsInPool())
            return;
    // Tested before calling Unregister, which would return silently for an instance already
    // unregistered.
    if (!isRegistered)
    {
        WarnUnbalanced();
        return;
    }
    Unregister();
}

void RegisteredComponent::Unregister()
{
    if (isRegistered && !wasUnregistered && registry)
    {
        ScriptRuntime::Ref<RegisteredComponent> self(this);
        RegisteredComponentCpp::ForEachRegisteredType(*this, [&](const ScriptRuntime::Ref<System::Type>& type) {
            ScriptRuntime::Ref<Instances> list;
            // The list is touched only when the lookup succeeded. A list that becomes empty stays
            // in the dictionary, so its type then counts 0 through the normal path. A miss is
            // logged and the walk goes on to the remaining base types.
            if (!registry->TryGetValue(type, ScriptRuntime::Out(list)) || !list->Remove(self))
                QuarnEngine::Debug::LogError(System::String::FromUtf8(
                    "RegisteredComponent: " + RegisteredComponentCpp::NameOf(*this) + " was not listed"));
        });
        isRegistered = false;
        wasUnregistered = true;
        return;
    }
    if (!isRegistered && wasUnregistered)
        return;
    WarnUnbalanced();
}

void RegisteredComponent::WarnUnbalanced()
{
    QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
        "RegisteredComponent: " + RegisteredComponentCpp::NameOf(*this) + " is not registered (registered " +
        (isRegistered ? "true" : "false") + ", unregistered " + (wasUnregistered ? "true" : "false") + ")"));
}

int32_t RegisteredComponent::CountOfType(ScriptRuntime::Ref<System::Type> type)
{
    ScriptRuntime::Ref<Instances> list;
    // A null type, or a type nothing has registered under yet, gives 0 without adding an entry.
    if (!registry || !type || !registry->TryGetValue(type, ScriptRuntime::Out(list)))
        return 0;
    return list->Count();
}

ScriptRuntime::Ref<System::Array<RegisteredComponent>> RegisteredComponent::GetAllOfType(ScriptRuntime::Ref<System::Type> type)
{
    ScriptRuntime::Ref<Instances> list;
    if (!registry || !type || !registry->TryGetValue(type, ScriptRuntime::Out(list)))
        return System::Array<RegisteredComponent>::New(0);
    // The array is a snapshot: callers may destroy or register instances while going through it
    // without disturbing the loop.
    return list->ToArray();
}
} // namespace Ostrevan
