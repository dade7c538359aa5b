#pragma once
// ExtendedBehaviour's component lookups (Find, ResolveDependency, ResolveComponent, ResolveComponentNamed)
// and the steps they share, kept out of the behaviour base's header: include this to call them. Main thread.
#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Ostrevan
{
class ComponentLookup : public System::Object
{
    SCRIPT_CLASS(ComponentLookup, System::Object)

public:
    // What to wait for after finding found: Signal.Done for the requester itself and for null; an
    // initialisable object registered for initialisation (now, or queued in the open batch) and returned;
    // another awaitable as it is.
    static Ref<IAwaitable> AwaitDependency(Ref<ExtendedBehaviour> requester, Ref<System::Object> found);
    // Records found in the requester's dependencies (while it initialises, with record, a change source
    // other than itself), or logs that nothing of the type (and name) was found for it (with logError).
    static void CompleteResolution(Ref<ExtendedBehaviour> requester, Ref<System::Object> found, Ref<System::Type> type,
                                   Ref<System::String> name, bool logError, bool record);
};

template <class T> Ref<T> ExtendedBehaviour::Find(ExtendedBehaviour* requester, Ref<System::String> name)
{
    return ComponentRegistry::Find<T>(Ref<QuarnEngine::Component>(requester), name, false);
}

template <class T>
Ref<IAwaitable> ExtendedBehaviour::ResolveDependency(ExtendedBehaviour* requester, Ref<T>& field,
                                                     Ref<System::String> name, bool fromParent)
{
    field = ComponentRegistry::Find<T>(Ref<QuarnEngine::Component>(requester), name, fromParent);
    return ComponentLookup::AwaitDependency(Ref<ExtendedBehaviour>(requester), Ref<System::Object>(field.GetObject()));
}

template <class T>
Ref<IAwaitable> ExtendedBehaviour::ResolveComponent(ExtendedBehaviour* requester, Ref<T>& field,
                                                    Ref<System::String> name, bool fromParent, bool logError,
                                                    bool record)
{
    Ref<IAwaitable> result = ResolveDependency<T>(requester, field, name, fromParent);
    ComponentLookup::CompleteResolution(Ref<ExtendedBehaviour>(requester), Ref<System::Object>(field.GetObject()),
                                        ScriptRuntime::TypeOf<T>(), name, logError, record);
    return result;
}

template <class T>
Ref<IAwaitable> ExtendedBehaviour::ResolveComponentNamed(ExtendedBehaviour* requester, Ref<System::String> name)
{
    Ref<T> field;
    return ResolveComponent<T>(requester, field, name);
}
} // namespace Ostrevan
