/*
 * Passes the number of its mode value to the joint mover on a click, once the start routine has
 * resolved both references.
 */
#include "Game/BuildButtons/ModeControls/ModeButton.h"

#include "Game/BuildButtons/ModeControls/ModeControlsDetail.h"
#include "Game/Input/JointMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

Ref<System::Object> ModeButton::OnInitialize()
{
    return ModeControlsDetail::WithModeReferences(this, ButtonClickHandler::OnInitialize());
}

void ModeButton::OnClick()
{
    // A node without a value leaves the mover's mode as it is.
    if (modeSource->get_HasValue())
        jointMover->SetMode(modeSource->get_Value());
}
} // namespace Brenvik
