/*
 * Connects state-machine messages to script methods. Registration gives each row of one table a
 * callback slot, with a checker that accepts or rejects the method a script class offers for it.
 * Sending goes the other way: the two send methods pack their arguments and meet in Dispatch,
 * which finds the behaviours listed for a state and layer, maps the message to its slot through
 * the same table and invokes what is bound there. Script code runs inside that loop and can change
 * the animator or the behaviour list, so both are looked at again before each call.
 */
#include "Modules/Animation/Director/StateMachineBehaviourMessages.h"

#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Generated/AnimationScriptingClasses.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

#include <algorithm>

namespace StateMachineBehaviourMessagesCpp
{
// The checks read the animation table (built at the first check, after the script assemblies are
// loaded); any of its slots may be null.
const AnimationScriptingClasses& Classes()
{
    return *GetAnimationScriptingClasses();
}

// False for the base class itself, for a null class and while the table has no base class, so a
// missing slot turns binding off instead of failing.
bool DerivesFromStateMachineBehaviour(ScriptingClassPtr klass)
{
    const ScriptingClassPtr base = klass != nullptr ? Classes().stateMachineBehaviour : nullptr;
    return base != nullptr && klass != base && ScriptingClassIsSubclassOf(klass, base);
}

// Other script classes may use the names for anything; the base's empty bodies are not worth a call.
bool Bindable(ScriptingMethodPtr method, ScriptingClassPtr klass)
{
    // The class test runs first, so methods of unrelated classes are refused early. An override
    // inherited from an intermediate class still binds, because only the base's own declaration is
    // excluded.
    return DerivesFromStateMachineBehaviour(klass) && ScriptingMethodGetClass(method) != Classes().stateMachineBehaviour;
}

// The long form takes the controller playable last; any other parameter count is bound unchecked.
ScriptingMethodPtr CheckForms(ScriptingMethodPtr method, ScriptingClassPtr klass, const Object* requester,
                              const ScriptingClassPtr* longForm, int32_t longCount)
{
    const int32_t count = ScriptingMethodGetParamCount(method);
    if (count != longCount && count != longCount - 1)
        return method;
    // Passing count instead of longCount lets one array describe both forms: the short form is the
    // long one without its last entry. With longCount 4, a method of 3 parameters is compared with
    // the first three types.
    return CheckScriptMethodParameters(method, klass, longForm, count, requester);
}

ScriptingMethodPtr FindStateMachineMethodForState(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                  const Object* requester)
{
    if (!Bindable(method, klass))
        return nullptr;
    const AnimationScriptingClasses& classes = Classes();
    // Must stay in the order in which Dispatch adds the arguments: animator, state info, layer,
    // playable handle.
    const ScriptingClassPtr expected[4] = {classes.animator, classes.animatorStateInfo,
                                           GetCommonScriptingClasses().int32, classes.animatorControllerPlayable};
    return CheckForms(method, klass, requester, expected, 4);
}

ScriptingMethodPtr FindStateMachineMethodForStateMachine(ScriptingMethodPtr method, ScriptingClassPtr klass,
                                                         const Object* requester)
{
    if (!Bindable(method, klass))
        return nullptr;
    const AnimationScriptingClasses& classes = Classes();
    // Here the integer is the full-path hash, not a layer, and there is no state info.
    const ScriptingClassPtr expected[3] = {classes.animator, GetCommonScriptingClasses().int32,
                                           classes.animatorControllerPlayable};
    return CheckForms(method, klass, requester, expected, 3);
}

struct MessageEntry
{
    StateMachineMessage message;
    const char* name;
    // Chooses the checker at registration, and so the parameter list a method must have.
    bool stateMessage;
};
// In slot order from kFirstAnimationSlot.
constexpr MessageEntry kMessages[] = {
    {StateMachineMessage::Enter, "OnStateEnter", true},
    {StateMachineMessage::Exit, "OnStateExit", true},
    {StateMachineMessage::Update, "OnStateUpdate", true},
    {StateMachineMessage::Move, "OnStateMove", true},
    {StateMachineMessage::IK, "OnStateIK", true},
    {StateMachineMessage::StateMachineEnter, "OnStateMachineEnter", false},
    {StateMachineMessage::StateMachineExit, "OnStateMachineExit", false},
};

// -1 for anything but one of the seven identifiers.
int32_t SlotOf(int32_t message)
{
    // The row's position is the slot offset: Update, at index 2, gets kFirstAnimationSlot + 2.
    // Moving a row moves its slot for registration and sending alike.
    for (size_t i = 0; i < std::size(kMessages); ++i)
        if (static_cast<int32_t>(kMessages[i].message) == message)
            return kFirstAnimationSlot + static_cast<int32_t>(i);
    return -1;
}
} // namespace StateMachineBehaviourMessagesCpp

