#include "Runtime/Mono/MonoBehaviourScriptHooks.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourMessages.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/SendScriptMessage.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <cstring>
#include <strings.h>

namespace MonoBehaviourScriptHooksCpp
{
bool IsScriptBehaviourType(const TypeRecord* type)
{
    return type != nullptr && type->IsDerivedFrom(MonoBehaviour::GetTypeStatic());
}

// The class of the chain that carries DisallowMultipleComponent (the highest one); null when none does.
ScriptingClassPtr DisallowingClass(ScriptingClassPtr klass)
{
    ManagedAttributeManager* attributes = GetManagedAttributeManager();
    return attributes != nullptr && klass != nullptr ? attributes->GetDisallowMultipleComponentClass(klass) : nullptr;
}

// The execution order a script class's attribute asks for; its script asset's order, when not 0, wins.
int32_t DefaultExecutionOrderOf(ScriptingClassPtr klass)
{
    ManagedAttributeManager* attributes = GetManagedAttributeManager();
    return attributes != nullptr && klass != nullptr ? attributes->GetDefaultExecutionOrder(klass) : 0;
}

ScriptingClassPtr ComponentScriptClass(const Component& component)
{
    const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(const_cast<Component*>(&component));
    if (behaviour == nullptr)
        return nullptr;
    if (ScriptingObjectPtr instance = behaviour->GetInstance())
        return ScriptingObjectGetClass(instance);
    return behaviour->GetManagedRef().GetScriptClass();
}

bool DerivesOrEquals(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// The class a pending entry stands for: its script class, else the script class of its native type.
ScriptingClassPtr PendingEntryClass(const ComponentToAdd& entry)
{
    return entry.scriptClass != nullptr ? entry.scriptClass : FindScriptClassForNativeType(entry.type);
}

// "QuarnEngine" (any case) or a namespace inside it: the engine's own classes, which stand for native
// components.
bool InEngineNamespace(const char* nameSpace)
{
    return nameSpace != nullptr &&
           (strcasecmp(nameSpace, "QuarnEngine") == 0 || std::strncmp(nameSpace, "QuarnEngine.", 12) == 0);
}

// The RequireComponent classes of the script class: each one neither pending nor present is admitted
// with the same lists (an engine class as its native component, a script class as a behaviour), so
// it is created before the component that needs it. The first refusal refuses the whole add.
bool AddRequiredScriptComponents(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentAddList& addList,
                                 ComponentAddList& pending, core::string* error)
{
    ManagedAttributeManager* attributes = GetManagedAttributeManager();
    if (attributes == nullptr || scriptClass == nullptr)
        return true;
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    attributes->GetRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr requiredClass : required)
    {
        bool satisfied = false;
        for (size_t i = 0; i < pending.size() && !satisfied; ++i)
            satisfied = DerivesOrEquals(PendingEntryClass(pending[i]), requiredClass);
        for (size_t i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i)
            satisfied = ComponentMatchesScriptClass(*gameObject.GetComponentPtrAtIndex(i), requiredClass);
        if (satisfied)
            continue;
        if (InEngineNamespace(ScriptingClassGetNamespace(requiredClass)))
        {
            const TypeRecord* native = GetTypeManager().FindTypeByName(ScriptingClassGetName(requiredClass));
            if (native != nullptr && native->IsDerivedFrom(Component::GetTypeStatic()))
            {
                // A native component of that type already on the object serves.
                for (size_t i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i)
                    satisfied = gameObject.GetComponentPtrAtIndex(i)->GetTypeRecord()->IsDerivedFrom(native);
                if (satisfied)
                    continue;
                if (!CheckRequiredTypeIsConcrete(gameObject, native, error) ||
                    !CanAddComponent(gameObject, native, nullptr, addList, pending, error))
                    return false;
                continue;
            }
        }
        MonoManager* manager = GetMonoManagerPtr();
        MonoScript* script = manager != nullptr ? manager->FindRuntimeScriptByClass(requiredClass) : nullptr;
        if (script == nullptr && manager != nullptr)
            script = MonoScript::CreateScriptForClass(requiredClass);
        if (script == nullptr)
            continue; // no script asset: nothing to add, and nothing to report
        if (!CanAddComponent(gameObject, MonoBehaviour::GetTypeStatic(), requiredClass, addList, pending, error))
            return false;
    }
    return true;
}

bool CanAddScript(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentAddList& addList,
                  ComponentAddList& pending, core::string* error)
{
    // The class's script asset keeps its cache, so the table (and its reports) is built once.
    MonoScript* script = nullptr;
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        script = manager->FindRuntimeScriptByClass(scriptClass);
        if (script == nullptr && scriptClass != nullptr)
            script = MonoScript::CreateScriptForClass(scriptClass);
    }
    int32_t kind = kScriptKindUninitialized;
    if (script != nullptr && script->GetScriptCache() != nullptr && script->GetScriptClass() == scriptClass)
        kind = script->GetCacheKind();
    else
    {
        MonoScriptCache* cache = AcquireScriptCache(scriptClass, nullptr, 0); // held for the check only
        kind = cache->kind;
        cache->Release();
    }
    if (kind != kScriptKindMonoBehaviour)
    {
        const char* name = scriptClass != nullptr ? ScriptingClassGetName(scriptClass) : "Unknown";
        if (error != nullptr)
            *error = kind == kScriptKindScriptableObject
                         ? Format("Can't add script behaviour %s because it is a ScriptableObject.", name)
                         : Format("Can't add script behaviour %s. The script class can't be abstract or generic, and "
                                  "must derive from MonoBehaviour!",
                                  name);
        return false;
    }
    if (ScriptingClassPtr disallowing = DisallowingClass(scriptClass))
    {
        ScriptingClassPtr existing = nullptr;
        for (size_t i = 0; i < gameObject.GetComponentCount() && existing == nullptr; ++i)
        {
            ScriptingClassPtr own = ComponentScriptClass(*gameObject.GetComponentPtrAtIndex(i));
            existing = DerivesOrEquals(own, disallowing) ? own : nullptr;
        }
        // The pending list already holds this entry itself.
        for (size_t i = 0; i + 1 < pending.size() && existing == nullptr; ++i)
            existing = DerivesOrEquals(pending[i].scriptClass, disallowing) ? pending[i].scriptClass : nullptr;
        if (existing != nullptr)
        {
            if (error == nullptr)
                return false;
            const char* name = ScriptingClassGetName(scriptClass);
            if (existing == disallowing)
                *error = Format("Can't add '%s' to %s because a '%s' is already added to the game object!", name,
                                gameObject.GetName(), ScriptingClassGetName(existing));
            else
                *error = Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                                "GameObject can only contain one '%s' component.",
                                name, gameObject.GetName(), ScriptingClassGetName(existing),
                                ScriptingClassGetName(disallowing));
            return false;
        }
    }
    return AddRequiredScriptComponents(gameObject, scriptClass, addList, pending, error);
}

