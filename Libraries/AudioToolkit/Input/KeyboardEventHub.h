#pragma once
// The input-state layer's hubs of category 1 (keyboard: named axes and virtual buttons) and 2 (mouse:
// pointer, three buttons, wheel): each publishes the latest sampled KeyboardAndMouseInputState and
// delivers the dispatcher's change reports to its listeners in registration order. The getters answer
// defaults unless the hub singleton is live; the keyboard's raisers deliver only while it is, the
// mouse's always. Main thread.
#include "Libraries/AudioToolkit/Input/TypedInputEventHub.h"
#include "Libraries/AudioToolkit/Input/InputListeners.h"
#include "Libraries/AudioToolkit/Input/KeyboardAndMouseInputState.h"

namespace OstrevanAudio
{
using KeyboardAxisHandler = System::Action<Ref<System::String>, float>;
using KeyboardButtonHandler = System::Action<Ref<System::String>, ButtonPhase>;
using MouseMoveHandler = System::Action<QuarnEngine::Vector2>;
using MouseButtonHandler = System::Action<ButtonPhase>;
using MouseScrollHandler = System::Action<float>;

class KeyboardEventHub final : public TypedInputEventHub<IKeyboardListener>
{
    SCRIPT_CLASS(KeyboardEventHub, TypedInputEventHub<IKeyboardListener>)

public:
    int32_t get_Category() override { return 1; }
    void AddListener(Ref<IKeyboardListener> listener) override;
    void RemoveListener(Ref<IKeyboardListener> listener) override;
    void ClearListeners() override;
    Ref<System::String> get_DebugName() override { return JoinDebugName("Keyboard hub: "); }
    void SaveListeners(Ref<System::Object> key, bool overwrite) override;
    void RestoreListeners(Ref<System::Object> key) override;

    static KeyboardAndMouseInputState GetState();
    static void SetState(KeyboardAndMouseInputState state);
    static void RaiseAxis(Ref<System::String> name, float value);
    static void RaiseButton(Ref<System::String> name, ButtonPhase phase);
    static bool IsButtonPressed(Ref<System::String> name);
    // 0 for an absent axis.
    static float GetAxis(Ref<System::String> name);

    static inline KeyboardAndMouseInputState State;
    static inline Ref<KeyboardAxisHandler> axis;
    static inline Ref<KeyboardButtonHandler> button;

private:
    SCRIPT_HIDDEN void BindAll(IKeyboardListener* listener, bool add);
};

class MouseEventHub final : public TypedInputEventHub<IMouseListener>
{
    SCRIPT_CLASS(MouseEventHub, TypedInputEventHub<IMouseListener>)

public:
    int32_t get_Category() override { return 2; }
    void AddListener(Ref<IMouseListener> listener) override;
    void RemoveListener(Ref<IMouseListener> listener) override;
    void ClearListeners() override;
    Ref<System::String> get_DebugName() override { return JoinDebugName("Mouse hub: "); }
    void SaveListeners(Ref<System::Object> key, bool overwrite) override;
    void RestoreListeners(Ref<System::Object> key) override;

    static KeyboardAndMouseInputState GetState();
    static void SetState(KeyboardAndMouseInputState state);
    static void RaiseMove(QuarnEngine::Vector2 position);
    static void RaiseLeftButton(ButtonPhase phase);
    static void RaiseRightButton(ButtonPhase phase);
    static void RaiseMiddleButton(ButtonPhase phase);
    static void RaiseScroll(float value);
    // 0 left, 1 right, 2 middle; false for any other.
    static bool GetMouseButton(int32_t button);
    // (-1, -1) unless the hub singleton is live.
    static QuarnEngine::Vector2 GetMousePosition();
    static float GetScroll();
    // The published movement's squared length above 0.001, or a button other than in the sampler's
    // previous sample.
    static bool HasMouseActivity();

    static inline KeyboardAndMouseInputState State;
    static inline Ref<MouseMoveHandler> move;
    static inline Ref<MouseButtonHandler> left;
    static inline Ref<MouseButtonHandler> right;
    static inline Ref<MouseButtonHandler> middle;
    static inline Ref<MouseScrollHandler> scroll;

private:
    SCRIPT_HIDDEN void BindAll(IMouseListener* listener, bool add);
};
} // namespace OstrevanAudio
