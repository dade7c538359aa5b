/*
 * Turns a click into a click on another item's button: the handler first finds the item whose
 * value equals the mover's mode, then walks the list around from there. It never sets the mode
 * itself; that is left to what the chosen button's click event runs.
 */
#include "Game/BuildButtons/ModeControls/AdjacentModeButton.h"

#include "Game/BuildButtons/ModeControls/ModeValue.h"
#include "Game/Input/JointMover.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using Ostrevan::RoutineSet;

void AdjacentModeButton::Ctor()
{
    items = ScriptRuntime::New<System::Collections::Generic::List<ModeValue>>();
    ButtonClickHandler::Ctor();
}

Ref<System::Object> AdjacentModeButton::OnInitialize()
{
    return RoutineSet::Of(ButtonClickHandler::OnInitialize(), ResolveComponent<JointMover>(this, jointMover));
}

void AdjacentModeButton::OnClick()
{
    const int32_t count = items->Count();
    int32_t current = -1;
    for (int32_t i = 0; i < count && current < 0; ++i)
    {
        Ref<ModeValue> item = (*items)[i];
        if (item.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (item->get_Value() == jointMover->get_Mode())
            current = i;
    }
    // Steps end at count - 1, so a matched current item is never clicked again, and a list of one
    // item does nothing.
    for (int32_t step = 1; step < count; ++step)
    {
        // Adding count keeps the dividend from going negative, as step stays below count: with 4
        // items, current 0 and backwards, step 1 gives (0 + 4 - 1) % 4 = 3.
        int32_t index = (current + count + (backwards ? -step : step)) % count;
        Ref<ModeValue> item = (*items)[index];
        if (item.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (!item->get_gameObject()->get_activeInHierarchy())
            continue;
        Ref<QuarnEngine::UI::Button> target = item->GetComponentInChildren<QuarnEngine::UI::Button>();
        if (target && target->get_interactable())
        {
            target->get_onClick()->Invoke();
            return;
        }
    }
}
} // namespace Brenvik
