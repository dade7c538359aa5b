#pragma once
// RendererFadeToggle: switches a game object on or off and fades the fade property of some renderers'
// own materials up to 1 or down to 0 at 5 per second (a full fade takes 0.2 s), from the value it has.
// An immediate switch writes the end value at once and leaves a running fade to go on from there.
// Main thread.
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class RendererFadeToggle final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RendererFadeToggle, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kFadeRate = 5.0f; // per second

    void SetActiveFaded(bool on);
    void SetActiveImmediate(bool on);

    Ref<System::Array<QuarnEngine::Renderer>> renderers;
    Ref<QuarnEngine::GameObject> target;
    float fadeValue = 0.0f;

private:
    Ref<System::Collections::IEnumerator> Fade(bool on);
    void WriteFade();
};
} // namespace Brenvik
