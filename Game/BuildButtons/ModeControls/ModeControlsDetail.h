#pragma once
// The mode controls' shared start: the base routine, then the mode value and the joint mover in one step.
#include "Game/BuildButtons/ModeControls/ModeValue.h"
#include "Game/Input/JointMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace ModeControlsDetail
{
using Ostrevan::RoutineSet;

// The base routine, then the mode value and the mover in one step.
template <class Control>
inline Ref<System::Object> WithModeReferences(Control* control, Ref<System::Object> base)
{
    return RoutineSet::Of3(base, Ostrevan::ExtendedBehaviour::ResolveComponent<ModeValue>(control, control->modeSource),
                           Ostrevan::ExtendedBehaviour::ResolveComponent<JointMover>(control, control->jointMover));
}
} // namespace ModeControlsDetail
} // namespace Brenvik
