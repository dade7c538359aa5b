#include "Runtime/Mono/MonoBehaviourScriptHooks.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/Format.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourMessages.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/SendScriptMessage.h"
#include "Runtime/ScriptingBackend/ScriptingClass.h"
#include "Runtime/ScriptingBackend/ScriptingObject.h"

namespace MonoBehaviourScriptHooksCpp
{
bool IsScriptBehaviourType(const TypeRecord* type)
{
    return type != nullptr && type->IsDerivedFrom(MonoBehaviour::GetTypeStatic());
}

// The class (or the nearest base) that carries DisallowMultipleComponent; null when none does.
ScriptingClassPtr DisallowingClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr attribute =
        GetOptionalScriptingClass("QuarnEngine.CoreModule.dll", "QuarnEngine", "DisallowMultipleComponent");
    if (attribute == nullptr)
        return nullptr;
    for (ScriptingClassPtr c = klass; c != nullptr; c = ScriptingClassGetParent(c))
        if (ScriptingClassHasAttribute(c, attribute))
            return c;
    return nullptr;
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
        bool present = false;
        for (size_t i = 0; i < gameObject.GetComponentCount() && !present; ++i)
            present = DerivesOrEquals(ComponentScriptClass(*gameObject.GetComponentPtrAtIndex(i)), disallowing);
        // The pending list already holds this entry itself.
        int32_t pendingMatches = 0;
        for (const ComponentToAdd& entry : pending)
            pendingMatches += DerivesOrEquals(entry.scriptClass, disallowing) ? 1 : 0;
        present = present || pendingMatches > 1;
        if (present)
        {
            if (error != nullptr)
                *error = Format("Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                                "GameObject can only contain one '%s' component.",
                                ScriptingClassGetName(scriptClass), gameObject.GetName(),
                                ScriptingClassGetName(disallowing), ScriptingClassGetName(disallowing));
            return false;
        }
    }
    return true;
}

bool BindScript(Component& component, ScriptingClassPtr scriptClass, core::string* error)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(&component);
    if (behaviour == nullptr)
        return false;
    behaviour->GetManagedRef().SetScriptClass(*behaviour, scriptClass);
    if (behaviour->GetInstance() == nullptr)
    {
        if (error != nullptr)
            *error = Format("The script class '%s' could not be instantiated.",
                            scriptClass != nullptr ? ScriptingClassGetName(scriptClass) : "Unknown");
        return false;
    }
    return true;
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
    hooks.getComponentScriptClass = &GetComponentScriptClass;
    hooks.findScriptClassByName = &FindScriptClassByName;
    hooks.isBehaviourDestroying = &IsBehaviourDestroying;
    hooks.getScriptClassName = &GetScriptClassName;
    return hooks;
}();
} // namespace MonoBehaviourScriptHooksCpp

void InstallMonoBehaviourScriptHooks()
{
    SetComponentScriptHooks(&MonoBehaviourScriptHooksCpp::s_Hooks);
    SetScriptMessageDelivery(&DeliverScriptMessageToBehaviours);
    InstallScriptObjectQueryHooks();
    GetMessageHandler().RegisterAllMessagesCallback(MonoBehaviour::GetTypeStatic(), &HandleMonoBehaviourMessage,
                                                    &CanMonoBehaviourHandleMessage);
}

void UninstallMonoBehaviourScriptHooks()
{
    if (GetComponentScriptHooks() == &MonoBehaviourScriptHooksCpp::s_Hooks)
        SetComponentScriptHooks(nullptr);
    if (GetScriptMessageDelivery() == &DeliverScriptMessageToBehaviours)
        SetScriptMessageDelivery(nullptr);
    UninstallScriptObjectQueryHooks();
}
