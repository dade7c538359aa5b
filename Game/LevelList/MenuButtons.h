#pragma once
// The level menus' play and group buttons and what they lean on. UiStateButton sets a UI state key to
// its value (or clears it to the empty value) when clicked while enabled, notifying. EntryPresenter shows a presented entry the player
// has not seen in place of starting a level: TryPresent starts that for the selected entry and answers
// whether a presentation runs; EndPresentation marks the entry seen. LevelGroupButton makes the first
// group with its id current (nothing when the current one has it). ContinueButton selects the entry to
// continue with and lets the presenter show it or loads the level scene (mode 1), or presents an unseen
// entry and otherwise sets its UI state (mode 2). Main thread.
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/LevelCatalog/PresentedEntry.h"
#include "Game/Menus/TargetedButton.h"

#include <cstdint>

namespace Brenvik
{
class UiStateModel;

class UiStateButton : public ButtonClickHandler
{
    SCRIPT_CLASS(UiStateButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<System::String> stateKey;
    Ref<System::String> stateValue;
    Ref<UiStateModel> uiStates;
    bool clearState = false;
};

class EntryPresenter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EntryPresenter, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kSeen = 1;

    // Whether the entry is a presented entry the player has not seen.
    static bool IsUnseenPresented(const Ref<CatalogEntry>& entry);
    bool TryPresent(bool immediate);
    void EndPresentation();
    bool get_IsPresenting() { return !presented.IsNull(); }

    int32_t Mode = 0;
    Ref<PresentedEntry> presented;
};

class LevelGroupButton final : public TargetedButton<LevelCatalog>
{
    SCRIPT_CLASS(LevelGroupButton, TargetedButton<LevelCatalog>)

public:
    void OnClick() override;

    int32_t groupId = 0;
};

class ContinueButton final : public UiStateButton
{
    SCRIPT_CLASS(ContinueButton, UiStateButton)

public:
    static constexpr int32_t kContinue = 1;
    static constexpr int32_t kPresentOrState = 2;
    // The catalogue's query of the entry to continue with (the current group's section).
    static constexpr int32_t kContinueScope = 3;

    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    int32_t mode = 0;
    Ref<EntryPresenter> presenter;
    Ref<System::String> levelScene;

private:
    void Continue(const Ref<LevelCatalog>& catalogue);
};
} // namespace Brenvik
