/*
 * Binds three script methods to slots of the script method cache and calls them on the behaviours
 * of an animator state. Registration looks up the script classes, installs one shared check under
 * three method names and adds a callback that marks the caches of qualifying classes. The check
 * decides which methods land in the slots, and SendStateMachineMessage later calls what it finds
 * there, skipping a behaviour whose slot is empty. Checks and marking both compare with s_Classes,
 * so it has to be filled before the caches of script classes are built.
 */
#include "Modules/Animation/StateMachineBehaviourMessages.h"

#include "Modules/Animation/Public/Animator.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"

#include <initializer_list>

namespace StateMachineBehaviourMessagesCpp
{
constexpr const char* kImage = "QuarnEngine.AnimationModule.dll";

// The script classes the checks compare with, filled after every load of the script assemblies.
struct Classes
{
    // Decides which classes qualify at all; while it is null, none does.
    ScriptingClassPtr stateMachineBehaviour = nullptr;
    ScriptingClassPtr animator = nullptr;
    ScriptingClassPtr stateInfo = nullptr;
};
Classes s_Classes;

// The lookups are optional ones: if the base class is not found its pointer stays null, and then
// no method is bound and no cache is marked.
void SetUpClasses()
{
    s_Classes.stateMachineBehaviour = GetOptionalScriptingClass(kImage, "QuarnEngine", "StateMachineBehaviour");
    s_Classes.animator = GetOptionalScriptingClass(kImage, "QuarnEngine", "Animator");
    s_Classes.stateInfo = GetOptionalScriptingClass(kImage, "QuarnEngine", "AnimatorStateInfo");
}

// Drops the pointers so that none is compared with after its assemblies are gone.
void CleanUpClasses()
{
    s_Classes = Classes();
}

// The base class itself does not count, only classes below it.
bool DerivesFromStateMachineBehaviour(ScriptingClassPtr klass)
{
    return klass != nullptr && s_Classes.stateMachineBehaviour != nullptr && klass != s_Classes.stateMachineBehaviour &&
           ScriptingClassIsSubclassOf(klass, s_Classes.stateMachineBehaviour);
}

// Returns the method to bind, or null to leave the slot empty. For a class that overrides
// OnStateEnter alone, the OnStateExit found is the base's own, so the exit slot stays empty.
ScriptingMethodPtr CheckStateMethod(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* requester)
{
    // Other script classes may use the names for anything; the base's empty bodies are not worth a call.
    if (!DerivesFromStateMachineBehaviour(klass) || ScriptingMethodGetClass(method) == s_Classes.stateMachineBehaviour)
        return nullptr;
    // This order is a contract with SendStateMachineMessage, which adds its arguments as animator,
    // state info, layer.
    const ScriptingClassPtr expected[3] = {s_Classes.animator, s_Classes.stateInfo, GetCommonScriptingClasses().int32};
    return CheckScriptMethodParameters(method, klass, expected, 3, requester);
}

void MarkStateMachineBehaviour(MonoScriptCache& cache)
{
    if (DerivesFromStateMachineBehaviour(cache.klass))
        cache.isStateMachineBehaviour = true;
}

// The slots follow the order enter, exit, update, while the enum declares Enter, Update, Exit, so
// a slot can't be computed from the enum value. With the first slot at 21, Update has the value 1
// but gets slot 23.
int32_t SlotOf(StateMachineMessage message)
{
    switch (message)
    {
    case StateMachineMessage::Enter:
        return kFirstAnimationSlot;
    case StateMachineMessage::Exit:
        return kFirstAnimationSlot + 1;
    case StateMachineMessage::Update:
        return kFirstAnimationSlot + 2;
    }
    // Reached just for a value outside the enum.
    return kFirstAnimationSlot;
}
} // namespace StateMachineBehaviourMessagesCpp

void RegisterStateMachineBehaviourMessages()
{
    using namespace StateMachineBehaviourMessagesCpp;
    RegisterScriptingClassesCallbacks(&SetUpClasses, &CleanUpClasses);
    // Classes loaded before the module started are looked up now.
    SetUpClasses();
    RegisterScriptCallback(SlotOf(StateMachineMessage::Enter), &CheckStateMethod, "OnStateEnter");
    RegisterScriptCallback(SlotOf(StateMachineMessage::Exit), &CheckStateMethod, "OnStateExit");
    RegisterScriptCallback(SlotOf(StateMachineMessage::Update), &CheckStateMethod, "OnStateUpdate");
    RegisterScriptCacheCreatedCallback(&MarkStateMachineBehaviour);
}

void UnregisterStateMachineBehaviourMessages()
{
    using namespace StateMachineBehaviourMessagesCpp;
    UnregisterScriptCacheCreatedCallback(&MarkStateMachineBehaviour);
    // Registering a null check under an empty name clears a slot.
    for (StateMachineMessage message : {StateMachineMessage::Enter, StateMachineMessage::Exit, StateMachineMessage::Update})
        RegisterScriptCallback(SlotOf(message), nullptr, "");
}

bool SendStateMachineMessage(Animator& animator, const dynamic_array<PPtr<MonoBehaviour>>& behaviours,
                             StateMachineMessage message, const AnimatorStateInfo& info, int32_t layer)
{
    using namespace StateMachineBehaviourMessagesCpp;
    // Taken while the animator is known to be alive, since a script method called below may
    // destroy it and its ID could not be read from it then.
    const int32_t animatorID = animator.GetInstanceID();
    const int32_t slot = SlotOf(message);
    bool answered = false;
    // A behaviour may add behaviours to the state: walk by index over the count at the start.
    const size_t count = behaviours.size();
    for (size_t i = 0; i < count && i < behaviours.size(); ++i)
    {
        // Asked before each behaviour because the previous call may have destroyed the animator.
        // The address is compared too, so another object found under the ID does not pass.
        if (FindLiveObject(animatorID) != &animator)
            break;
        MonoBehaviour* behaviour = behaviours[i];
        if (behaviour == nullptr || !behaviour->GetEnabled())
            continue;
        ScriptingObjectPtr instance = behaviour->GetInstance();
        if (instance == nullptr)
            continue;
        // Null when the class lacks the method or CheckStateMethod turned it down.
        ScriptingMethodPtr method = behaviour->GetManagedRef().GetMethod(slot);
        if (method == nullptr)
            continue;
        ScriptingObjectPtr animatorObject = GetOrCreateScriptingWrapper(&animator);
        AnimatorStateInfo copy = info; // the script method may change its argument
        ScriptingInvocation invocation(instance, method);
        invocation.AddObject(animatorObject);
        invocation.AddStruct(&copy);
        invocation.AddInt(layer);
        invocation.SetContextInstanceID(behaviour->GetInstanceID());
        // Taking the exception here keeps it from ending the loop; it just doesn't count as an
        // answer.
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception == nullptr)
            answered = true;
    }
    return answered;
}
