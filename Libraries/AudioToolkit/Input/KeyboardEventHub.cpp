/*
 * Connects keyboard and mouse listeners to static delegate slots and answers polling queries from
 * the last published sample. Adding or removing a listener goes through BindAll, which pairs each
 * slot with one method of the listener interface, and the raisers then invoke those slots. Polling
 * takes a separate path: SetState stores a sample in State and the getters read it without
 * touching the slots. State and the slots are static, so they belong to the hub class and not to
 * one instance.
 */
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"

#include "Libraries/AudioToolkit/Input/KeyboardAndMouseSampler.h"

namespace OstrevanAudio
{
using InputEventHubDetail::Raise;

// --- keyboard ---
void KeyboardEventHub::AddListener(Ref<IKeyboardListener> listener)
{
    // Handlers are bound only when AppendListener reports true, so a listener it refuses adds
    // nothing to the slots.
    if (AppendListener(ScriptRuntime::ObjectOf(listener.Get())))
        BindAll(listener.Get(), true);
}

void KeyboardEventHub::RemoveListener(Ref<IKeyboardListener> listener)
{
    RemoveFromListeners(ScriptRuntime::ObjectOf(listener.Get()));
    BindAll(listener.Get(), false);
}

// One routine serves both directions, which keeps them symmetric: a slot bound on adding but
// skipped on removal would go on calling a removed listener.
void KeyboardEventHub::BindAll(IKeyboardListener* listener, bool add)
{
    InputEventHubDetail::Bind<&IKeyboardListener::OnKeyboardAxis>(axis, listener, add);
    InputEventHubDetail::Bind<&IKeyboardListener::OnKeyboardButton>(button, listener, add);
}

namespace KeyboardEventHubDetail
{
// The slot list shared by clearing, saving and restoring. A new slot belongs here as well as in
// BindAll; left out here, its handlers would survive ClearListeners.
template <class Visit> void ForEachKeyboardSlot(Visit visit)
{
    visit(KeyboardEventHub::axis);
    visit(KeyboardEventHub::button);
}
// The visitor has to be generic, because the five slots have three different delegate types.
template <class Visit> void ForEachMouseSlot(Visit visit)
{
    visit(MouseEventHub::move);
    visit(MouseEventHub::left);
    visit(MouseEventHub::right);
    visit(MouseEventHub::middle);
    visit(MouseEventHub::scroll);
}
} // namespace KeyboardEventHubDetail

void KeyboardEventHub::ClearListeners()
{
    // The slots and the listener list are emptied together, so neither keeps a listener the other
    // has lost. Handlers put into the public slots directly go too.
    KeyboardEventHubDetail::ForEachKeyboardSlot([](auto& slot) { slot = nullptr; });
    ResetListeners();
}

void KeyboardEventHub::SaveListeners(Ref<System::Object> key, bool overwrite)
{
    // A function template cannot itself be passed as an argument, so a generic lambda wraps it and
    // SaveSets supplies the visitor.
    SaveSets(key, overwrite, [](auto visit) { KeyboardEventHubDetail::ForEachKeyboardSlot(visit); });
}

void KeyboardEventHub::RestoreListeners(Ref<System::Object> key)
{
    RestoreSets(key, [](auto visit) { KeyboardEventHubDetail::ForEachKeyboardSlot(visit); });
}

void MouseEventHub::SaveListeners(Ref<System::Object> key, bool overwrite)
{
    SaveSets(key, overwrite, [](auto visit) { KeyboardEventHubDetail::ForEachMouseSlot(visit); });
}

void MouseEventHub::RestoreListeners(Ref<System::Object> key)
{
    RestoreSets(key, [](auto visit) { KeyboardEventHubDetail::ForEachMouseSlot(visit); });
}

KeyboardAndMouseInputState KeyboardEventHub::GetState()
{
    return IsHubLive() ? State : KeyboardAndMouseInputState{};
}

void KeyboardEventHub::SetState(KeyboardAndMouseInputState state)
{
    // A sample that arrives while the hub is not live is dropped, and State keeps its earlier
    // value.
    if (IsHubLive())
        State = state;
}

void KeyboardEventHub::RaiseAxis(Ref<System::String> name, float value)
{
    if (IsHubLive())
        Raise(axis, name, value);
}

void KeyboardEventHub::RaiseButton(Ref<System::String> name, ButtonPhase phase)
{
    if (IsHubLive())
        Raise(button, name, phase);
}

bool KeyboardEventHub::IsButtonPressed(Ref<System::String> name)
{
    // Answers from the published sample, not from earlier RaiseButton calls.
    return IsHubLive() && State.Keyboard.HasButton(name);
}

float KeyboardEventHub::GetAxis(Ref<System::String> name)
{
    float value = 0.0f;
    if (!IsHubLive() || !State.Keyboard.TryGetAxis(name, ScriptRuntime::Out<float>(value)))
        return 0.0f;
    return value;
}

// --- mouse ---
void MouseEventHub::AddListener(Ref<IMouseListener> listener)
{
    if (AppendListener(ScriptRuntime::ObjectOf(listener.Get())))
        BindAll(listener.Get(), true);
}

void MouseEventHub::RemoveListener(Ref<IMouseListener> listener)
{
    RemoveFromListeners(ScriptRuntime::ObjectOf(listener.Get()));
    BindAll(listener.Get(), false);
}

void MouseEventHub::BindAll(IMouseListener* listener, bool add)
{
    using L = IMouseListener;
    InputEventHubDetail::Bind<&L::OnMouseMove>(move, listener, add);
    InputEventHubDetail::Bind<&L::OnMouseLeftButton>(left, listener, add);
    InputEventHubDetail::Bind<&L::OnMouseRightButton>(right, listener, add);
    InputEventHubDetail::Bind<&L::OnMouseMiddleButton>(middle, listener, add);
    InputEventHubDetail::Bind<&L::OnMouseScroll>(scroll, listener, add);
}

void MouseEventHub::ClearListeners()
{
    KeyboardEventHubDetail::ForEachMouseSlot([](auto& slot) { slot = nullptr; });
    ResetListeners();
}

KeyboardAndMouseInputState MouseEventHub::GetState()
{
    return IsHubLive() ? State : KeyboardAndMouseInputState{};
}

void MouseEventHub::SetState(KeyboardAndMouseInputState state)
{
    if (IsHubLive())
        State = state;
}

void MouseEventHub::RaiseMove(QuarnEngine::Vector2 position)
{
    Raise(move, position);
}

void MouseEventHub::RaiseLeftButton(ButtonPhase phase)
{
    Raise(left, phase);
}

void MouseEventHub::RaiseRightButton(ButtonPhase phase)
{
    Raise(right, phase);
}

void MouseEventHub::RaiseMiddleButton(ButtonPhase phase)
{
    Raise(middle, phase);
}

void MouseEventHub::RaiseScroll(float value)
{
    Raise(scroll, value);
}

bool MouseEventHub::GetMouseButton(int32_t button)
{
    if (!IsHubLive())
        return false;
    switch (button)
    {
    case 0: return State.Mouse.Left;
    case 1: return State.Mouse.Right;
    case 2: return State.Mouse.Middle;
    default: return false;
    }
}

QuarnEngine::Vector2 MouseEventHub::GetMousePosition()
{
    return IsHubLive() ? State.Mouse.get_Position() : QuarnEngine::Vector2{-1.0f, -1.0f};
}

float MouseEventHub::GetScroll()
{
    return IsHubLive() ? State.Mouse.Scroll : 0.0f;
}

bool MouseEventHub::HasMouseActivity()
{
    // Reads State directly, without the live test the getters make, so the last published sample
    // is judged even when the hub is not live.
    const KeyboardAndMouseInputState::_Mouse& now = State.Mouse;
    // Comparing the squared length avoids a square root. The limit is a length of about 0.032: a
    // delta of (0.03, 0) gives 0.0009 and is ignored, (0.04, 0) gives 0.0016 and counts.
    if (now.Delta.x * now.Delta.x + now.Delta.y * now.Delta.y > 0.001f)
        return true;
    // Without a sampler nothing was sampled before: every button was up.
    const KeyboardAndMouseInputState::_Mouse before = KeyboardAndMouseSampler::DoesInstanceExist()
                                                          ? KeyboardAndMouseSampler::get_Instance()->GetPreviousState().Mouse
                                                          : KeyboardAndMouseInputState::_Mouse{};
    // Only a change counts: a press or a release is activity, a button held through both samples
    // is not. The wheel takes no part.
    return now.Left != before.Left || now.Right != before.Right || now.Middle != before.Middle;
}
} // namespace OstrevanAudio
