#pragma once
// The joint mover: one joint of the bridge moved at a time, as the pointer input controller, the building cursor and
// the building pointer handlers use it: a joint selected for the move, the move begun, the joint moved to a joint or
// grid point, placed (committed with one undo group, put back, or dropped on another joint) or a part removed; the
// bridge work is done by its IJointMoveSite. Also the mover's mode: 0 or 1 by its toggle, any number by SetMode (the
// mode controls). Main thread.
#include "Game/Input/IJointMoveSite.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class JointMover : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(JointMover, Ostrevan::ExtendedBehaviour)

public:
    // (moved part, target part, JointPlaceResults code)
    using PlacedCallback = System::Action<Ref<System::Object>, Ref<System::Object>, int32_t>;
    SCRIPT_HIDDEN static constexpr const char* kRemoveSound = "part_remove";

    // One a level: the building cursor and handlers find it by type.
    bool IsSingletonObject() override { return true; }
    Ref<System::Object> OnInitialize() override;
    int32_t get_Mode() const { return mode; }
    bool get_IsMoving() const { return moving; }
    bool get_HasDropTarget() const { return dropTarget; }
    void ToggleMode() { mode = mode == 0 ? 1 : 0; }
    // A new mode is stored with the one before it and told to the change listeners and ModeChanged.
    void SetMode(int32_t value);
    // The part being moved and the part selected for the move; both null while no move is in progress.
    Ref<System::Object> get_MovedPartIfMoving() const { return moving ? movedPart : Ref<System::Object>(); }
    Ref<System::Object> get_SelectedPartIfMoving() const { return moving ? selectedPart : Ref<System::Object>(); }

    // While no move is in progress: the part becomes the selected and moved part when the site takes it.
    void SelectForMove(Ref<System::Object> part);
    void BeginMove();
    void EndMove();
    Ref<System::Object> FindSnapJoint(QuarnEngine::Vector2 screenPosition, float radius);
    void MoveTo(Ref<System::Object> target, QuarnEngine::Vector2 screenPosition);
    bool TryGetGridPosition(QuarnEngine::Vector2 screenPosition, ScriptRuntime::Out<QuarnEngine::Vector2> gridPosition);
    // Ends the move at the pointer; the callback hears a non-zero result. Returns the joint at the placed
    // position (the one dropped on), or null.
    Ref<System::Object> PlaceMovedJoint(Ref<PlacedCallback> callback, bool alternate, QuarnEngine::Vector2 screenPosition);
    void RemovePart(Ref<System::Object> part, QuarnEngine::Vector2 screenPosition);
    SCRIPT_EVENT(Changed, System::Action<>)
    SCRIPT_EVENT(JointPlaced, System::Action<>)
    SCRIPT_EVENT(ModeChanged, System::Action<int32_t>)

    int32_t mode = 0;
    int32_t previousMode = 0;
    bool moving = false;
    bool dropTarget = false;
    Ref<System::Object> movedPart;
    Ref<System::Object> selectedPart;
    Ref<IJointMoveSite> site;

private:
    SCRIPT_HIDDEN void RaiseChanged();
};
} // namespace Brenvik
