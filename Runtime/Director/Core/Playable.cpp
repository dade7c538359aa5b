/*
 * Implements the graph node's clock, its links to other nodes and its script side. A link is
 * stored twice, as a source in the destination's input and as a destination in the source's output
 * slot, and Connect, DisconnectInput and DisconnectAllOutputs keep both halves in step. Changes of
 * links raise a flag and a counter and notify the graph. The clock moves in AdvanceTime, which
 * gives way once to a time set through SetTime. Script calls go through a callback index that is
 * looked up lazily and dropped whenever the script instance changes. DestroyCleanup runs the last
 * callbacks and kills the handles; the destructor then returns the handle node.
 */
#include "Runtime/Director/Core/Playable.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/IAnimation.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableGraphEvaluation.h"
#include "Runtime/Director/Core/ScriptPlayableCallbacks.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"

#include <cmath>
#include <limits>

namespace PlayableCpp
{
// Resolve answers null without a strong record or a handle number.
bool MayHoldInstance(const ScriptingGCHandle& instance)
{
    return instance.GetKind() == ScriptingGCHandleKind::Strong || instance.HasTarget();
}
} // namespace PlayableCpp

inline bool Playable::IsNativeOnly() const
{
    // The stored index is tested first because it is a plain field; once a class has been looked
    // up, the instance need not be examined at all.
    return m_CallbackIndex == kCallbackIndexNotLookedUp && !PlayableCpp::MayHoldInstance(m_ScriptInstance);
}

Playable::Playable(PlayableGraph& graph, int32_t kind)
    : m_Graph(graph), m_Kind(kind), m_Connections(AcquireConnectionBlock(0)),
      m_Duration(std::numeric_limits<double>::max())
{
    // The single output port exists from the start, unconnected, so port 0 is a valid index for
    // ConnectOutput and DisconnectOutput.
    Outputs().push_back(nullptr);
}

Playable::~Playable()
{
    // These steps also work after DestroyCleanup, which leaves the evaluator pointer null but
    // keeps the handle node attached. The version then advances twice, by 2 there and by 2 in
    // ReleaseHandleNode, so it stays even.
    ReleaseAnimatedProperties();
    m_ScriptInstance.Release();
    // A playable deleted without its clean-up still must not leave live handles behind.
    if (m_HandleNode != nullptr)
        ReleaseHandleNode(m_HandleNode);
    ReleaseConnectionBlock(m_Connections);
}

PlayableHandle Playable::GetHandle()
{
    // The node is taken on the first request only, so a playable nobody names by handle uses none.
    // DestroyCleanup clears the target but keeps the node, which is why the target is written on
    // each call.
    if (m_HandleNode == nullptr)
        m_HandleNode = AcquireHandleNode(HandleNodePool::kPlayables, this);
    m_HandleNode->m_Target = this;
    return PlayableHandle{m_HandleNode, m_HandleNode->m_Version};
}

void Playable::MarkConnectionsChanged()
{
    SetFlag(kPlayableConnectionsChanged, true);
    ++m_InputChanges;
    m_Graph.MarkChanged();
}

void Playable::SetInputCount(int32_t count)
{
    if (count < 0)
        return;
    // Dropped inputs are disconnected first, so no source keeps naming this playable as the
    // destination of its output.
    for (int32_t i = count; i < GetInputCount(); ++i)
    {
        if (Inputs()[static_cast<size_t>(i)].m_Source != nullptr)
            DisconnectInput(i);
    }
    // Growing may move the connections to another block, so references into Inputs() taken before
    // this call must not be used after it. Added inputs start at weight 0, unlike an input
    // appended by ConnectInput, which starts at 1.
    ReserveInputs(static_cast<size_t>(count));
    Inputs().resize_initialized(static_cast<size_t>(count), PlayableInput{nullptr, 0.0f, 0});
    ++m_InputChanges;
}

void Playable::SetInputWeight(int32_t index, float weight)
{
    // Negative weights, NaN and bad indices are dropped silently; there is no upper limit, and
    // weights are not normalised here.
    if (weight >= 0.0f && index >= 0 && index < GetInputCount())
    {
        Inputs()[static_cast<size_t>(index)].m_Weight = weight;
        ++m_InputChanges;
    }
}