// After binding: true when the behaviour got an instance, else false with the reason stored.
bool GotInstance(const MonoBehaviour& behaviour, ScriptingClassPtr scriptClass, core::string* error)
{
    if (behaviour.GetInstance() != nullptr)
        return true;
    if (error != nullptr)
        *error = Format("The script class '%s' could not be instantiated.",
                        scriptClass != nullptr ? ScriptingClassGetName(scriptClass) : "Unknown");
    return false;
}

bool BindScript(Component& component, ScriptingClassPtr scriptClass, core::string* error)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&component);
    if (behaviour == nullptr)
        return false;
    const int32_t instanceID = behaviour->GetInstanceID();
    behaviour->GetManagedRef().SetScriptClass(*behaviour, scriptClass);
    // Its Awake or OnEnable may have destroyed the new behaviour: nothing is left to bind, nor to report.
    if (FindLiveObject(instanceID) != behaviour)
        return false;
    return GotInstance(*behaviour, scriptClass, error);
}

bool CopyScript(Component& copy, const Component& source, core::string* error)
{
    const MonoBehaviour* from = DynamicObjectCast<MonoBehaviour>(const_cast<Component*>(&source));
    MonoBehaviour* to = DynamicObjectCast<MonoBehaviour>(&copy);
    // A source without an instance has nothing to carry over; the copy's read of m_Script reports a
    // missing script the way a load does.
    ScriptingObjectPtr instance = from != nullptr ? from->GetInstance() : nullptr;
    if (instance == nullptr || to == nullptr)
        return true;
    ScriptingClassPtr scriptClass = ScriptingObjectGetClass(instance);
    const int32_t scriptID = from->GetManagedRef().GetScriptInstanceID();
    // A source bound to its class alone had no usable script asset: the copy takes the class alone too,
    // rather than looking for an asset (and reporting its refusal) once more.
    if (scriptID != 0)
        to->GetManagedRef().SetScript(*to, scriptID);
    else
        to->GetManagedRef().RebuildInstance(*to, scriptClass, nullptr);
    return GotInstance(*to, scriptClass, error);
}