void RegisterStateMachineBehaviourMessages()
{
    using namespace StateMachineBehaviourMessagesCpp;
    for (const MessageEntry& entry : kMessages)
        RegisterScriptCallback(SlotOf(static_cast<int32_t>(entry.message)),
                               entry.stateMessage ? &FindStateMachineMethodForState
                                                  : &FindStateMachineMethodForStateMachine,
                               entry.name);
}

void UnregisterStateMachineBehaviourMessages()
{
    using namespace StateMachineBehaviourMessagesCpp;
    // Goes over the same rows as registration, so exactly the slots filled there are overwritten
    // with a null checker.
    for (const MessageEntry& entry : kMessages)
        RegisterScriptCallback(SlotOf(static_cast<int32_t>(entry.message)), nullptr, "");
}

// Only raises flags; a class that fails a test keeps the value the cache already had. The two
// tests are independent of each other.
void MarkStateMachineBehaviourCache(MonoScriptCache& cache)
{
    using namespace StateMachineBehaviourMessagesCpp;
    if (DerivesFromStateMachineBehaviour(cache.klass))
        cache.isStateMachineBehaviour = true;
    const ScriptingClassPtr shared = cache.klass != nullptr ? Classes().sharedBetweenAnimatorsAttribute : nullptr;
    if (shared != nullptr && ScriptingClassHasAttribute(cache.klass, shared))
        cache.isSharedBetweenAnimators = true;
}

// The arguments every behaviour of one send shares; the state record is copied per call, since a
// method may change its argument. Named through an alias: a unity unit may see kinetra's player of the
// same name through another file's using-directive.
using GlobalBehaviourPlayer = ::StateMachineBehaviourPlayer;
struct GlobalBehaviourPlayer::Arguments
{
    ScriptingObjectPtr animator = nullptr;
    // Borrowed from the caller of SendStateMessage, which has to keep the record alive until the
    // send returns.
    const AnimatorStateInfo* info = nullptr; // state messages
    int32_t value = 0;                       // the layer of a state message, else the full-path hash
};

// The ID is kept beside the pointer so that IsActive can tell whether the object still exists
// without dereferencing a stale pointer.
void ::StateMachineBehaviourPlayer::SetAnimator(Behaviour* animator)
{
    m_Animator = animator;
    m_AnimatorID = animator != nullptr ? animator->GetInstanceID() : 0;
}

bool ::StateMachineBehaviourPlayer::IsActive() const
{
    // Having no animator counts as active. Otherwise the registry lookup has to come before
    // GetEnabled, which would touch a destroyed object.
    if (!m_Sender.IsBound())
        return false;
    // A behaviour may have destroyed or disabled the animator.
    return m_Animator == nullptr || (FindLiveObject(m_AnimatorID) == m_Animator && m_Animator->GetEnabled());
}

