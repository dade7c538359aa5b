#include "Game/BuildButtons/ModeControls/ModeValue.h"

#include "Game/Input/JointMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

Ref<System::Object> ModeValue::OnInitialize()
{
    currentValue = modeNumber;
    previousValue = modeNumber;
    return Ostrevan::ValueNode<int32_t>::OnInitialize();
}

void ModeValue::OnDeactivate()
{
    // Not the value node's return to the default value: the number stays.
    Ostrevan::ExtendedBehaviour::OnDeactivate();
}
} // namespace Brenvik
