#pragma once
// Component lookup by type and name, process-wide: the registered single instances (one object per exact
// runtime type of the behaviours that say they are single-instance objects, filled by
// ExtendedBehaviour.Awake and emptied by ExtendedBehaviour.OnDestroy), searched first, then the component
// resolvers in order, the default resolver (the requester's object and its ancestors) always first among
// them. Main thread; a resolver may add or remove resolvers during a search.
#include "Libraries/StandardScripts/Behaviours/ComponentResolvers.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace Ostrevan
{
class ComponentRegistry : public System::Object
{
    SCRIPT_CLASS(ComponentRegistry, System::Object)

public:
    static ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>> get_Instances();
    // Appends the behaviour unless one of its exact type is registered: that is logged as an error naming
    // the type and the registered object's game object, which is the log's context.
    static void RegisterInstance(ScriptRuntime::Ref<QuarnEngine::MonoBehaviour> instance);
    static void UnregisterInstance(ScriptRuntime::Ref<QuarnEngine::MonoBehaviour> instance);

    // Asked in order; made with the default resolver in it. A null entry is removed by the next search
    // that meets it.
    static ScriptRuntime::Ref<System::Collections::Generic::List<IComponentResolver>> get_Resolvers();
    // Appends the resolver unless the list holds it already.
    static void AddResolver(ScriptRuntime::Ref<IComponentResolver> resolver);
    // Removes its first occurrence; true when it was there.
    static bool RemoveResolver(ScriptRuntime::Ref<IComponentResolver> resolver);

    // An empty name matches anything; an INamedObject matches its own name; a live component its game
    // object's name (ordinal); anything else (a destroyed component too) matches any name.
    static bool NameMatches(ScriptRuntime::Ref<System::Object> value, ScriptRuntime::Ref<System::String> name);
    // FindFrom the requester's transform, or its parent with fromParent.
    static ScriptRuntime::Ref<System::Object> Find(ScriptRuntime::Ref<QuarnEngine::Component> requester,
                                                   ScriptRuntime::Ref<System::Type> type,
                                                   ScriptRuntime::Ref<System::String> name, bool fromParent);
    // The first registered instance assignable to the type and matching the name, else the first non-null
    // answer of the resolvers (asked with includeInactive), else null.
    static ScriptRuntime::Ref<System::Object> FindFrom(ScriptRuntime::Ref<QuarnEngine::Transform> start,
                                                       ScriptRuntime::Ref<System::Type> type,
                                                       ScriptRuntime::Ref<System::String> name,
                                                       ScriptRuntime::Ref<QuarnEngine::Component> requester);
    // Find with T's type; a result of another type raises InvalidCastException.
    template <class T>
    static ScriptRuntime::Ref<T> Find(ScriptRuntime::Ref<QuarnEngine::Component> requester,
                                      ScriptRuntime::Ref<System::String> name, bool fromParent)
    {
        return ScriptRuntime::Cast<T>(Find(requester, ScriptRuntime::TypeOf<T>(), name, fromParent));
    }
    // The same, also stored in result.
    template <class T>
    static ScriptRuntime::Ref<T> Find(ScriptRuntime::Ref<QuarnEngine::Component> requester, ScriptRuntime::Ref<T>& result,
                                      ScriptRuntime::Ref<System::String> name, bool fromParent)
    {
        result = Find<T>(requester, name, fromParent);
        return result;
    }

private:
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<QuarnEngine::MonoBehaviour>> s_Instances;
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<IComponentResolver>> s_Resolvers;
};
} // namespace Ostrevan