// The layer serves twice, to find the behaviours and as the method's integer argument. True means
// at least one method ran without an exception.
bool ::StateMachineBehaviourPlayer::SendStateMessage(const AnimatorStateInfo& info, int32_t layer, int32_t message)
{
    Arguments arguments;
    arguments.info = &info;
    arguments.value = layer;
    return Dispatch(static_cast<uint32_t>(info.fullPathHash), layer, arguments, message, true);
}

// The hash is both lookup key and script argument; the layer only narrows the lookup and is not
// passed on.
bool ::StateMachineBehaviourPlayer::SendStateMachineMessage(uint32_t fullPathID, int32_t layer, int32_t message)
{
    Arguments arguments;
    arguments.value = static_cast<int32_t>(fullPathID);
    return Dispatch(fullPathID, layer, arguments, message, false);
}

bool ::StateMachineBehaviourPlayer::Dispatch(uint32_t stateID, int32_t layer, const Arguments& prepared,
                                             int32_t message, bool stateMessage)
{
    using namespace StateMachineBehaviourMessagesCpp;
    const StateMachineBehaviourVectorDescription& description = m_Sender.GetBehaviourVectorDescription();
    const StateRange* range = description.FindRange(stateID, layer);
    if (range == nullptr || range->m_Count == 0)
        return false;
    const uint32_t end = range->m_StartIndex + range->m_Count;
    // Catches a sum that wraps in 32 bits: start 0xFFFFFFF0 with count 0x20 ends at 0x10, below
    // the start.
    if (end <= range->m_StartIndex)
        return false;
    // An unknown message gives -1, which is reported in the loop, once for each live, enabled
    // behaviour reached.
    const int32_t slot = SlotOf(message);
    Arguments arguments = prepared;
    bool answered = false;
    // Start 4 and count 3 visit entries 4, 5 and 6; with only 6 indices stored, the loop ends
    // after entry 5.
    for (uint32_t at = range->m_StartIndex; at < end && at < description.m_StateMachineBehaviourIndices.size(); ++at)
    {
        if (!IsActive())
            break;
        // Read again each time: a behaviour may have rebuilt the sender's array.
        const dynamic_array<PPtr<MonoBehaviour>>& behaviours = m_Sender.GetBehaviours();
        const uint32_t index = description.m_StateMachineBehaviourIndices[at];
        if (index >= behaviours.size())
            continue;
        MonoBehaviour* behaviour = behaviours[index];
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
            continue;
        if (slot < 0)
        {
            WarningStringObject(Format("Unknown Message ID: %x", static_cast<uint32_t>(message)).c_str(), m_AnimatorID);
            continue;
        }
        ScriptingMethodPtr method = behaviour->GetManagedRef().GetMethod(slot);
        if (method == nullptr)
            continue;
        // Fetched only when a method is really going to be called, then reused for the remaining
        // behaviours. Without an animator the script receives null.
        if (arguments.animator == nullptr && m_Animator != nullptr)
            arguments.animator = GetOrCreateScriptingWrapper(m_Animator);
        ScriptingInvocation invocation(behaviour->GetInstance(), method);
        invocation.AddObject(arguments.animator);
        // Declared outside the branch so that its address is still valid at Invoke; the handle
        // below follows the same rule.
        AnimatorStateInfo info{};
        if (stateMessage)
        {
            info = *arguments.info;
            invocation.AddStruct(&info);
        }
        invocation.AddInt(arguments.value);
        PlayableHandle handle;
        // Only the long form takes the handle, which stays default-constructed when there is no
        // controller playable.
        if (ScriptingMethodGetParamCount(method) == (stateMessage ? 4 : 3))
        {
            if (m_ControllerPlayable != nullptr)
                handle = m_ControllerPlayable->GetHandle();
            invocation.AddStruct(&handle);
        }
        invocation.SetContextInstanceID(behaviour->GetInstanceID());
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // An exception does not end the loop. If the first of two behaviours throws and the second
        // returns normally, the send still reports true.
        if (exception == nullptr)
            answered = true;
    }
    return answered;
}
