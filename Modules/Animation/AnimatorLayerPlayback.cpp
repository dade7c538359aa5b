/*
 * Runs one layer's state machine and reports what happened as notices. Step drives it: it settles
 * which state plays, lets Advance move the times and collect clip events, then ends a running
 * blend or lets TakeTransitions look for a new one. m_Current is the state playing, and m_Next
 * counts only while m_InTransition is true. Each notice holds the values of its moment, so the
 * order of calls in Step decides what a receiver sees.
 */
#include "Modules/Animation/AnimatorLayerPlayback.h"

#include "Modules/Animation/AnimatorParameterStore.h"
#include "Modules/Animation/Public/AnimationClip.h"
#include "Modules/Animation/Public/AnimatorController.h"

#include <cmath>

// Assigning a new object also drops a pending Play and a running blend, and no exit notices are
// made for the states left.
void AnimatorLayerPlayback::Reset()
{
    *this = AnimatorLayerPlayback();
}

// The state must be a valid index into the layer's states, since Step uses it unchecked. The time
// counts in plays: 0.5 starts halfway through the first.
void AnimatorLayerPlayback::RequestPlay(int32_t state, float normalizedTime)
{
    m_PlayPending = true;
    m_Play = Playing{state, normalizedTime};
}

float AnimatorLayerPlayback::SpeedMultiplier(const AnimatorState& state, const AnimatorParameterStore& parameters)
{
    if (!state.hasSpeedParameter)
        return 1.0f;
    float multiplier = 0.0f;
    // GetFloat writes 0 when the parameter is missing or not a float, so its status can be
    // ignored; the state then stands still.
    parameters.GetFloat(state.speedParameterHash, multiplier);
    return multiplier;
}

AnimatorStateInfo AnimatorLayerPlayback::Describe(const AnimatorState& state, const Playing& playing,
                                                  const AnimatorParameterStore& parameters)
{
    const float multiplier = SpeedMultiplier(state, parameters);
    const float speed = std::fabs(state.speed * multiplier);
    const float length = state.GetLength();
    AnimatorStateInfo info{};
    info.nameHash = state.nameHash;
    info.pathHash = state.pathHash;
    info.fullPathHash = state.pathHash;
    info.normalizedTime = playing.time;
    // Seconds one play takes at the effective speed: a 3 s state at speed -2 and multiplier 1
    // reports 1.5 s. At speed 0 the unscaled length stands, which avoids a division by zero.
    info.length = speed > 0.0f ? length / speed : length;
    info.speed = state.speed;
    info.speedMultiplier = multiplier;
    info.tagHash = state.tagHash;
    info.loop = state.IsLooping() ? 1 : 0;
    return info;
}

// The playing state must be a valid index here. Describe copies its values, so the notice keeps
// them even when the state moves on later in the step.
void AnimatorLayerPlayback::Notify(AnimatorNoticeKind kind, int32_t layerIndex, const AnimatorController& controller,
                                   const Playing& playing, const AnimatorParameterStore& parameters,
                                   dynamic_array<AnimatorNotice>& notices) const
{
    const AnimatorState& state =
        controller.GetLayers()[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(playing.state)];
    notices.push_back(AnimatorNotice{kind, layerIndex, playing.state, -1, Describe(state, playing, parameters)});
}

