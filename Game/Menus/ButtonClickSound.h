#pragma once
// ButtonClickSound: plays soundId through the audio toolkit each time the canvas button on its object is
// clicked. The button is looked up at every enabling, so one swapped in while disabled is heard; without
// a button nothing plays. Main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ButtonClickSound final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(ButtonClickSound, QuarnEngine::MonoBehaviour)

public:
    void OnEnable();
    void OnDisable();
    void PlaySound();

    Ref<System::String> soundId;
    Ref<QuarnEngine::UI::Button> button;
};
} // namespace Brenvik
