/*
 * Records input callbacks as text and draws debug rows, so that both can be checked as plain data.
 * In the listener, calls with a value go through the Note overloads and numbered buttons through
 * NoteButton; each path ends in one push onto m_Lines, so lines stay in call order until Take
 * removes them. The overlay shares no state with the listener: its public fields are the input and
 * the output of OnGUI.
 */
#pragma once
// Script classes of the input-state layer's tests: a listener of all three hubs that writes each call
// as one line of text, and an overlay drawing the layer's developer rows in its GUI passes.
#include "Libraries/AudioToolkit/Input/InputListeners.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <string>
#include <vector>

namespace AudioToolkitTests
{
// One object implements the three listener interfaces, so gamepad, keyboard and mouse calls land
// in a single list and their order relative to each other can be checked.
class RecordingInputListener : public System::Object,
                               public OstrevanAudio::IGamepadListener,
                               public OstrevanAudio::IKeyboardListener,
                               public OstrevanAudio::IMouseListener
{
    SCRIPT_CLASS(RecordingInputListener, System::Object)

public:
    using ButtonPhase = OstrevanAudio::ButtonPhase;
    using DPadDirection = OstrevanAudio::DPadDirection;
    using Vector2 = QuarnEngine::Vector2;

    void OnLeftStick(int32_t player, Vector2 value) override { Note(player, "left stick", value); }
    void OnRightStick(int32_t player, Vector2 value) override { Note(player, "right stick", value); }
    void OnDPad(int32_t player, Vector2 value) override { Note(player, "dpad", value); }
    // Shares the word "dpad" with OnDPad but writes a direction and a phase instead of two
    // numbers: "1 dpad left down" against "1 dpad -1,0".
    void OnDPadDirection(int32_t player, DPadDirection direction, ButtonPhase phase) override;
    void OnLeftTrigger(int32_t player, float value) override { Note(player, "left trigger", value); }
    void OnRightTrigger(int32_t player, float value) override { Note(player, "right trigger", value); }
    void OnButton4(int32_t player, ButtonPhase phase) override { NoteButton(player, 4, phase); }
    void OnButton5(int32_t player, ButtonPhase phase) override { NoteButton(player, 5, phase); }
    void OnButton0(int32_t player, ButtonPhase phase) override { NoteButton(player, 0, phase); }
    void OnButton1(int32_t player, ButtonPhase phase) override { NoteButton(player, 1, phase); }
    void OnButton2(int32_t player, ButtonPhase phase) override { NoteButton(player, 2, phase); }
    void OnButton3(int32_t player, ButtonPhase phase) override { NoteButton(player, 3, phase); }
    void OnButton6(int32_t player, ButtonPhase phase) override { NoteButton(player, 6, phase); }
    void OnButton7(int32_t player, ButtonPhase phase) override { NoteButton(player, 7, phase); }
    void OnButton8(int32_t player, ButtonPhase phase) override { NoteButton(player, 8, phase); }
    void OnButton9(int32_t player, ButtonPhase phase) override { NoteButton(player, 9, phase); }
    void OnKeyboardAxis(ScriptRuntime::Ref<System::String> axis, float value) override;
    void OnKeyboardButton(ScriptRuntime::Ref<System::String> button, ButtonPhase phase) override;
    // Mouse calls carry no player; the 0 passed here makes Note leave the number out.
    void OnMouseMove(Vector2 position) override { Note(0, "move", position); }
    void OnMouseLeftButton(ButtonPhase phase) override { Note("left " + PhaseName(phase)); }
    void OnMouseRightButton(ButtonPhase phase) override { Note("right " + PhaseName(phase)); }
    void OnMouseMiddleButton(ButtonPhase phase) override { Note("middle " + PhaseName(phase)); }
    void OnMouseScroll(float value) override { Note(0, "scroll", value); }

    // The lines written since the last call.
    SCRIPT_HIDDEN std::vector<std::string> Take();
    // Static and public, so expected lines can be built with the same words the listener writes.
    SCRIPT_HIDDEN static std::string PhaseName(ButtonPhase phase);

private:
    // Every other Note overload and NoteButton end here, which makes this the one place that adds
    // to m_Lines.
    SCRIPT_HIDDEN void Note(const std::string& line) { m_Lines.push_back(line); }
    SCRIPT_HIDDEN void Note(int32_t player, const char* what, Vector2 value);
    SCRIPT_HIDDEN void Note(int32_t player, const char* what, float value);
    // Unlike Note, this prints the player even when it is 0, as in "0 button4 down".
    SCRIPT_HIDDEN void NoteButton(int32_t player, int32_t button, ButtonPhase phase);
    // Grows with each callback and is emptied only by Take.
    SCRIPT_HIDDEN std::vector<std::string> m_Lines;
};

// Draws InputSettings' rows from `start` in every GUI pass and keeps the cursor they returned.
class InputRowsOverlay : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(InputRowsOverlay, QuarnEngine::MonoBehaviour)

public:
    void OnGUI();

    bool showListeners = true;
    // Read by OnGUI on each pass and not assigned there, unlike cursor.
    OstrevanDiagnostics::DebugGuiLayout start{10.0f, 20.0f, 300.0f};
    // Stays at zeros until OnGUI first runs, then holds the layout returned by the latest pass.
    OstrevanDiagnostics::DebugGuiLayout cursor{0.0f, 0.0f, 0.0f};
};

// The module "AudioToolkitTests.dll", after the toolkit; once.
void RegisterAudioToolkitTestScripts();
} // namespace AudioToolkitTests
