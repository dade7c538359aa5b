#pragma once
// LevelItemToggle: on a level item, makes the item's level the selection as soon as the item's toggle
// is on (switching it off changes nothing), and keeps the toggle interactable only while the level is
// playable, re-checked when the catalogue changes. The toggle is the object's own selectable; without
// one the hooks fail with a null reference, which the engine logs. Main thread.
#include "Game/Menus/SelectableComponent.h"
#include "ScriptAPI/UI/Toggle.h"

namespace Brenvik
{
class EntryView;
class LevelCatalog;
class LevelSelection;

class LevelItemToggle final : public SelectableComponent
{
    SCRIPT_CLASS(LevelItemToggle, SelectableComponent)

public:
    // The base routine, then the three references in one step, then the toggle.
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnRefresh() override;
    void ApplyState(int32_t) override {}
    // The toggle's handler: the value is read again from the toggle.
    void OnToggleChanged(bool isOn);
    void SelectIfOn();

    Ref<EntryView> itemSource;
    Ref<LevelSelection> selection;
    Ref<LevelCatalog> refreshSource;
    Ref<QuarnEngine::UI::Toggle> toggle;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