void Playable::SetTime(double time)
{
    // Only the first set since the last advance saves the previous time. From time 1, SetTime(5)
    // followed by SetTime(7) leaves previous time 1 and time 7, so the whole jump stays visible.
    if (!HasFlag(kPlayableTimeWasSet))
        m_PreviousTime = m_Time;
    m_Time = time;
    SetFlag(kPlayableTimeWasSet, true);
    if (!HasFlag(kPlayablePropagateSetTime))
        return;
    // The time is passed on unscaled, without regard to the input's speed. Whether it travels
    // further down depends on the propagate flag of each source.
    for (const PlayableInput& input : Inputs())
    {
        if (input.m_Source != nullptr)
            input.m_Source->SetTime(time);
    }
}

void Playable::SetScriptInstance(ScriptingObjectPtr instance)
{
    m_ScriptInstance.Release();
    // The index belongs to the old instance's class; forgetting it makes the HasScriptCallbacks
    // call below look up the new class. That call needs the new instance to be held already.
    m_CallbackIndex = kCallbackIndexNotLookedUp;
    if (instance == nullptr)
        return;
    m_ScriptInstance.AcquireStrong(instance);
    if (!HasScriptCallbacks())
        return;
    CallPlayableCallback(*this, PlayableCallback::kOnPlayableCreate);
    m_Graph.ClearThreadSafe();
}

uint16_t Playable::GetCallbackIndex()
{
    // An instance that cannot be resolved leaves the index not looked up, so a later call tries
    // again. Otherwise the answer is cached, including kCallbackIndexNone for a class without
    // callbacks.
    if (m_CallbackIndex == kCallbackIndexNotLookedUp && PlayableCpp::MayHoldInstance(m_ScriptInstance))
    {
        ScriptingObjectPtr instance = m_ScriptInstance.Resolve();
        if (instance != nullptr)
            m_CallbackIndex = GetScriptPlayableCallbackCache().LookUp(ScriptingObjectGetClass(instance));
    }
    return m_CallbackIndex;
}

bool Playable::HasScriptCallbacks() const
{
    // The cast is needed because a const question may trigger the first look-up, which stores its
    // result in m_CallbackIndex.
    const uint16_t index = const_cast<Playable*>(this)->GetCallbackIndex();
    return index != kCallbackIndexNotLookedUp && index != kCallbackIndexNone;
}

void Playable::SetThreadSafe(bool threadSafe)
{
    // Compares the effective value, not the flag: for a playable with script callbacks it is false
    // before and after, so flipping the flag causes no recheck of the graph.
    const bool before = IsEffectivelyThreadSafe();
    SetFlag(kPlayableThreadSafe, threadSafe);
    if (before != IsEffectivelyThreadSafe())
        m_Graph.RecheckThreadSafety();
}

void Playable::PrepareFrame(const PlayableVisitContext& context)
{
    // The second test stops playables whose instance does not resolve. kCallbackIndexNone passes
    // it, so animated fields are still evaluated for a script class without callbacks, and before
    // the callback so that it sees the new values.
    if (IsNativeOnly() || GetCallbackIndex() == kCallbackIndexNotLookedUp)
        return;
    if (m_AnimatedProperties != nullptr)
        m_AnimatedProperties->Evaluate(GetScriptInstance(), static_cast<float>(m_Time));
    CallPlayableCallback(*this, PlayableCallback::kPrepareFrame,
                         MakeScriptFrameInfo(*this, *context.m_Frame, context.m_Delta));
}

void Playable::ProcessFrame(int32_t, const PlayableFrameInfo& frame, ScriptingObjectPtr playerData)
{
    if (IsNativeOnly() || GetCallbackIndex() == kCallbackIndexNotLookedUp)
        return;
    CallPlayableCallback(*this, PlayableCallback::kProcessFrame, MakeScriptFrameInfo(*this, frame, frame.m_Delta),
                         playerData);
}

void Playable::DestroyCleanup()
{
    // A stop is owed only to a playable that got its start and no stop yet. The flag is raised
    // before the call, so a nested clean-up would not deliver it twice.
    if (HasFlag(kPlayableGraphStartDelivered) && !HasFlag(kPlayableGraphStopDelivered))
    {
        SetFlag(kPlayableGraphStopDelivered, true);
        CallPlayableCallback(*this, PlayableCallback::kOnGraphStop);
    }
    // The callbacks come before the instance is let go and before the version advances, so script
    // code still has its object and a working handle while they run.
    CallPlayableCallback(*this, PlayableCallback::kOnPlayableDestroy);
    ReleaseAnimatedProperties();
    m_ScriptInstance.Release();
    m_CallbackIndex = kCallbackIndexNotLookedUp;
    if (m_HandleNode != nullptr)
    {
        m_HandleNode->m_Version += 2;
        m_HandleNode->m_Target = nullptr;
    }
}

