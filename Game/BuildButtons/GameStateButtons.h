#pragma once
// The menu buttons whose click runs one operation of another component. The level state is the
// StateBroadcaster singleton, taken at the click (made when there is none); the other components are
// resolved after the base button's initialisation, in field order. A reference not found is logged then,
// and a click without it raises NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

#include <cstdint>

namespace Brenvik
{
class BridgeController;
class LevelSource;
class MenuHistory;
class RecordTable;

// Undo of the bridge's last group of building steps.
class UndoButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(UndoButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<BridgeController> construction;
};

// The level state's resume (not forced, so that returning from the pause does not look like entering the
// state anew).
class ResumeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ResumeButton, ButtonClickHandler)

public:
    void OnClick() override;
};

// Stop: kStopped, forced.
class ForceStateEightButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ForceStateEightButton, ButtonClickHandler)

public:
    void OnClick() override;
};

// The menu history's back step followed by the click sound (also with an empty history).
class BackButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(BackButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<MenuHistory> history;
    // The audio item id; scene data.
    Ref<System::String> clickSound;
};

// The building state, forced: 9 for a level of kind 1, else 2, worked out at the click.
class BuildStateButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(BuildStateButton, ButtonClickHandler)

public:
    void OnClick() override;
};

// The level state's pause.
class PauseButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(PauseButton, ButtonClickHandler)

public:
    void OnClick() override;
};

// The secondary state (kSecondary), forced.
class StateThreeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(StateThreeButton, ButtonClickHandler)

public:
    void OnClick() override;
};

class SectionButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(SectionButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    // Chooses its section in the record table and starts the run (kSimulation, forced) only when the level
    // allows the section (its IsModeOpen), changing nothing otherwise.
    void OnClick() override;

    // Scene data.
    int32_t sectionIndex = 0;
    Ref<LevelSource> levelSource;
    Ref<RecordTable> sectionSelection;
};
} // namespace Brenvik
