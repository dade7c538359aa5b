/*
 * Brings a transform from a displaced start back to the place it holds, once per state.
 * Initialisation lets the base class finish first, then records the placement and turns the move
 * direction into world space. PrepareState has to run before a state's routine, because it sets
 * the start and the target that SetProgress interpolates between. The routine waits out the delay,
 * applies visibility, moves the target frame by frame, and drops its own handle when done.
 */
#include "Game/StageParticipants/StagedMoveAnimation.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/YieldInstruction.h"

#include <algorithm>

namespace Brenvik
{
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;

Ref<System::Object> StagedMoveAnimation::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StagedMoveAnimation::InitializeSteps()
{
    co_yield StageParticipant::OnInitialize();
    RecordPlacement();
    Ref<QuarnEngine::Transform> own = get_transform();
    // TransformDirection applies the object's whole rotation, so its local part is cancelled
    // beforehand; both axes then follow the parent, however the object itself is turned.
    const Quaternion unrotate = Quaternion::Inverse(own->get_localRotation());
    upAxis = own->TransformDirection(unrotate * Vector3::get_up());
    worldMoveDirection = own->TransformDirection(unrotate * moveDirection);
}

void StagedMoveAnimation::RecordPlacement()
{
    targetPosition = target->get_position();
    initialLocalPosition = target->get_localPosition();
    initialLocalRotation = target->get_localRotation();
    initialLocalScale = target->get_localScale();
}

void StagedMoveAnimation::PrepareState(int32_t state)
{
    isDone = false;
    // The place is read afresh, so the target must already stand on it; if it were still displaced
    // by an earlier preparation, that start would be taken as the place.
    targetPosition = target->get_position();
    PlaceAtStart(state);
}

void StagedMoveAnimation::PlaceAtStart(int32_t state)
{
    const Vector3 direction = Quaternion::Euler(GetDirectionRotation(state)) * worldMoveDirection;
    const float distance = direction == upAxis || direction == -upAxis ? verticalDistance : horizontalDistance;
    startPosition = targetPosition + direction * distance * get_transform()->get_lossyScale().x;
    target->set_position(startPosition);
}

void StagedMoveAnimation::SetProgress(float t)
{
    target->set_position(Vector3::Lerp(startPosition, targetPosition, t));
}

void StagedMoveAnimation::PlaceAtTargets(int32_t)
{
    if (!holdPlacement)
        target->set_position(targetPosition);
}

void StagedMoveAnimation::RestoreInitialPlacement()
{
    target->set_localPosition(initialLocalPosition);
    target->set_localRotation(initialLocalRotation);
    target->set_localScale(initialLocalScale);
}

Ref<System::Collections::IEnumerable> StagedMoveAnimation::CreateStateRoutine(int32_t state)
{
    return StateRoutine(state);
}

Ref<System::Collections::IEnumerable> StagedMoveAnimation::StateRoutine(int32_t state)
{
    const bool instant = ShouldSkipAnimation(state);
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(GetDelay(state)));
    SetRenderersVisible(IsVisibleInState(state));
    if (instant)
    {
        SetProgress(1.0f);
        isDone = true;
        routine = Ref<Ostrevan::RoutineHandle>();
        co_return;
    }
    // The curve goes by the unrotated direction, the distance by the rotated one: an up direction
    // turned to the left travels the horizontal distance on the vertical curve.
    Ref<QuarnEngine::AnimationCurve> curve = moveDirection.y != 0.0f ? verticalCurve : horizontalCurve;
    float time = 0.0f;
    while (true)
    {
        SetProgress(std::min(1.0f, curve->Evaluate(time)));
        time += QuarnEngine::Time::get_deltaTime() * speed;
        co_yield nullptr;
        // Tested after the yield, so the last curve position is shown for a frame before progress
        // is set to exactly 1, whatever value the curve ends on.
        if (time > 1.0f)
        {
            SetProgress(1.0f);
            break;
        }
    }
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(kArrivalPause / speed));
    isDone = true;
    routine = Ref<Ostrevan::RoutineHandle>();
}
} // namespace Brenvik