void Playable::AdvanceTime(double deltaTime)
{
    // Wrapped and held describe this advance alone and are cleared each time; kPlayableDone is not
    // cleared here. m_Speed is not applied either: deltaTime is added as given.
    SetFlag(kPlayableWrapped | kPlayableHeldAtEnd, false);
    if (!HasFlag(kPlayableTimeWasSet))
    {
        m_PreviousTime = m_Time;
        const double t = m_Time + deltaTime;
        // With duration 2, time 1.9 and delta 0.2, t is 2.1: none stops at 2 and marks done, loop
        // goes to about 0.1 and marks wrapped, hold stops at 2 and marks held.
        switch (m_TimeWrapMode)
        {
            case kDirectorWrapNone:
                m_Time = t < m_Duration ? t : m_Duration;
                if (std::fabs(m_Time - m_Duration) <= 1e-30)
                    SetFlag(kPlayableDone, true);
                break;
            case kDirectorWrapLoop:
                if (t < m_Duration)
                    m_Time = t;
                else
                {
                    SetFlag(kPlayableWrapped, true);
                    // A duration near zero restarts at 0, since fmod with a zero divisor gives
                    // NaN. A t equal to the duration also wraps, to 0.
                    m_Time = std::fabs(m_Duration) <= 1e-6 ? 0.0 : std::fmod(t, m_Duration);
                }
                break;
            case kDirectorWrapHold:
                m_Time = t > m_Duration ? m_Duration : t;
                if (m_Time == m_Duration)
                    SetFlag(kPlayableHeldAtEnd, true);
                break;
            default:
                m_Time = t;
                break;
        }
    }
    // Must read the time-was-set flag before the next line clears it. A set time thus survives
    // exactly one advance, and the next one moves on from it.
    SetFlag(kPlayableTimeAdvanced, !HasFlag(kPlayableTimeWasSet));
    SetFlag(kPlayableTimeWasSet, false);
}

bool Playable::ConnectOutput(Playable* destination, int32_t port)
{
    if (port == -1)
        port = 0;
    QUARN_FAIL_RETURN_IF(port < 0 || port >= GetOutputCount(), false,
                         "attempting to explicitly set an output connection to a non-existing port");
    Playable*& slot = Outputs()[static_cast<size_t>(port)];
    QUARN_FAIL_RETURN_IF(slot != nullptr, false,
                         Format("Cannot connect output %d, it is already connected, the tree topology will be invalid. "
                                "Disconnect it first",
                                port)
                             .c_str());
    // Fills the source's half only; the destination learns of the link through ConnectInput, which
    // Connect calls next.
    slot = destination;
    MarkConnectionsChanged();
    return true;
}

bool Playable::ConnectInput(Playable* source, int32_t index, int32_t sourcePort)
{
    const int32_t port = sourcePort == -1 ? 0 : sourcePort;
    // Index -1 appends an input of weight 1, whereas connecting to an existing index keeps the
    // weight that input already has.
    if (index == -1)
    {
        ReserveInputs(Inputs().size() + 1);
        Inputs().push_back(PlayableInput{source, 1.0f, port});
    }
    else if (index >= 0 && index < GetInputCount())
    {
        PlayableInput& input = Inputs()[static_cast<size_t>(index)];
        // The source being replaced must forget this playable too: a one-sided link would outlive
        // this playable and be followed after it is deleted.
        if (input.m_Source != nullptr && input.m_Source != source && input.m_SourcePort != -1)
            input.m_Source->DisconnectOutput(input.m_SourcePort);
        input.m_Source = source;
        input.m_SourcePort = port;
    }
    else
        return false;
    MarkConnectionsChanged();
    return true;
}