void AnimatorLayerPlayback::Advance(int32_t layerIndex, const AnimatorState& state, Playing& playing,
                                    const AnimatorParameterStore& parameters, float deltaTime,
                                    dynamic_array<AnimatorNotice>& events)
{
    const float before = playing.time;
    // A step of 0.5 s in a 2 s state at speed 1 adds 0.25. The time is not wrapped at the end of a
    // loop, which the loop count below and the exit times rely on.
    playing.time += deltaTime * state.speed * SpeedMultiplier(state, parameters) / state.GetLength();
    const float after = playing.time;
    const AnimationClip* clip = state.clip;
    if (clip == nullptr || !(after > before) || clip->GetEvents().empty())
        return;
    // Each loop the time passed touches, in order; a clip that plays once has only its first.
    const bool loops = clip->IsLooping();
    const float firstLoop = loops ? std::floor(before) : 0.0f;
    const float lastLoop = loops ? std::floor(after) : 0.0f;
    const dynamic_array<AnimationEvent>& clipEvents = clip->GetEvents();
    // Events are stored in seconds; a state's time counts whole plays of the clip.
    const float length = clip->GetLength();
    AnimatorStateInfo info{};
    bool described = false;
    for (float loop = firstLoop; loop <= lastLoop; loop += 1.0f)
        for (size_t i = 0; i < clipEvents.size(); ++i)
        {
            const float at = loop + (length > 0.0f ? clipEvents[i].time / length : 0.0f);
            // The interval includes before but not after, so two successive steps cannot both send
            // an event on their shared boundary. Going from 0.9 to 1.3, an event at 0.4 s of a
            // looping 2 s clip is skipped at 0.2 and sent at 1.2.
            if (at < before || at >= after)
                continue;
            // Made once, at the first event due, and shared: the events of one call carry the time
            // reached by the advance, not their own.
            if (!described)
            {
                info = Describe(state, playing, parameters);
                described = true;
            }
            events.push_back(
                AnimatorNotice{AnimatorNoticeKind::Event, layerIndex, playing.state, static_cast<int32_t>(i), info});
        }
}

// Conditions are joined by "and", so an empty list passes. A parameter the controller does not
// have fails the transition.
bool AnimatorLayerPlayback::ConditionsHold(const AnimatorController& controller,
                                           const dynamic_array<AnimatorCondition>& conditions,
                                           const AnimatorParameterStore& parameters)
{
    for (const AnimatorCondition& condition : conditions)
    {
        const AnimatorParameter* parameter = controller.FindParameter(condition.parameterHash);
        if (parameter == nullptr)
            return false;
        // Only what fits the parameter's type is filled, an Int both as whole and as number; the
        // rest stay false or zero for the modes that test them.
        bool flag = false;
        int32_t whole = 0;
        float number = 0.0f;
        if (parameter->type == AnimatorParameterType::Int)
        {
            parameters.GetInteger(condition.parameterHash, whole);
            number = static_cast<float>(whole);
        }
        else if (parameter->type == AnimatorParameterType::Float)
            parameters.GetFloat(condition.parameterHash, number);
        else
            parameters.GetBool(condition.parameterHash, flag);
        bool holds = false;
        switch (condition.mode)
        {
        case AnimatorConditionMode::If:
            holds = flag;
            break;
        case AnimatorConditionMode::IfNot:
            holds = !flag;
            break;
        case AnimatorConditionMode::Greater:
            holds = number > condition.threshold;
            break;
        case AnimatorConditionMode::Less:
            holds = number < condition.threshold;
            break;
        case AnimatorConditionMode::Equals:
            // The cast drops the fraction, so a threshold of 2.9 compares as 2.
            holds = whole == static_cast<int32_t>(condition.threshold);
            break;
        case AnimatorConditionMode::NotEqual:
            holds = whole != static_cast<int32_t>(condition.threshold);
            break;
        }
        if (!holds)
            return false;
    }
    return true;
}

void AnimatorLayerPlayback::TakeTransitions(int32_t layerIndex, const AnimatorController& controller,
                                            AnimatorParameterStore& parameters, dynamic_array<AnimatorNotice>& notices)
{
    const AnimatorLayer& layer = controller.GetLayers()[static_cast<size_t>(layerIndex)];
    // List order is the priority: the first transition that passes is taken and ends the loop, so
    // at most one starts in a step.
    for (const AnimatorTransition& transition : layer.transitions)
    {
        const bool fromAny = transition.source == AnimatorController::kAnyState;
        if (fromAny ? transition.destination == m_Current.state : transition.source != m_Current.state)
            continue;
        if (transition.settings.hasExitTime && m_Current.time < transition.settings.exitTime)
            continue;
        if (!ConditionsHold(controller, transition.conditions, parameters))
            continue;
        // Triggers are cleared only once all conditions hold; clearing them during the test would
        // lose a trigger to a transition that is not taken.
        for (const AnimatorCondition& condition : transition.conditions)
            if (condition.mode == AnimatorConditionMode::If)
                parameters.ConsumeTrigger(condition.parameterHash);
        m_Next = Playing{transition.destination, 0.0f};
        Notify(AnimatorNoticeKind::StateEnter, layerIndex, controller, m_Next, parameters, notices);
        if (transition.settings.duration > 0.0f)
        {
            m_InTransition = true;
            m_BlendElapsed = 0.0f;
            m_BlendDuration = transition.settings.duration;
        }
        else
        {
            // m_InTransition stays false on this path, so the update that Step sends next goes to
            // the destination alone, still at time 0.
            Notify(AnimatorNoticeKind::StateExit, layerIndex, controller, m_Current, parameters, notices);
            m_Current = m_Next;
        }
        return;
    }
}

