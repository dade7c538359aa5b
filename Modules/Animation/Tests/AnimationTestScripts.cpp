/*
 * Turns the messages an animator or an animation event sends into lines of text in
 * Record::s_Events, so that a test can compare order and arguments as plain strings. The
 * behaviours and receivers put their label in front through Label, which tells instances of one
 * class apart. LongProbe can go on to disable its animator or throw, and MoveTaker and
 * EventReceiver then run a hook the test may have set. The record is one static list that these
 * methods only append to, so entries of all objects mix in call order and stay until a test
 * empties it.
 */
#include "Modules/Animation/Tests/AnimationTestScripts.h"

namespace AnimationTests
{
namespace AnimationTestScriptsCpp
{
// A null string gives "?", while an empty one stays empty, so a test can tell an unset label from
// a blank one.
std::string Label(const ScriptRuntime::Ref<System::String>& label)
{
    return label ? label->ToUtf8() : std::string("?");
}

// Label "Run", event "Enter" and layer 0 give "Run:Enter 0".
void AddState(const ScriptRuntime::Ref<System::String>& label, const char* event, int32_t layer)
{
    Record::s_Events.push_back(Label(label) + ":" + event + " " + std::to_string(layer));
}
} // namespace AnimationTestScriptsCpp

using namespace AnimationTestScriptsCpp;

void StateProbe::OnStateEnter(ScriptRuntime::Ref<QuarnEngine::Animator>, QuarnEngine::AnimatorStateInfo, int32_t layer)
{
    AddState(m_Label, "Enter", layer);
}

void StateProbe::OnStateUpdate(ScriptRuntime::Ref<QuarnEngine::Animator>, QuarnEngine::AnimatorStateInfo, int32_t layer)
{
    AddState(m_Label, "Update", layer);
}

void StateProbe::OnStateExit(ScriptRuntime::Ref<QuarnEngine::Animator>, QuarnEngine::AnimatorStateInfo, int32_t layer)
{
    AddState(m_Label, "Exit", layer);
}

void LongProbe::OnStateEnter(ScriptRuntime::Ref<QuarnEngine::Animator> animator, QuarnEngine::AnimatorStateInfo,
                             int32_t layer, QuarnEngine::Animations::AnimatorControllerPlayable controller)
{
    // Counted and recorded before the action below, so a call that throws still leaves its entry.
    ++m_Heard;
    // "Enter4" keeps this four-parameter form apart from StateProbe's "Enter" in the shared
    // record.
    Record::s_Events.push_back(Label(m_Label) + ":Enter4 " + std::to_string(layer) + " " +
                               (controller.GetHandle().m_Node != nullptr ? "playable" : "none"));
    if (m_Action == EnterAction::Disable)
        animator->set_enabled(false);
    else if (m_Action == EnterAction::Throw)
        ScriptRuntime::ThrowInvalidOperation("probe failed");
}

void LongProbe::OnStateMachineEnter(ScriptRuntime::Ref<QuarnEngine::Animator>, int32_t stateMachinePathHash,
                                    QuarnEngine::Animations::AnimatorControllerPlayable controller)
{
    // The path hash is written as a signed decimal, so a hash with its top bit set shows as a
    // negative number.
    Record::s_Events.push_back(Label(m_Label) + ":MachineEnter " + std::to_string(stateMachinePathHash) + " " +
                               (controller.GetHandle().m_Node != nullptr ? "playable" : "none"));
}

void WrongMachineProbe::OnStateMachineEnter(ScriptRuntime::Ref<QuarnEngine::Animator>, float)
{
    // No label and no argument: the entry shows up only if this float form was really called.
    Record::s_Events.push_back("wrong:MachineEnter");
}

void StateProbe::Awake()
{
    Record::s_Events.push_back("probe:Awake");
}

void StateProbe::Update()
{
    Record::s_Events.push_back("probe:OwnUpdate");
}

void TypedReceiver::OnPlain()
{
    Record::s_Events.push_back(Label(m_Label) + ":plain");
}

void TypedReceiver::OnCount(int32_t count)
{
    Record::s_Events.push_back(Label(m_Label) + ":count " + std::to_string(count));
}

void TypedReceiver::OnGait(Gait gait)
{
    // The enum is written as its number: Gait::Run gives "gait 1".
    Record::s_Events.push_back(Label(m_Label) + ":gait " + std::to_string(static_cast<int32_t>(gait)));
}

void TypedReceiver::OnGain(float gain)
{
    // std::to_string writes six decimals, so a gain of 0.5 reads "gain 0.500000".
    Record::s_Events.push_back(Label(m_Label) + ":gain " + std::to_string(gain));
}

void TypedReceiver::OnText(ScriptRuntime::Ref<System::String> text)
{
    Record::s_Events.push_back(Label(m_Label) + ":text " + Label(text));
}

void TypedReceiver::OnTarget(ScriptRuntime::Ref<QuarnEngine::Transform> target)
{
    Record::s_Events.push_back(Label(m_Label) + (target ? ":target set" : ":target null"));
}

void TypedReceiver::OnPair(int32_t, float)
{
    Record::s_Events.push_back(Label(m_Label) + ":pair");
}

void TypedReceiver::OnEvent(ScriptRuntime::Ref<QuarnEngine::AnimationEvent> event)
{
    // A null event gets its own entry and returns before its fields are read.
    if (!event)
    {
        Record::s_Events.push_back(Label(m_Label) + ":event null");
        return;
    }
    Record::s_Events.push_back(Label(m_Label) + ":event " + Label(event->m_FunctionName) + " " +
                               Label(event->m_StringParameter) + " " + std::to_string(event->m_IntParameter) + " " +
                               std::to_string(event->m_FloatParameter) + " source " + std::to_string(event->m_Source) +
                               " state " + std::to_string(event->m_AnimatorStateInfo.m_Name) + " clip " +
                               std::to_string(event->m_AnimatorClipInfo.m_ClipInstanceID) +
                               (event->m_ObjectReferenceParameter ? " object" : " no object"));
}

ScriptRuntime::Ref<System::Collections::IEnumerator> TypedReceiver::OnRoutine()
{
    Record::s_Events.push_back(Label(m_Label) + ":routine 0");
    // "routine 1" needs the enumerator to be advanced past this yield; "routine 0" alone means it
    // was not resumed.
    co_yield nullptr;
    Record::s_Events.push_back(Label(m_Label) + ":routine 1");
}

void MoveTaker::OnAnimatorMove()
{
    Record::s_Events.push_back("move");
    if (Record::s_OnAnimatorMove != nullptr)
        Record::s_OnAnimatorMove();
}

void EventReceiver::OnCue(ScriptRuntime::Ref<System::String> text)
{
    Record::s_Events.push_back("cue:" + Label(text));
    // The hook gets the text through Label too, so a null cue arrives as "?".
    if (Record::s_OnCue != nullptr)
        Record::s_OnCue(Label(text));
}
} // namespace AnimationTests
