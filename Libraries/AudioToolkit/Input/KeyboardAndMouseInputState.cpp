/*
 * Builds the keyboard part of a sample and answers questions about it by a linear search over its
 * lists, comparing names by content. Missing lists, as in a default record, count as empty.
 */
#include "Libraries/AudioToolkit/Input/KeyboardAndMouseInputState.h"

namespace OstrevanAudio
{
using Entries = System::Collections::Generic::List<AxisEntry>;
using Names = System::Collections::Generic::List<System::String>;
using Keyboard = KeyboardAndMouseInputState::_Keyboard;

void Keyboard::Ctor(Ref<Entries> axis, Ref<Names> buttons)
{
    // Copied because EngineInputSampler clears and refills the lists it passes in at its next
    // sample; shared lists would change the sample kept as previous. A null argument gives an
    // empty list.
    Axis = ScriptRuntime::New<Entries>();
    Buttons = ScriptRuntime::New<Names>();
    if (axis)
    {
        for (const AxisEntry& entry : *axis)
            Axis->Add(entry);
    }
    if (buttons)
    {
        for (const Ref<System::String>& name : *buttons)
            Buttons->Add(name);
    }
}

bool Keyboard::TryGetAxis(Ref<System::String> name, ScriptRuntime::Out<float> value) const
{
    if (Axis)
    {
        for (const AxisEntry& entry : *Axis)
        {
            if (System::String::Equals(entry.Key.Get(), name.Get()))
            {
                *value = entry.Value;
                return true;
            }
        }
    }
    *value = -1.0f;
    return false;
}

bool Keyboard::HasAxis(Ref<System::String> name) const
{
    // Needs no initial value: TryGetAxis writes it on both outcomes.
    float value;
    return TryGetAxis(name, ScriptRuntime::Out<float>(value));
}

// A missing name gives -1, the same as an axis that is really at -1; HasAxis tells them apart.
float Keyboard::GetAxis(Ref<System::String> name) const
{
    float value;
    TryGetAxis(name, ScriptRuntime::Out<float>(value));
    return value;
}

bool Keyboard::HasButton(Ref<System::String> name) const
{
    if (Buttons)
    {
        for (const Ref<System::String>& held : *Buttons)
        {
            if (System::String::Equals(held.Get(), name.Get()))
                return true;
        }
    }
    return false;
}
} // namespace OstrevanAudio
