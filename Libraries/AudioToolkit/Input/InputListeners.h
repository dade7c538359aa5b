#pragma once
// What a listener of the input-state layer's hubs implements: the game pad's sticks, d-pad, triggers
// and ten buttons (players numbered 1 to 4), the keyboard's named axes and buttons, and the mouse's
// pointer, three buttons and wheel. A hub binds the operations in the order they are declared.
#include "Libraries/AudioToolkit/Input/ButtonPhase.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
class IGamepadListener
{
    SCRIPT_INTERFACE(IGamepadListener)

public:
    virtual void OnLeftStick(int32_t player, QuarnEngine::Vector2 value) = 0;
    virtual void OnRightStick(int32_t player, QuarnEngine::Vector2 value) = 0;
    virtual void OnDPad(int32_t player, QuarnEngine::Vector2 value) = 0;
    virtual void OnDPadDirection(int32_t player, DPadDirection direction, ButtonPhase phase) = 0;
    virtual void OnLeftTrigger(int32_t player, float value) = 0;
    virtual void OnRightTrigger(int32_t player, float value) = 0;
    virtual void OnButton4(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton5(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton0(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton1(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton2(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton3(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton6(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton7(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton8(int32_t player, ButtonPhase phase) = 0;
    virtual void OnButton9(int32_t player, ButtonPhase phase) = 0;
};

class IKeyboardListener
{
    SCRIPT_INTERFACE(IKeyboardListener)

public:
    virtual void OnKeyboardAxis(ScriptRuntime::Ref<System::String> axis, float value) = 0;
    virtual void OnKeyboardButton(ScriptRuntime::Ref<System::String> button, ButtonPhase phase) = 0;
};

class IMouseListener
{
    SCRIPT_INTERFACE(IMouseListener)

public:
    virtual void OnMouseMove(QuarnEngine::Vector2 position) = 0;
    virtual void OnMouseLeftButton(ButtonPhase phase) = 0;
    virtual void OnMouseRightButton(ButtonPhase phase) = 0;
    virtual void OnMouseMiddleButton(ButtonPhase phase) = 0;
    virtual void OnMouseScroll(float value) = 0;
};
} // namespace OstrevanAudio
