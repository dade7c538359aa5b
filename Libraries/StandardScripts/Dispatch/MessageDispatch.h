#pragma once
// Calls a method given by name on script behaviours through reflection, as a direct alternative to the
// engine's string messages: non-public and static methods are found too, base classes are searched
// (a private base method is reached by walking up; the most derived declaration wins), any arguments are
// passed, and the called method's own exception reaches the caller unwrapped. A missing method calls
// nothing; an ambiguous name (AmbiguousMatchException) or unfitting arguments raise, and behaviours after
// a failing one receive nothing. A null target or game object raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ReflectionLibrary.h"

namespace Ostrevan
{
class MessageDispatch : public System::Object
{
    SCRIPT_CLASS(MessageDispatch, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;
    using GameObject = QuarnEngine::GameObject;
    using Component = QuarnEngine::Component;
    using Arguments = System::Array<System::Object>;

    // The one object target; args may be null or empty.
    static void InvokeMethod(Ref<System::Object> target, Ref<System::String> methodName, Ref<Arguments> args);
    static void InvokeMethod(Ref<System::Object> target, Ref<System::String> methodName);
    // The same walk up the run-time type's bases with other lookup flags.
    static void InvokeMethodWith(Ref<System::Object> target, Ref<System::String> methodName, Ref<Arguments> args,
                                 System::Reflection::BindingFlags flags);
    // InvokeMethodWith on each target in order, the name hashed once for all of them.
    SCRIPT_HIDDEN static void InvokeOnEach(Ref<System::Array<QuarnEngine::MonoBehaviour>> targets,
                                           Ref<System::String> methodName, Ref<Arguments> args,
                                           System::Reflection::BindingFlags flags);
    // The game object's own behaviours; disabled ones only with includeDisabled.
    static void SendToComponents(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled,
                                 Ref<Arguments> args);
    static void SendToComponents(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled);
    static void SendToComponents(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled,
                                 Ref<Arguments> args);
    static void SendToComponents(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled);
    // The behaviours of the object and its descendants; inactive objects and disabled behaviours only
    // with includeInactive.
    static void SendToHierarchy(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeInactive,
                                Ref<Arguments> args);
    static void SendToHierarchy(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeInactive);
    static void SendToHierarchy(Ref<Component> component, Ref<System::String> methodName, bool includeInactive,
                                Ref<Arguments> args);
    static void SendToHierarchy(Ref<Component> component, Ref<System::String> methodName, bool includeInactive);
    // SendToComponents on the object, then on each ancestor up to the root.
    static void SendUpwards(Ref<GameObject> gameObject, Ref<System::String> methodName, bool includeDisabled,
                            Ref<Arguments> args);
    static void SendUpwards(Ref<Component> component, Ref<System::String> methodName, bool includeDisabled,
                            Ref<Arguments> args);

    // Own members of any visibility, instance and static, and inherited public ones (the value 60).
    static constexpr System::Reflection::BindingFlags kLookupFlags =
        System::Reflection::BindingFlags::Instance | System::Reflection::BindingFlags::Static |
        System::Reflection::BindingFlags::Public | System::Reflection::BindingFlags::NonPublic;

private:
    static void SendToEach(Ref<System::Array<QuarnEngine::Component>> behaviours, Ref<System::String> methodName,
                           bool includeDisabled, Ref<Arguments> args);
};
} // namespace Ostrevan