void AnimatorLayerPlayback::Step(int32_t layerIndex, const AnimatorController& controller,
                                 AnimatorParameterStore& parameters, float deltaTime,
                                 dynamic_array<AnimatorNotice>& notices)
{
    const AnimatorLayer& layer = controller.GetLayers()[static_cast<size_t>(layerIndex)];
    // A Play requested on a layer without states stays pending.
    if (layer.states.empty())
        return;
    if (m_PlayPending)
    {
        m_PlayPending = false;
        // A Play of the state already playing passes here too: it exits and enters again at the
        // new time.
        if (m_Entered)
        {
            Notify(AnimatorNoticeKind::StateExit, layerIndex, controller, m_Current, parameters, notices);
            if (m_InTransition)
                Notify(AnimatorNoticeKind::StateExit, layerIndex, controller, m_Next, parameters, notices);
        }
        m_Current = m_Play;
        m_InTransition = false;
        m_Entered = true;
        Notify(AnimatorNoticeKind::StateEnter, layerIndex, controller, m_Current, parameters, notices);
    }
    else if (!m_Entered)
    {
        m_Current = Playing{layer.defaultState, 0.0f};
        m_Entered = true;
        Notify(AnimatorNoticeKind::StateEnter, layerIndex, controller, m_Current, parameters, notices);
    }

    // Kept apart so that they follow this step's enters, exits and updates; an event of a state
    // that exits in this step therefore comes after its exit.
    dynamic_array<AnimatorNotice> events(kMemTempAlloc);
    Advance(layerIndex, layer.states[static_cast<size_t>(m_Current.state)], m_Current, parameters, deltaTime, events);
    if (m_InTransition)
        Advance(layerIndex, layer.states[static_cast<size_t>(m_Next.state)], m_Next, parameters, deltaTime, events);

    if (m_InTransition)
    {
        m_BlendElapsed += deltaTime;
        // With a duration of 0.25 s and steps of 0.1 s, the blend ends in the third step after the
        // one that started it. m_Next has advanced during the blend, so its time carries over. No
        // new transition is looked for in this step.
        if (m_BlendElapsed >= m_BlendDuration)
        {
            Notify(AnimatorNoticeKind::StateExit, layerIndex, controller, m_Current, parameters, notices);
            m_Current = m_Next;
            m_InTransition = false;
        }
    }
    else
        TakeTransitions(layerIndex, controller, parameters, notices);

    Notify(AnimatorNoticeKind::StateUpdate, layerIndex, controller, m_Current, parameters, notices);
    if (m_InTransition)
        Notify(AnimatorNoticeKind::StateUpdate, layerIndex, controller, m_Next, parameters, notices);
    for (AnimatorNotice& event : events)
        notices.push_back(event);
}

bool AnimatorLayerPlayback::FillStateInfo(int32_t layerIndex, const AnimatorController& controller,
                                          const AnimatorParameterStore& parameters, AnimatorStateInfoIndex which,
                                          AnimatorStateInfo& info) const
{
    if (!m_Entered)
        return false;
    const Playing* playing = nullptr;
    if (which == AnimatorStateInfoIndex::Current)
        playing = &m_Current;
    else if (which == AnimatorStateInfoIndex::Next && m_InTransition)
        playing = &m_Next;
    if (playing == nullptr)
        return false;
    const AnimatorState& state =
        controller.GetLayers()[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(playing->state)];
    info = Describe(state, *playing, parameters);
    return true;
}
