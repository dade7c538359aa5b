/*
 * Steps through a set of states by keeping one of them in current. FixedUpdate, Update and
 * LateUpdate pass their step to that state and hand its answer to Advance, which moves to the
 * state's Next or, when that is null, ends the sequence. GoTo and SetState jump from outside that
 * path, and Reset returns to the start. The three updates share current, so a transition fired in
 * one changes which state the next one runs.
 */
#include "Libraries/StandardScripts/Sequences/StateSequence.h"

#include "Libraries/StandardScripts/Sequences/SequenceTransition.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <string>

namespace Ostrevan
{
using ScriptRuntime::Ref;
using System::Array;

namespace StateSequenceCpp
{
// The graph text's fixed parts, and the names of the start and end nodes (quoted, as no state name is).
constexpr const char* kHeader = "digraph StateSequence {\n";
constexpr const char* kStartOpen = "    \"(start)\" -> \"";
constexpr const char* kStartClose = "\";\n";
constexpr const char* kEdgeOpen = "    \"";
constexpr const char* kEdgeArrow = "\" -> \"";
constexpr const char* kEdgeLabel = "\" [label=\"";
constexpr const char* kEdgeClose = "\"];\n";
constexpr const char* kEndName = "(end)";
constexpr const char* kFooter = "}\n";

std::string Text(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string() : text->ToUtf8();
}
} // namespace StateSequenceCpp

// Shared by Ctor and Unentered. A null or empty array leaves current null, which the updates
// answer as ended.
void StateSequence::Init(Ref<Array<SequenceState>> sequenceStates)
{
    Object::Ctor();
    states = sequenceStates;
    if (!states.IsNull() && states->Length() > 0)
        current = (*states)[0];
}

void StateSequence::Ctor(Ref<Array<SequenceState>> sequenceStates)
{
    Init(sequenceStates);
    if (states.IsNull() || states->Length() == 0)
        ScriptRuntime::ThrowArgument("A state sequence needs at least one state.", "states");
    // The answer is dropped, so a sequence that ends in this first step is still constructed, with
    // current null.
    Update(0.0f);
}

Ref<StateSequence> StateSequence::Unentered(Ref<Array<SequenceState>> sequenceStates)
{
    // Made without the validating script constructor, whose checks and first update this form leaves out.
    Ref<StateSequence> sequence(static_cast<StateSequence*>(ScriptRuntime::AllocateObject(StaticClass())));
    sequence->Init(sequenceStates);
    return sequence;
}

bool StateSequence::Raise(Ref<System::Action<>> action)
{
    action->Invoke();
    float step = QuarnEngine::Time::get_fixedDeltaTime();
    Update(step);
    // If the first update ended the sequence, current is null and this one answers true as well,
    // so ignoring the first answer loses nothing.
    return Update(step);
}

bool StateSequence::Advance(bool fired)
{
    if (!fired)
        return false;
    current = current->get_Next();
    return current.IsNull();
}

bool StateSequence::FixedUpdate(float dt)
{
    if (current.IsNull())
        return true;
    return Advance(current->FixedUpdate(dt));
}

bool StateSequence::Update(float dt)
{
    if (current.IsNull())
        return true;
    return Advance(current->Update(dt));
}

bool StateSequence::LateUpdate(float dt)
{
    if (current.IsNull())
        return true;
    return Advance(current->LateUpdate(dt));
}

Ref<SequenceState> StateSequence::FindState(Ref<System::String> name)
{
    for (int32_t i = 0; i < states->Length(); ++i)
    {
        Ref<SequenceState> state = (*states)[i];
        if (System::String::Equals(state->Name.Get(), name.Get()))
            return state;
    }
    return Ref<SequenceState>();
}

void StateSequence::GoTo(Ref<System::String> name)
{
    // An unknown name reaches SetState as null: a warning is logged and the current state stays.
    SetState(FindState(name));
}

void StateSequence::SetState(Ref<SequenceState> state)
{
    if (state.IsNull())
    {
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8("A state sequence was asked to go to no state."));
        return;
    }
    // Exit runs while current still names the state being left. Advance makes no such call.
    if (!current.IsNull())
        current->Exit();
    current = state;
}

void StateSequence::Reset()
{
    if (states->Length() == 0)
        return;
    // No Exit is called here on the state being left; an ended sequence starts again too.
    current = (*states)[0];
    for (int32_t i = 0; i < states->Length(); ++i)
        (*states)[i]->Reset();
}

Ref<System::String> StateSequence::get_CurrentStateName()
{
    return current.IsNull() ? System::String::Empty() : current->Name;
}

float StateSequence::get_CurrentStateTime()
{
    return current.IsNull() ? 0.0f : current->get_Time();
}

Ref<System::Collections::IEnumerable> StateSequence::get_StateList()
{
    // The local holds the array through the enumeration, so assigning states midway does not
    // disturb a listing under way.
    Ref<Array<SequenceState>> listed = states;
    for (int32_t i = 0; i < listed->Length(); ++i)
        co_yield Ref<System::Object>((*listed)[i]);
}

Ref<System::String> StateSequence::DescribeGraph(Ref<StateSequence> sequence)
{
    using namespace StateSequenceCpp;
    // For A with a transition go to B, and B with a nameless one to null, the edges are (start) to
    // A, A to B labelled go, and B to (end) with an empty label. An empty sequence gives just the
    // header and footer.
    std::string graph;
    Ref<Array<SequenceState>> listed = sequence->states;
    for (int32_t i = 0; i < listed->Length(); ++i)
    {
        Ref<SequenceState> state = (*listed)[i];
        if (i == 0)
            graph += kStartOpen + Text(state->Name) + kStartClose;
        Ref<Array<SequenceTransition>> transitions = state->get_Transitions();
        for (int32_t t = 0; !transitions.IsNull() && t < transitions->Length(); ++t)
        {
            Ref<SequenceTransition> transition = (*transitions)[t];
            Ref<SequenceState> target = transition->get_Target();
            graph += kEdgeOpen + Text(state->Name) + kEdgeArrow + (target.IsNull() ? kEndName : Text(target->Name)) +
                     kEdgeLabel + Text(transition->get_Name()) + kEdgeClose;
        }
    }
    return System::String::FromUtf8(kHeader + graph + kFooter);
}
} // namespace Ostrevan
