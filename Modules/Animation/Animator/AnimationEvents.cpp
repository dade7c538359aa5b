/*
 * Delivers an animation event by looking its function name up in the script class of each script
 * component and invoking the method found. FireAnimationEvent copies the event and hands it to
 * FireEvent, which walks the components and passes each match to Deliver. Deliver has AddArgument
 * build the one argument the method may take, invokes it, and passes a result on as a possible
 * coroutine. The sender pointers sit on the event only while Deliver runs, which is when
 * MakeScriptSideEvent reads them. Script code runs in the middle of the walk, so the game object
 * is looked up again by its ID before the walk goes on.
 */
#include "Modules/Animation/Animator/AnimationEvents.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/AnimatorStateInfo.h"
#include "Modules/Animation/Generated/AnimationScriptingClasses.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptingClasses.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "StandIns/ScriptRuntime/Type.h"

#include <cstring>

namespace AnimationEventsCpp
{
// The flag under which components and game objects are not destroyed immediately.
constexpr int32_t kDisallowImmediateDestroy = 1;

// A null on either side gives false, so a class whose lookup failed can be passed in without a
// test by the caller.
bool DerivesOrEquals(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
}

// Deliver takes the class from the live instance, so the message names the receiver's own class,
// and the instance ID ties the entry to that component.
void ReportSignature(const AnimationEvent& event, const MonoBehaviour& behaviour, ScriptingClassPtr klass)
{
    ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                             "parameters and the parameter can only be: string, float, int, enum, Object and "
                             "AnimationEvent.",
                             event.functionName.c_str(), ScriptingClassGetName(klass))
                          .c_str(),
                      behaviour.GetInstanceID());
}

// Null when the animation table's lookup found nothing.
ScriptingClassPtr ScriptSideEventClass()
{
    return GetAnimationScriptingClasses()->animationEvent;
}

// The instance's field of that name, null when the class has none.
void* FieldOf(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name)
{
    ScriptingFieldPtr field = ScriptingClassGetFieldByName(klass, name);
    return field != nullptr ? reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field) : nullptr;
}

// Copies raw bytes, so T must match the script field in size and layout. A field the class lacks
// is skipped without a message.
template <class T> void StoreValue(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, const T& value)
{
    if (void* slot = FieldOf(object, klass, name))
        std::memcpy(slot, &value, sizeof(T));
}

void StoreReference(ScriptingObjectPtr object, ScriptingClassPtr klass, const char* name, ScriptingObjectPtr value)
{
    if (void* slot = FieldOf(object, klass, name))
        ScriptingObjectStoreField(slot, value);
}

// The script-side event of a native one, filled in the record's order.
ScriptingObjectPtr MakeScriptSideEvent(ScriptingClassPtr klass, const AnimationEvent& event)
{
    ScriptingObjectPtr made = ScriptingObjectNew(klass);
    // A failed creation travels up as null: AddArgument returns false and Deliver reports the
    // event instead of calling the method.
    if (made == nullptr)
        return nullptr;
    StoreValue(made, klass, "m_Time", event.time);
    StoreReference(made, klass, "m_FunctionName",
                   reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(event.functionName.c_str())));
    StoreReference(made, klass, "m_StringParameter",
                   reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNew(event.data.c_str())));
    Object* object = event.objectReferenceParameter;
    StoreReference(made, klass, "m_ObjectReferenceParameter",
                   object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr);
    StoreValue(made, klass, "m_FloatParameter", event.floatParameter);
    StoreValue(made, klass, "m_IntParameter", event.intParameter);
    StoreValue(made, klass, "m_MessageOptions", event.messageOptions);
    // The state sender wins when both senders are set. FireAnimationEvent passes no state sender,
    // so its events carry 2 with clip information and 0 without.
    const int32_t source = event.stateSender != nullptr ? 1 : event.animatorClipInfo != nullptr ? 2 : 0;
    StoreValue(made, klass, "m_Source", source);
    // No legacy animation state has a script object of its own: the sender stays null.
    if (event.animatorStateInfo != nullptr)
        StoreValue(made, klass, "m_AnimatorStateInfo", *event.animatorStateInfo);
    if (event.animatorClipInfo != nullptr)
        StoreValue(made, klass, "m_AnimatorClipInfo", *event.animatorClipInfo);
    return made;
}

// The script class an object parameter is tested against: a script component's script class, any
// other object's engine type's class.
ScriptingClassPtr ClassOfObject(Object& object)
{
    if (object.Is<MonoBehaviour>())
        return static_cast<MonoBehaviour&>(object).GetManagedRef().GetScriptClass();
    return GetScriptClassOfNativeType(object.GetTypeRecord());
}