ScriptingClassPtr GetComponentScriptClass(const Component& component)
{
    return ComponentScriptClass(component);
}

ScriptingClassPtr FindScriptClassByName(const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoScript* script = manager != nullptr ? manager->FindRuntimeScriptByClassName(name) : nullptr;
    return script != nullptr ? script->GetScriptClass() : nullptr;
}

bool IsBehaviourDestroying(const Component& component)
{
    const MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(const_cast<Component*>(&component));
    return behaviour != nullptr && behaviour->IsDestroying();
}

const char* GetScriptClassName(const Component& component)
{
    ScriptingClassPtr klass = ComponentScriptClass(component);
    return klass != nullptr ? ScriptingClassGetName(klass) : nullptr;
}

const ComponentScriptHooks s_Hooks = [] {
    ComponentScriptHooks hooks;
    hooks.isScriptBehaviourType = &IsScriptBehaviourType;
    hooks.canAddScript = &CanAddScript;
    hooks.bindScript = &BindScript;
    hooks.copyScript = &CopyScript;
    hooks.getComponentScriptClass = &GetComponentScriptClass;
    hooks.findScriptClassByName = &FindScriptClassByName;
    hooks.isBehaviourDestroying = &IsBehaviourDestroying;
    hooks.getScriptClassName = &GetScriptClassName;
    return hooks;
}();
} // namespace MonoBehaviourScriptHooksCpp

void InstallMonoBehaviourScriptHooks()
{
    CreateManagedAttributeManager();
    SetDefaultExecutionOrderSource(&MonoBehaviourScriptHooksCpp::DefaultExecutionOrderOf);
    SetComponentScriptHooks(&MonoBehaviourScriptHooksCpp::s_Hooks);
    SetScriptMessageDelivery(&DeliverScriptMessageToBehaviours);
    InstallScriptObjectQueryHooks();
    GetMessageHandler().RegisterAllMessagesCallback(MonoBehaviour::GetTypeStatic(), &HandleMonoBehaviourMessage,
                                                    &CanMonoBehaviourHandleMessage);
    // Script caches declare the messages their classes implement; no other message needs the call.
    GetMessageHandler().LimitGeneralHandlerToDeclaredMessages(MonoBehaviour::GetTypeStatic());
}

void UninstallMonoBehaviourScriptHooks()
{
    if (GetComponentScriptHooks() == &MonoBehaviourScriptHooksCpp::s_Hooks)
        SetComponentScriptHooks(nullptr);
    if (GetScriptMessageDelivery() == &DeliverScriptMessageToBehaviours)
        SetScriptMessageDelivery(nullptr);
    UninstallScriptObjectQueryHooks();
    SetDefaultExecutionOrderSource(nullptr);
    DestroyManagedAttributeManager();
}
