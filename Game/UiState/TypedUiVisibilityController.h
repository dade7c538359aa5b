#pragma once
// TypedUiVisibilityController: a visibility controller with one typed target, resolved (and tracked, so
// its changes refresh the controller) at initialisation, after the children took their default state.
// Subclasses compute their visibility from the target in their refresh. Main thread.
#include "Game/UiState/UiVisibilityController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
template <class T> class TypedUiVisibilityController : public UiVisibilityController
{
    SCRIPT_CLASS(TypedUiVisibilityController, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override
    {
        Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
        return Ostrevan::RoutineSet::Of(defaults, ResolveComponent<T>(this, target));
    }

    Ref<T> target;
};
} // namespace Brenvik

#include "Game/Generated/UiState/TypedUiVisibilityController.h" // the class templates' descriptions
