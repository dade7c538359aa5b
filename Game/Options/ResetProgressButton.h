#pragma once
// ResetProgressButton: erases the player's saved progress and loads the menu scene. A touch does it at
// once; with navigation commands the button asks for a confirmation: it draws a command from its
// candidates (shown by RequestedCommandGlyphImage) and resets once requiredPresses requested commands
// were pressed in a row, a wrong one starting the count again. Each change of the requested command or
// of the count notifies its listeners. Main thread.
#include "Game/Input/InputTypes.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
class ResetProgressButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(ResetProgressButton, ButtonClickHandler)

public:
    SCRIPT_HIDDEN static constexpr int32_t kDefaultCandidates[] = {8, 2, 7, 5, 10, 1};

    void Ctor();
    void OnClick() override;
    // After the button's own steps, listens to the input source's commands and draws the first command;
    // without a source the step raises NullReferenceException before listening.
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();

    // A random candidate (an empty list raises InvalidOperationException), then a notification.
    void PickNextCommand();
    void OnConfirmCommand(int32_t index, InputAction command, InputPhase phase);
    // Clears the saved progress and the level selection, selects the default level group and loads the
    // menu scene synchronously.
    static void ResetProgress();

    int32_t get_requestedCommand() { return requestedCommand; }
    void set_requestedCommand(int32_t value);
    int32_t get_progress() { return progress; }
    void set_progress(int32_t value);

    Ref<System::Collections::Generic::List<int32_t>> candidateCommands;
    int32_t requiredPresses = 3;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();

    int32_t requestedCommand = 0;
    int32_t progress = 0;
};
} // namespace Brenvik
