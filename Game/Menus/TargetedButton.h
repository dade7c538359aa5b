#pragma once
// TargetedButton<T>: a menu button with one target component, resolved (and tracked, so its changes
// refresh the button) after the base button's initialisation; subclasses act on the target in OnClick.
// Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
template <class T> class TargetedButton : public ButtonClickHandler
{
    SCRIPT_CLASS(TargetedButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override
    {
        Ref<System::Object> base = ButtonClickHandler::OnInitialize();
        return Ostrevan::RoutineSet::Of(base, ResolveComponent<T>(this, target));
    }

    Ref<T> target;
};
} // namespace Brenvik

#include "Game/Generated/Menus/TargetedButton.h" // the class templates' descriptions
