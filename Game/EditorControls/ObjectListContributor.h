#pragma once
// A component of the editor scene that puts its objects into a shared object list while it is enabled. Main thread.
#include "Game/EditorControls/SharedObjectList.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
class ObjectListContributor final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ObjectListContributor, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // The items join the target's list, which then notifies.
    void OnActivate() override;
    // Each item leaves the target's list (its first equal entry, when there is one); the list notifies
    // also when none was there.
    void OnDeactivate() override;

    Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> items;
    Ref<SharedObjectList> target;
};
} // namespace Brenvik
