#pragma once
// The joint mover as the pointer input controller reads it, kept with the pointer input:
// whether a joint is being moved, whether the moved joint has a place to drop onto, and the mover's
// mode (0 or 1) with its toggle. SecondaryModeSource: the flag that turns primary releases into special ones.
// Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class JointMover : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(JointMover, Ostrevan::ExtendedBehaviour)

public:
    // One a level: the building cursor and handlers find it by type.
    bool IsSingletonObject() override { return true; }
    int32_t get_Mode() const { return mode; }
    bool get_IsMoving() const { return moving; }
    bool get_HasDropTarget() const { return dropTarget; }
    void ToggleMode() { mode = mode == 0 ? 1 : 0; }
    // The part being moved and the part selected for the move; both null while no move is in progress.
    Ref<System::Object> get_MovedPartIfMoving() const { return moving ? movedPart : Ref<System::Object>(); }
    Ref<System::Object> get_SelectedPartIfMoving() const { return moving ? selectedPart : Ref<System::Object>(); }

    int32_t mode = 0;
    bool moving = false;
    bool dropTarget = false;
    Ref<System::Object> movedPart;
    Ref<System::Object> selectedPart;
};

class SecondaryModeSource : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SecondaryModeSource, Ostrevan::ExtendedBehaviour)

public:
    bool get_IsSecondaryMode() const { return secondaryMode; }

    bool secondaryMode = false;
};
} // namespace Brenvik
