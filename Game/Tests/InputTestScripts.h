#pragma once
// Script classes of the game's input tests: a receiver that writes every hook call and every action
// it raises as one line of text, with the device the input mode controller held after the call.
#include "Game/Input/InputReceiver.h"

#include <string>
#include <vector>

namespace GameTests
{
class RecordingReceiver : public Brenvik::InputReceiver
{
    SCRIPT_CLASS(RecordingReceiver, Brenvik::InputReceiver)

public:
    using InputPhase = Brenvik::InputPhase;
    using Vector2 = QuarnEngine::Vector2;
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    void Ctor();
    void OnLeftStick(int32_t index, Vector2 value) override { Note(index, "left stick", value); }
    void OnRightStick(int32_t index, Vector2 value) override { Note(index, "right stick", value); }
    void OnDirectionalPad(int32_t index, Vector2 value) override { Note(index, "dpad", value); }
    void OnFirstTrigger(int32_t index, float value) override { Note(index, "first trigger", value); }
    void OnSecondTrigger(int32_t index, float value) override { Note(index, "second trigger", value); }
    void OnAxis(Ref<System::String> name, float value) override;
    void OnButton(Ref<System::String> name, InputPhase phase) override;
    // The claimed pad button is written and kept from the base; every other one goes to the base.
    void OnPadButton(int32_t button, int32_t index, InputPhase phase) override;
    void OnPointerMoved(Vector2 position) override { Note(-1, "pointer", position); }
    void OnPrimaryMouseButton(InputPhase phase) override { Note("primary " + PhaseName(phase)); }
    void OnSecondaryMouseButton(InputPhase phase) override { Note("secondary " + PhaseName(phase)); }
    void OnMiddleMouseButton(InputPhase phase) override { Note("middle " + PhaseName(phase)); }
    void OnScroll(float value) override { Note(-1, "scroll", value); }
    void OnAction(int32_t index, Brenvik::InputAction action, InputPhase phase);

    // The direction state machine with a direction the stick quantisation would not give (a diagonal).
    SCRIPT_HIDDEN void ProcessDirectionForTest(int32_t index, Vector2 direction) { ProcessDirection(index, direction); }
    // The lines written since the last call.
    SCRIPT_HIDDEN std::vector<std::string> Take();
    int32_t claimedPadButton = 0; // none
    SCRIPT_HIDDEN static std::string PhaseName(InputPhase phase);
    SCRIPT_HIDDEN static std::string ActionName(Brenvik::InputAction action);

private:
    SCRIPT_HIDDEN void Note(const std::string& line);
    SCRIPT_HIDDEN void Note(int32_t index, const char* what, Vector2 value);
    SCRIPT_HIDDEN void Note(int32_t index, const char* what, float value);
    SCRIPT_HIDDEN std::vector<std::string> m_Lines;
};

// The module "GameTests.dll", after the game; once.
void RegisterGameTestScripts();
} // namespace GameTests
