/*
 * Samples keyboard and mouse into a current and a previous record, and turns the differences
 * between the two into hub events. EngineInputSampler::Update moves current to previous and then
 * builds a new current; KeyboardAndMouseDispatcher::Update reads both and raises events for the
 * categories switched on in InputSettings. The two meet only in the sampler's records, so
 * SetCurrentState can feed the dispatcher a made-up sample, as ReleaseAll does.
 */
#include "Libraries/AudioToolkit/Input/KeyboardAndMouseSampler.h"

#include "Libraries/AudioToolkit/Input/InputSettings.h"
#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "ScriptAPI/Core/Input.h"

namespace OstrevanAudio
{
using Entries = System::Collections::Generic::List<AxisEntry>;
using Names = System::Collections::Generic::List<System::String>;
using QuarnEngine::Input;

// Replaces current only. With freeze set, the next Update leaves previous as it is instead of
// overwriting it with the injected sample; EngineInputSampler clears the flag when it takes a
// sample.
void KeyboardAndMouseSampler::SetCurrentState(KeyboardAndMouseInputState state, bool freeze)
{
    current = state;
    frozen = freeze;
}

void KeyboardAndMouseSampler::Update()
{
    if (!frozen)
        previous = current;
}

void EngineInputSampler::Ctor()
{
    axisValues = ScriptRuntime::New<Entries>(10);
    heldButtons = ScriptRuntime::New<Names>();
    KeyboardAndMouseSampler::Ctor();
}

void EngineInputSampler::Update()
{
    Ref<InputSettings> settings = InputSettings::get_Instance();
    const bool keyboard = settings->get_KeyboardInputEnabled();
    const bool mouse = settings->get_MouseInputEnabled();
    if (!keyboard && !mouse)
        return;
    if (Input::get_touchCount() >= 1)
    {
        // Both records stay as they were while fingers are down; the flag makes the first sample
        // afterwards its own predecessor.
        resync = true;
        return;
    }
    Input::set_simulateMouseWithTouches(simulateMouseWithTouches);
    // Cleared before the keyboard test, so a switched-off keyboard gives empty lists and not the
    // names of an earlier sample.
    axisValues->Clear();
    heldButtons->Clear();
    if (keyboard)
    {
        if (axisNames)
        {
            for (const Ref<System::String>& name : *axisNames)
                axisValues->Add(AxisEntry{name, Input::GetAxis(name)});
        }
        if (buttonNames)
        {
            for (const Ref<System::String>& name : *buttonNames)
            {
                if (Input::GetButton(name))
                    heldButtons->Add(name);
            }
        }
    }
    const QuarnEngine::Vector3 pointer = Input::get_mousePosition();
    KeyboardAndMouseInputState::_Mouse sample{-1.0f, -1.0f, 0.0f, {}, false, false, false};
    if (mouse)
    {
        sample.X = pointer.x;
        sample.Y = pointer.y;
        sample.Scroll = Input::get_mouseScrollDelta().y;
        sample.Left = Input::GetMouseButton(0);
        sample.Right = Input::GetMouseButton(1);
        sample.Middle = Input::GetMouseButton(2);
    }
    // Seeds the position so that the first Delta is zero: a first pointer at (100, 50) gives (0,
    // 0), and (103, 48) next gives (3, -2).
    if (!hasLastPointerPosition)
    {
        lastPointerPosition = QuarnEngine::Vector2{pointer.x, pointer.y};
        hasLastPointerPosition = true;
    }
    sample.Delta = QuarnEngine::Vector2{pointer.x - lastPointerPosition.x, pointer.y - lastPointerPosition.y};
    lastPointerPosition = QuarnEngine::Vector2{pointer.x, pointer.y};
    // Must come before current is overwritten below, or both records would hold the new sample and
    // no change would show.
    if (!frozen)
        previous = current;
    KeyboardAndMouseInputState::_Keyboard keys{};
    keys.Ctor(axisValues, heldButtons);
    frozen = false;
    current = KeyboardAndMouseInputState{sample, keys};
    if (resync)
    {
        // A button already held now reads as Held, not Down, and a pointer that jumped during the
        // touch raises no move.
        previous = current;
        resync = false;
    }
}

// Kind 0 takes the sampler on this game object or adds an EngineInputSampler. With another kind
// the sampler field must be set from elsewhere before Update, which uses it without a null test.
Ref<System::Object> KeyboardAndMouseDispatcher::OnInitialize()
{
    if (samplerKind == 0)
    {
        sampler = GetComponent<KeyboardAndMouseSampler>();
        if (!sampler)
            sampler = get_gameObject()->AddComponent<EngineInputSampler>();
    }
    return Ostrevan::Singleton<KeyboardAndMouseDispatcher>::OnInitialize();
}

void KeyboardAndMouseDispatcher::Update()
{
    if (!InputSettings::DoesInstanceExist())
        return;
    Ref<InputSettings> settings = InputSettings::get_Instance();
    const bool keyboard = settings->get_KeyboardInputEnabled();
    const bool mouse = settings->get_MouseInputEnabled();
    if (!keyboard && !mouse)
        return;
    // Copies, so a listener that calls SetCurrentState during the dispatch does not change what
    // this pass compares.
    const KeyboardAndMouseInputState cur = sampler->GetCurrentState();
    const KeyboardAndMouseInputState prev = sampler->GetPreviousState();
    if (keyboard)
        DispatchKeyboard(cur, prev);
    if (mouse)
        DispatchMouse(cur, prev);
}

void KeyboardAndMouseDispatcher::DispatchKeyboard(const KeyboardAndMouseInputState& cur,
                                                  const KeyboardAndMouseInputState& prev)
{
    // Published before events are raised, so a listener reading the hub's state in its callback
    // gets this sample.
    KeyboardEventHub::SetState(cur);
    if (cur.Keyboard.Axis)
    {
        for (const AxisEntry& entry : *cur.Keyboard.Axis)
        {
            float before = 0.0f;
            // An axis absent from the previous sample is reported even at 0. Values 0, 0.5, 0.5,
            // 0, 0 after that raise 0.5, 0.5 and 0, then nothing.
            const bool found = prev.Keyboard.TryGetAxis(entry.Key, ScriptRuntime::Out<float>(before));
            // An axis resting at 0 is quiet; its return to 0 is reported once.
            if (!(found && before == 0.0f && entry.Value == 0.0f))
                KeyboardEventHub::RaiseAxis(entry.Key, entry.Value);
        }
    }
    if (cur.Keyboard.Buttons)
    {
        for (const Ref<System::String>& name : *cur.Keyboard.Buttons)
            KeyboardEventHub::RaiseButton(name, prev.Keyboard.HasButton(name) ? ButtonPhase::Held : ButtonPhase::Down);
    }
    // Released names are found only in the previous list. With Fire held before and Jump now, Jump
    // is raised Down first, then Fire Up.
    if (prev.Keyboard.Buttons)
    {
        for (const Ref<System::String>& name : *prev.Keyboard.Buttons)
        {
            if (!cur.Keyboard.HasButton(name))
                KeyboardEventHub::RaiseButton(name, ButtonPhase::Up);
        }
    }
}

void KeyboardAndMouseDispatcher::DispatchMouse(const KeyboardAndMouseInputState& cur,
                                               const KeyboardAndMouseInputState& prev)
{
    MouseEventHub::SetState(cur);
    if (cur.Mouse.X != prev.Mouse.X || cur.Mouse.Y != prev.Mouse.Y)
        MouseEventHub::RaiseMove(cur.Mouse.get_Position());
    // The three arrays share one order (left, right, middle), because the loop pairs states and
    // raisers by index.
    const bool now[] = {cur.Mouse.Left, cur.Mouse.Right, cur.Mouse.Middle};
    const bool before[] = {prev.Mouse.Left, prev.Mouse.Right, prev.Mouse.Middle};
    void (*const raisers[])(ButtonPhase) = {&MouseEventHub::RaiseLeftButton, &MouseEventHub::RaiseRightButton,
                                            &MouseEventHub::RaiseMiddleButton};
    for (int i = 0; i < 3; ++i)
    {
        if (now[i] != before[i])
            raisers[i](now[i] ? ButtonPhase::Down : ButtonPhase::Up);
        else if (now[i])
            raisers[i](ButtonPhase::Held);
    }
    // The change is what counts, not the amount: readings 0, 1, 1, 0 raise 1 and then 0, with
    // nothing for the repeated 1.
    if (cur.Mouse.Scroll != prev.Mouse.Scroll)
        MouseEventHub::RaiseScroll(cur.Mouse.Scroll);
}

void KeyboardAndMouseDispatcher::ReleaseAll()
{
    KeyboardAndMouseInputState released = sampler->GetCurrentState();
    released.Mouse.Scroll = 0.0f;
    released.Mouse.Delta = QuarnEngine::Vector2{0.0f, 0.0f};
    released.Mouse.Left = released.Mouse.Right = released.Mouse.Middle = false;
    // Installs new empty lists in this copy; emptying the old ones in place would also alter the
    // sample it was copied from.
    released.Keyboard.Ctor(nullptr, nullptr);
    sampler->SetCurrentState(released, true);
    // Dispatches at once, without waiting for the next frame: names and mouse buttons held in the
    // previous sample are absent from the released one and go Up, if their category is on.
    Update();
}
} // namespace OstrevanAudio
