/*
 * Answers component lookups in two stages: it scans the registered single instances, and asks the
 * resolvers one by one only if none of them fits. Both lists are static and made on first use by
 * their getters, so registering and searching work in whichever order they come. A registered
 * instance therefore wins over a nearer component in the requester's own hierarchy.
 */
#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

Ref<List<QuarnEngine::MonoBehaviour>> ComponentRegistry::get_Instances()
{
    if (s_Instances.IsNull())
        s_Instances = ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>>();
    return s_Instances;
}

void ComponentRegistry::RegisterInstance(Ref<QuarnEngine::MonoBehaviour> instance)
{
    Ref<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>> instances = get_Instances();
    for (int32_t i = 0; i < instances->Count(); ++i)
    {
        Ref<QuarnEngine::MonoBehaviour> registered = (*instances)[i];
        // Classes are compared exactly, so a base class and a class derived from it can both be
        // registered. A lookup for the base type then gets whichever was registered first, if the
        // name fits.
        if (registered->GetClass() != instance->GetClass())
            continue;
        Ref<QuarnEngine::GameObject> other = registered->get_gameObject();
        std::string message = std::string("A second ") + instance->GetClass()->GetName() +
                              " is not registered: one exists already on " + other->get_name()->ToUtf8() + ".";
        QuarnEngine::Debug::LogError(System::String::FromUtf8(message), other);
        return;
    }
    instances->Add(instance);
}

void ComponentRegistry::UnregisterInstance(Ref<QuarnEngine::MonoBehaviour> instance)
{
    // Removes by object, so a second behaviour that was refused registration takes nothing out
    // here and the registered one stays.
    get_Instances()->Remove(instance);
}

Ref<List<IComponentResolver>> ComponentRegistry::get_Resolvers()
{
    if (s_Resolvers.IsNull())
    {
        // The list must be stored before AddResolver runs: AddResolver calls this getter again,
        // and a list still null would make it recurse without end.
        s_Resolvers = ScriptRuntime::New<List<IComponentResolver>>();
        AddResolver(Ref<IComponentResolver>(ScriptRuntime::New<DefaultComponentResolver>()));
    }
    return s_Resolvers;
}

void ComponentRegistry::AddResolver(Ref<IComponentResolver> resolver)
{
    Ref<List<IComponentResolver>> resolvers = get_Resolvers();
    for (int32_t i = 0; i < resolvers->Count(); ++i)
        if ((*resolvers)[i] == resolver)
            return;
    resolvers->Add(resolver);
}

bool ComponentRegistry::RemoveResolver(Ref<IComponentResolver> resolver)
{
    Ref<List<IComponentResolver>> resolvers = get_Resolvers();
    for (int32_t i = 0; i < resolvers->Count(); ++i)
    {
        if ((*resolvers)[i] == resolver)
        {
            resolvers->RemoveAt(i);
            return true;
        }
    }
    return false;
}

bool ComponentRegistry::NameMatches(Ref<System::Object> value, Ref<System::String> name)
{
    if (System::String::IsNullOrEmpty(name.Get()))
        return true;
    if (Ref<INamedObject> named = ScriptRuntime::As<INamedObject>(value); !named.IsNull())
        return System::String::Equals(named->get_Name().Get(), name.Get());
    Ref<QuarnEngine::Component> component = ScriptRuntime::As<QuarnEngine::Component>(value);
    // True for a value that is no component and for a destroyed one; this must come before
    // get_gameObject is called on it below.
    if (!component)
        return true;
    return System::String::Equals(component->get_gameObject()->get_name().Get(), name.Get());
}

Ref<System::Object> ComponentRegistry::Find(Ref<QuarnEngine::Component> requester, Ref<System::Type> type,
                                            Ref<System::String> name, bool fromParent)
{
    Ref<QuarnEngine::Transform> start = requester->get_transform();
    // For a requester at the root this leaves start null. The search still runs: registered
    // instances do not depend on start, and each resolver decides what a null start means.
    if (fromParent)
        start = start->get_parent();
    return FindFrom(start, type, name, requester);
}

Ref<System::Object> ComponentRegistry::FindFrom(Ref<QuarnEngine::Transform> start, Ref<System::Type> type,
                                                Ref<System::String> name, Ref<QuarnEngine::Component> requester)
{
    Ref<List<QuarnEngine::MonoBehaviour>> instances = get_Instances();
    const ScriptRuntime::Class* wanted = type->GetRuntimeClass();
    for (int32_t i = 0; i < instances->Count(); ++i)
    {
        // Type.IsInstanceOfType over the class records, without counting each entry: every lookup
        // scans the whole list.
        System::Object* instance = (*instances)[i].GetObject();
        if (ScriptRuntime::IsInstanceOfClass(instance, wanted) && NameMatches(Ref<System::Object>(instance), name))
            return Ref<System::Object>(instance);
    }
    Ref<List<IComponentResolver>> resolvers = get_Resolvers();
    for (int32_t i = 0; i < resolvers->Count();) // the count is read again: resolvers may change the list
    {
        Ref<IComponentResolver> resolver = (*resolvers)[i];
        if (resolver.IsNull())
        {
            // The index stays put because the next entry moves into this slot. With a list of D,
            // null, R, removal at 1 brings R to 1, and R is asked next.
            resolvers->RemoveAt(i);
            continue;
        }
        if (Ref<System::Object> found = resolver->Resolve(start, type, name, requester, true); !found.IsNull())
            return found;
        ++i;
    }
    return Ref<System::Object>();
}
} // namespace Ostrevan
