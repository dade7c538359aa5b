/*
 * Gives tests switch and editable-object events that are raised by a direct call, and timeline
 * targets that follow a timeline's time. Each event keeps its handlers in one callback reference,
 * changed through AtomicCallbackList and invoked by SetOn or RaiseMoved. The timeline targets hook
 * OnTime in Bind.
 */
#include "Game/Tests/LevelObjectTestScripts.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Timelines/AnimationTimeline.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace GameTests
{
void ManualSwitchState::AddChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(changed, handler);
}

void ManualSwitchState::RemoveChangedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(changed, handler);
}

QuarnEngine::Vector3 ManualEditableObject::get_Position()
{
    return get_transform()->get_position();
}

void ManualEditableObject::AddMovedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(moved, handler);
}

void ManualEditableObject::RemoveMovedHandler(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(moved, handler);
}

void ManualEditableObject::RaiseMoved()
{
    // The reference is null until a handler is added, and raising then does nothing.
    if (moved)
        moved->Invoke();
}

void ManualSwitchState::SetOn(bool value)
{
    if (value == isOn)
        return;
    // Stored before the handlers run, so one that reads get_IsOn sees the new value.
    isOn = value;
    if (changed)
        changed->Invoke();
}

void TimelineProbe::Bind(Ref<Brenvik::AnimationTimeline> timeline)
{
    // Created on the first Bind, so bound is null on a probe no timeline has bound.
    if (!bound)
        bound = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::AnimationTimeline>>();
    bound->Add(timeline);
    timeline->add_TimeChanged(Brenvik::TimeChanged::Bind<&TimelineProbe::OnTime>(this));
}

void TimelineBodyTurner::Bind(Ref<Brenvik::AnimationTimeline> timeline)
{
    timeline->add_TimeChanged(Brenvik::TimeChanged::Bind<&TimelineBodyTurner::OnTime>(this));
}

void TimelineBodyTurner::OnTime(float time)
{
    // The angle is worked out from the time alone and nothing accumulates: startAngle 10 at 90
    // degrees per second gives 55 at time 0.5, whatever times came before.
    if (QuarnEngine::Object::op_Implicit(body))
        body->set_rotation(startAngle + time * degreesPerSecond);
}
} // namespace GameTests
