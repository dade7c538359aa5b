/*
 * Declares a component that is at once a MonoBehaviour and an implementation of three listener
 * interfaces, so one object can be handed to a hub as any of the three. Control comes in from two
 * sides: the enable and disable methods bracket the time it listens, and the overrides receive the
 * events in between. The class declares no instance fields, so the object itself carries nothing
 * from one event to the next.
 */
#pragma once
// InputEventLogger: a developer's view of the input-state layer. While enabled it is registered with
// every hub whose listener interface it implements (game pads, keyboard, mouse) and writes one log line
// per event it receives. Main thread.
#include "Libraries/AudioToolkit/Input/InputListeners.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class InputEventLogger final : public QuarnEngine::MonoBehaviour,
                               public OstrevanAudio::IGamepadListener,
                               public OstrevanAudio::IKeyboardListener,
                               public OstrevanAudio::IMouseListener
{
    SCRIPT_CLASS(InputEventLogger, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kEnabledLine = "Input event logger: listening";
    SCRIPT_HIDDEN static constexpr const char* kDisabledLine = "Input event logger: stopped";

    // Unlike the listener callbacks, this pair carries no override, so the compiler does not check
    // its names or signatures against a base.
    void OnEnable();
    void OnDisable();

    // Game-pad callbacks take the player number first, so events from several pads can be told
    // apart; the keyboard and mouse callbacks have no such number.
    void OnLeftStick(int32_t player, QuarnEngine::Vector2 value) override;
    void OnRightStick(int32_t player, QuarnEngine::Vector2 value) override;
    void OnDPad(int32_t player, QuarnEngine::Vector2 value) override;
    // A direction comes with a phase, as a button does, while OnDPad gives the same pad as a
    // vector, as a stick does.
    void OnDPadDirection(int32_t player, OstrevanAudio::DPadDirection direction,
                         OstrevanAudio::ButtonPhase phase) override;
    void OnLeftTrigger(int32_t player, float value) override;
    void OnRightTrigger(int32_t player, float value) override;
    void OnButton4(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton5(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton0(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton1(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton2(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton3(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton6(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton7(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton8(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    void OnButton9(int32_t player, OstrevanAudio::ButtonPhase phase) override;
    // Keyboard events name their axis or button by string, so one method serves every name,
    // whereas each mouse button has a method of its own.
    void OnKeyboardAxis(Ref<System::String> axis, float value) override;
    void OnKeyboardButton(Ref<System::String> button, OstrevanAudio::ButtonPhase phase) override;
    void OnMouseMove(QuarnEngine::Vector2 position) override;
    void OnMouseLeftButton(OstrevanAudio::ButtonPhase phase) override;
    void OnMouseRightButton(OstrevanAudio::ButtonPhase phase) override;
    void OnMouseMiddleButton(OstrevanAudio::ButtonPhase phase) override;
    void OnMouseScroll(float value) override;
};
} // namespace OstrevanPlugins
