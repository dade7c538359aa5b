#pragma once
// TutorialRestrictedControl: keeps its object's selectable control interactable only while the tutorial
// permission its kind selects is set (kinds 0 to 13; any other kind is always allowed). Main thread.
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class Selectable;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class TutorialRestrictedControl final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(TutorialRestrictedControl, Ostrevan::ExtendedBehaviour)

public:
    // The permission each kind 0 to 13 follows.
    SCRIPT_HIDDEN static constexpr int32_t kPermissionOfKind[] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 13, 8, 9, 10, 21};

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    bool get_IsAllowed() const;

    int32_t kind = 0;
    Ref<TutorialPermissions> permissions;
    Ref<QuarnEngine::UI::Selectable> control;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