bool Playable::Connect(Playable* source, int32_t sourcePort, Playable* destination, int32_t destinationPort)
{
    if (destination == nullptr)
        return true;
    if (source != nullptr)
    {
        // The output goes first because it can refuse an occupied port, leaving the destination
        // untouched. If the input side then fails, say index 5 of 2 inputs, the slot just filled
        // is emptied again. Port -1 is turned into 0 because the rollback uses it as an array
        // index.
        if (!source->ConnectOutput(destination, sourcePort))
            return false;
        if (sourcePort == -1)
            sourcePort = 0;
    }
    if (destination->ConnectInput(source, destinationPort, sourcePort))
        return true;
    if (source != nullptr)
        source->Outputs()[static_cast<size_t>(sourcePort)] = nullptr;
    return false;
}

void Playable::DisconnectInput(int32_t index)
{
    QUARN_FAIL_RETURN_VOID_IF(index < 0 || index >= GetInputCount(),
                              Format("Attempt to disconnect invalid input (%d)", index).c_str());
    PlayableInput& input = Inputs()[static_cast<size_t>(index)];
    // Source and port are copied out before the slot is reset, as the reference shows the emptied
    // input afterwards. The slot itself stays, so the indices of other inputs do not shift.
    Playable* source = input.m_Source;
    const int32_t port = input.m_SourcePort;
    input = PlayableInput{nullptr, 1.0f, -1};
    MarkConnectionsChanged();
    if (source != nullptr && port != -1)
        source->DisconnectOutput(port);
}

void Playable::DisconnectOutput(int32_t port)
{
    QUARN_FAIL_RETURN_VOID_IF(port < 0 || port >= GetOutputCount(),
                              Format("Attempt to disconnect invalid output (%d)", port).c_str());
    // Clears this side alone and does not call the destination, so DisconnectInput can call it
    // without the two recursing into each other.
    Outputs()[static_cast<size_t>(port)] = nullptr;
    MarkConnectionsChanged();
}

void Playable::DisconnectAllInputs()
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        if (Inputs()[static_cast<size_t>(i)].m_Source != nullptr)
            DisconnectInput(i);
    }
}

void Playable::DisconnectAllOutputs()
{
    for (int32_t port = 0; port < GetOutputCount(); ++port)
    {
        Playable* destination = Outputs()[static_cast<size_t>(port)];
        if (destination == nullptr)
            continue;
        // Going through the destination clears both halves, because its DisconnectInput calls back
        // into DisconnectOutput here with the port it stored.
        const int32_t index = destination->IndexOfInput(this);
        if (index >= 0)
            destination->DisconnectInput(index);
        else
            Outputs()[static_cast<size_t>(port)] = nullptr; // one-sided link: forget it all the same
    }
}

void Playable::SetInputWeightOfSource(const Playable* source, float weight)
{
    const int32_t index = IndexOfInput(source);
    if (index >= 0)
        SetInputWeight(index, weight);
}

PlayableHandle Playable::GetInputHandle(int32_t index) const
{
    if (index < 0 || index >= GetInputCount())
        return PlayableHandle();
    Playable* source = Inputs()[static_cast<size_t>(index)].m_Source;
    // Although const, this may take a handle node from the pool for a source that had none.
    return source != nullptr ? source->GetHandle() : PlayableHandle();
}

int32_t Playable::IndexOfInput(const Playable* source) const
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        // A null source matches the first empty input.
        if (Inputs()[static_cast<size_t>(i)].m_Source == source)
            return i;
    }
    return -1;
}

Playable* Playable::GetOutput(int32_t port) const
{
    if (port == -1)
        port = 0;
    return port >= 0 && port < GetOutputCount() ? Outputs()[static_cast<size_t>(port)] : nullptr;
}

void Playable::ReleaseAnimatedProperties()
{
    if (m_AnimatedProperties == nullptr)
        return;
    if (IAnimation* module = GetKinetraAnimationModule())
        module->DestroyAnimatedPropertyEvaluator(m_AnimatedProperties);
    else // the module shut down first: its evaluators live under its label
        QUARN_DELETE(m_AnimatedProperties, kMemAnimation);
    m_AnimatedProperties = nullptr;
}

void Playable::SetAnimatedProperties(Object* clip)
{
    // The old evaluator goes first, so without an instance or a module the playable ends up with
    // none rather than a stale one. The script instance has to be attached before this call.
    ReleaseAnimatedProperties();
    ScriptingObjectPtr instance = GetScriptInstance();
    IAnimation* module = GetKinetraAnimationModule();
    if (instance != nullptr && module != nullptr)
        m_AnimatedProperties = module->CreateAnimatedPropertyEvaluator(clip, instance);
}