// The argument the single parameter asks for; false (nothing added) when the parameter cannot be served.
bool AddArgument(ScriptingInvocation& invocation, ScriptingTypePtr parameter, const AnimationEvent& event)
{
    // Float, int and string are recognised by the type's kind, everything after them by class. A
    // double or an integer of another width matches no test and ends at the final false.
    const uint8_t kind = ScriptingTypeGetKind(parameter);
    ScriptingClassPtr parameterClass = ScriptingTypeGetClass(parameter);
    if (kind == ScriptRuntime::kTypeR4)
    {
        invocation.AddFloat(event.floatParameter);
        return true;
    }
    if (kind == ScriptRuntime::kTypeI4)
    {
        invocation.AddInt(event.intParameter);
        return true;
    }
    if (kind == ScriptRuntime::kTypeString)
    {
        invocation.AddString(event.data.c_str());
        return true;
    }
    // The null test matters because ScriptSideEventClass can be null too: without it, a parameter
    // with no class would equal a missing event class.
    if (parameterClass != nullptr && parameterClass == ScriptSideEventClass())
    {
        ScriptingObjectPtr made = MakeScriptSideEvent(parameterClass, event);
        if (made == nullptr)
            return false;
        invocation.AddObject(made);
        return true;
    }
    if (DerivesOrEquals(parameterClass, GetMonoScriptingClasses().engineObject))
    {
        Object* object = event.objectReferenceParameter;
        // A null reference suits a parameter of whichever engine object class and arrives as null;
        // only a real object has its class compared.
        if (object == nullptr)
        {
            invocation.AddObject(nullptr);
            return true;
        }
        // The object's class must equal the parameter's or derive from it. One of a base or
        // unrelated class is refused, and the method is then reported and not called.
        if (!DerivesOrEquals(ClassOfObject(*object), parameterClass))
            return false;
        invocation.AddObject(GetOrCreateScriptingWrapper(object));
        return true;
    }
    if (parameterClass != nullptr && ScriptingClassIsEnum(parameterClass))
    {
        // The event's int becomes the enum's value; nothing here tests that the enum has a member
        // with that number.
        invocation.AddEnum(event.intParameter);
        return true;
    }
    return false;
}

void Deliver(AnimationEvent& event, MonoBehaviour& behaviour, ScriptingObjectPtr instance, ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(instance, method);
    invocation.SetContextInstanceID(behaviour.GetInstanceID());
    invocation.SetLogException(true);
    const int32_t count = ScriptingMethodGetParamCount(method);
    // The tests short-circuit: a method without parameters never asks for a parameter type, and
    // one with two is reported before an argument is built.
    if (count > 1 || (count == 1 && !AddArgument(invocation, ScriptingMethodGetParamType(method, 0), event)))
    {
        ReportSignature(event, behaviour, ScriptingObjectGetClass(instance));
        return;
    }
    // The call hands back the flags that were in force, and they are put back after the invoke. An
    // event fired from inside a receiver therefore restores the outer delivery's restriction
    // instead of lifting it.
    const int32_t flags = SetDisallowedCallFlags(kDisallowImmediateDestroy);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    SetDisallowedCallFlags(flags);
    if (exception == nullptr && result != nullptr && FindLiveObject(behaviour.GetInstanceID()) == &behaviour)
        Coroutine::StartIfCoroutine(behaviour, method, result);
}
} // namespace AnimationEventsCpp

bool FireEvent(AnimationEvent& event, Component& animating, const void* stateSender, const AnimatorStateInfo* stateInfo,
               const AnimatorClipInfo* clipInfo)
{
    using namespace AnimationEventsCpp;
    GameObject* gameObject = animating.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    // An event without a function name counts as delivered: the result is true and no component is
    // looked at.
    if (event.functionName.empty())
        return true;
    // Read before a script runs, because afterwards the game object may be gone and only its ID
    // can still be looked up.
    const int32_t gameObjectID = gameObject->GetInstanceID();
    // The component list's type index names the exact class: only script components receive events.
    const int32_t behaviourType = static_cast<int32_t>(MonoBehaviour::GetTypeStatic()->typeIndex);
    // The count is read again on each pass, since a receiver may add or remove components while it
    // runs.
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* component = gameObject->GetComponentPtrAtIndex(i);
        if (component == nullptr || gameObject->GetComponentTypeIndexAtIndex(i) != behaviourType)
            continue;
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(component);
        ScriptingClassPtr klass = behaviour.GetManagedRef().GetScriptClass();
        ScriptingMethodPtr method =
            klass != nullptr ? LazyScriptCache::FindMethod(klass, event.functionName.c_str()) : nullptr;
        // Having no method of that name is normal for a component, so it is passed over without a
        // message.
        if (method == nullptr)
            continue;
        ScriptingObjectPtr instance = behaviour.GetInstance();
        if (instance == nullptr)
            continue;
        // These point at data owned by the caller, so they are cleared straight after the call and
        // do not linger on an event that lives longer.
        event.stateSender = stateSender;
        event.animatorStateInfo = stateInfo;
        event.animatorClipInfo = clipInfo;
        Deliver(event, behaviour, instance, method);
        event.stateSender = nullptr;
        event.animatorStateInfo = nullptr;
        event.animatorClipInfo = nullptr;
        // A receiver may have destroyed the game object.
        if (FindLiveObject(gameObjectID) != gameObject)
            break;
    }
    return true;
}

bool FireAnimationEvent(Animator& animator, const AnimationEvent& event, const AnimatorStateInfo* stateInfo,
                        const AnimatorClipInfo* clipInfo)
{
    // FireEvent writes the sender fields, so it needs an event it may change; the copy leaves the
    // caller's const event as it was.
    AnimationEvent delivered = event;
    return FireEvent(delivered, animator, nullptr, stateInfo, clipInfo);
}
