/*
 * Adds a component for a script type in one of two ways. A class derived from MonoBehaviour is
 * added through its native script type with the class passed along, and any other class is matched
 * by name to an engine type. Both ways share one error string, which is logged when no component
 * results.
 */
#include "Runtime/Scripting/ScriptingAddComponent.h"

#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"

ScriptingObjectPtr MonoAddComponentWithType(GameObject& gameObject, ScriptingSystemTypePtr type)
{
    // Read up front, because the game object may be destroyed while the component is being added
    // and must not be touched afterwards.
    const int32_t context = gameObject.GetInstanceID();
    ScriptingClassPtr klass = ScriptingClassFromSystemType(type);
    QUARN_WARN_RETURN_IF(klass == nullptr, nullptr, "AddComponent asking for invalid type", context);
    ScriptingClassPtr monoBehaviour = GetCoreScriptingClasses()->monoBehaviour;
    // Only the base class itself is refused here; classes derived from it take the script branch
    // below.
    QUARN_FAIL_RETURN_IF(klass == monoBehaviour, nullptr,
                         "AddComponent with MonoBehaviour is not allowed. Create a class that derives from "
                         "MonoBehaviour and add it instead.",
                         context);

    core::string error;
    Quarn::Component* added = nullptr;
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        // The component-adding hooks find the class's runtime script, or make and register one.
        added = AddComponent(gameObject, FindNativeTypeForScriptClass(klass), klass, &error);
    }
    else
    {
        // The match uses the class name alone, without its namespace, so the script class and the
        // native type must be named alike.
        const TypeRecord* native = GetTypeManager().FindTypeByName(ScriptingClassGetName(klass));
        QUARN_WARN_RETURN_IF(
            native == nullptr, nullptr,
            Format("AddComponent asking for \"%s\" which is not a Quarn engine type.", ScriptingClassGetName(klass))
                .c_str(),
            context);
        added = AddComponent(gameObject, native, nullptr, &error);
    }
    if (added != nullptr)
        return GetOrCreateScriptingWrapper(added);
    if (!error.empty())
    {
        // The game object may have gone while the component woke up.
        const int32_t stillThere = FindLiveObject(context) != nullptr ? context : 0;
        LogWithMode(kLogMessage, error.c_str(), __FILE__, __LINE__, stillThere);
    }
    return nullptr;
}
