#include "Game/Input/JointMover.h"

#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/Core/Object.h"

namespace Brenvik
{
using QuarnEngine::Vector2;

namespace
{
// The engine's null test for parts that are engine objects (a destroyed joint is gone), else non-null.
bool IsPresent(Ref<System::Object> part)
{
    if (!part)
        return false;
    Ref<QuarnEngine::Object> engineObject = ScriptRuntime::As<QuarnEngine::Object>(part);
    return !engineObject || QuarnEngine::Object::IsNativeObjectAlive(engineObject);
}
} // namespace

Ref<System::Object> JointMover::OnInitialize()
{
    Ref<System::Object> base = Ostrevan::ExtendedBehaviour::OnInitialize();
    // A scene without a bridge (menus, tests of the pointer alone) has no site: the moves then do nothing.
    if (!site)
        ResolveComponent<IJointMoveSite>(this, site, {}, {.logError = false, .record = false});
    return base;
}

void JointMover::RaiseChanged()
{
    if (Ref<System::Action<>> handlers = Changed)
        handlers->Invoke();
}

void JointMover::SetMode(int32_t value)
{
    if (value == mode)
        return;
    previousMode = mode;
    mode = value;
    NotifyChanged();
    if (Ref<System::Action<int32_t>> handlers = ModeChanged)
        handlers->Invoke(value);
}

void JointMover::SelectForMove(Ref<System::Object> part)
{
    if (moving || !site || !IsPresent(part) || !site->PickUpJoint(part))
        return;
    selectedPart = part;
    movedPart = part;
    RaiseChanged();
}

void JointMover::BeginMove()
{
    if (moving || !site || !IsPresent(selectedPart) || !site->StartJointMove())
        return;
    moving = true;
    RaiseChanged();
}

void JointMover::EndMove()
{
    if (!moving)
        return;
    if (site)
        site->CancelJointMove();
    moving = false;
    dropTarget = false;
    movedPart = nullptr;
    selectedPart = nullptr;
    RaiseChanged();
}

Ref<System::Object> JointMover::FindSnapJoint(Vector2 screenPosition, float radius)
{
    // A moved joint destroyed under the move leaves the bridge to its own clean-up; nothing is searched.
    if (!site || (moving && !IsPresent(movedPart)))
        return {};
    return site->JointNear(screenPosition, radius);
}

void JointMover::MoveTo(Ref<System::Object> target, Vector2 screenPosition)
{
    if (!moving || !site)
        return;
    dropTarget = static_cast<bool>(target);
    if (IsPresent(movedPart) && site->MoveJoint(target, screenPosition))
        return;
    // The joint was destroyed under the move: nothing is left to put back.
    site->CancelJointMove();
    moving = false;
    dropTarget = false;
    movedPart = nullptr;
    selectedPart = nullptr;
    RaiseChanged();
}

bool JointMover::TryGetGridPosition(Vector2 screenPosition, ScriptRuntime::Out<Vector2> gridPosition)
{
    return site && site->GridPointAt(screenPosition, gridPosition);
}

Ref<System::Object> JointMover::PlaceMovedJoint(Ref<PlacedCallback> callback, bool alternate, Vector2 screenPosition)
{
    if (!moving || !site)
        return {};
    Ref<System::Object> moved = movedPart;
    Ref<System::Object> target;
    const int32_t result =
        IsPresent(moved) ? site->PlaceJoint(alternate, screenPosition, ScriptRuntime::Out(target))
                                            : JointPlaceResults::kNothing;
    // The site has ended its move; the mover's own state follows without putting anything back.
    moving = false;
    dropTarget = false;
    movedPart = nullptr;
    selectedPart = nullptr;
    RaiseChanged();
    if (result == JointPlaceResults::kPlaced)
        if (Ref<System::Action<>> handlers = JointPlaced)
            handlers->Invoke();
    if (result != JointPlaceResults::kNothing && callback)
        callback->Invoke(moved, target, result);
    return result == JointPlaceResults::kDroppedOnJoint ? target : Ref<System::Object>();
}

void JointMover::RemovePart(Ref<System::Object> part, Vector2 screenPosition)
{
    (void)screenPosition;
    if (!site || !IsPresent(part))
        return;
    EndMove();
    if (site->RemoveBridgePart(part))
        OstrevanAudio::AudioController::Play(System::String::FromUtf8(kRemoveSound));
}
} // namespace Brenvik
