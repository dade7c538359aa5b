#pragma once
// Script classes of the menu and start-sequence tests: a menu button that counts its clicks, one with a
// UI state model as its target, a selectable component that records the states applied, a label that
// shows its source's text as it is, a text source that counts the texts asked of it, a level item view
// that records its binding and its initialisation, and a sequenced step that records its activation and
// runs until the test releases it.
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/PlayableEntry.h"
#include "Game/LevelLoading/SequencedBehaviour.h"
#include "Game/Menus/SelectableComponent.h"
#include "Game/Menus/TargetedButton.h"
#include "Game/Menus/Texts/TextDisplay.h"
#include "Game/UiState/BoundLabel.h"
#include "Game/UiState/UiStateModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameTests
{
using ScriptRuntime::Ref;

class CountingMenuButton : public Brenvik::ButtonClickHandler
{
    SCRIPT_CLASS(CountingMenuButton, Brenvik::ButtonClickHandler)

public:
    void OnClick() override { ++clicks; }

    int32_t clicks = 0;
};

class StateTargetButton final : public Brenvik::TargetedButton<Brenvik::UiStateModel>
{
    SCRIPT_CLASS(StateTargetButton, Brenvik::TargetedButton<Brenvik::UiStateModel>)

public:
    // Sets the target's "Menu" state to "clicked".
    void OnClick() override;
};

class RecordedStep final : public Brenvik::SequencedBehaviour
{
    SCRIPT_CLASS(RecordedStep, Brenvik::SequencedBehaviour)

public:
    // Records "<name> activated <argument>", then runs until released.
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    bool released = false;
    SCRIPT_HIDDEN static std::vector<std::string>& Events();
};
class RecordingSelectable final : public Brenvik::SelectableComponent
{
    SCRIPT_CLASS(RecordingSelectable, Brenvik::SelectableComponent)

public:
    void ApplyState(int32_t state) override { applied.push_back(state); }

    SCRIPT_HIDDEN std::vector<int32_t> applied;
};
class LabelTextSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LabelTextSource, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::String> value;
};

class EchoLabel final : public Brenvik::BoundLabel<LabelTextSource>
{
    SCRIPT_CLASS(EchoLabel, Brenvik::BoundLabel<LabelTextSource>)

public:
    Ref<System::String> Format(Ref<LabelTextSource> from) override
    {
        ++formats;
        return from ? from->value : Ref<System::String>();
    }

    int32_t formats = 0;
};
class CountingTextSource final : public Brenvik::TextDisplay
{
    SCRIPT_CLASS(CountingTextSource, Brenvik::TextDisplay)

public:
    Ref<System::String> GetText() override
    {
        ++asked;
        return value;
    }

    Ref<System::String> value;
    int32_t asked = 0;
};
class RecordingEntryView final : public Brenvik::EntryView
{
    SCRIPT_CLASS(RecordingEntryView, Brenvik::EntryView)

public:
    // "bind <id>" / "init <id>" ("init -" while unbound).
    void RefreshModel() override;
    Ref<System::Object> OnInitialize() override;
    SCRIPT_HIDDEN static std::vector<std::string>& Events();
};
} // namespace GameTests
