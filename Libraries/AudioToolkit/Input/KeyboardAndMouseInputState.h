#pragma once
// One sampled frame of keyboard and mouse input, a value copied whole: the mouse part (pointer, wheel,
// movement, three buttons; -1, -1 and nothing held while the mouse category is off) and the keyboard
// part (the named axes read, in order, and the names of the virtual buttons held). A keyboard part
// owns its two lists, which nothing changes after it is built; the default record has none, and its
// queries read it as empty. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

struct AxisEntry
{
    SCRIPT_STRUCT(AxisEntry)

    Ref<System::String> Key;
    float Value;
};

struct KeyboardAndMouseInputState
{
    SCRIPT_STRUCT(KeyboardAndMouseInputState)

    struct _Mouse
    {
        SCRIPT_STRUCT(_Mouse)

        float X;
        float Y;
        float Scroll;
        QuarnEngine::Vector2 Delta;
        bool Left;
        bool Right;
        bool Middle;

        QuarnEngine::Vector2 get_Position() const { return QuarnEngine::Vector2{X, Y}; }
    };

    struct _Keyboard
    {
        SCRIPT_STRUCT(_Keyboard)

        Ref<System::Collections::Generic::List<AxisEntry>> Axis;
        Ref<System::Collections::Generic::List<System::String>> Buttons;

        // Copies both sequences into new lists.
        void Ctor(Ref<System::Collections::Generic::List<AxisEntry>> axis,
                  Ref<System::Collections::Generic::List<System::String>> buttons);
        // The first entry of that name (ordinal): its value and true; else -1 and false.
        bool TryGetAxis(Ref<System::String> name, ScriptRuntime::Out<float> value) const;
        bool HasAxis(Ref<System::String> name) const;
        float GetAxis(Ref<System::String> name) const;
        bool HasButton(Ref<System::String> name) const;
    };

    _Mouse Mouse;
    _Keyboard Keyboard;
};
} // namespace OstrevanAudio
