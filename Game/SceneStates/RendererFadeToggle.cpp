/*
 * Moves one fadeValue between 0 and 1 and writes it to the renderers' materials, over several
 * frames in Fade or at once in SetActiveImmediate.
 */
#include "Game/SceneStates/RendererFadeToggle.h"

#include "Game/SceneStates/SceneStateNames.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Time.h"

#include <algorithm>

namespace Brenvik
{
void RendererFadeToggle::SetActiveFaded(bool on)
{
    if (target)
        target->SetActive(on);
    // Two running fades would pull the shared fadeValue in opposite directions; the new one goes
    // on from the value reached.
    StopAllCoroutines();
    StartCoroutine(Fade(on));
}

void RendererFadeToggle::SetActiveImmediate(bool on)
{
    if (target)
        target->SetActive(on);
    fadeValue = on ? 1.0f : 0.0f;
    WriteFade();
}

Ref<System::Collections::IEnumerator> RendererFadeToggle::Fade(bool on)
{
    const float goal = on ? 1.0f : 0.0f;
    const float rate = on ? kFadeRate : -kFadeRate;
    while (fadeValue != goal)
    {
        // The clamp lands exactly on 0 or 1, which the loop's != test needs: 0.95 plus a step of
        // 0.1 gives 1.
        fadeValue = std::clamp(fadeValue + rate * QuarnEngine::Time::get_deltaTime(), 0.0f, 1.0f);
        WriteFade();
        co_yield nullptr;
    }
}

void RendererFadeToggle::WriteFade()
{
    if (!renderers)
        return;
    Ref<System::String> property = System::String::FromUtf8(SceneStateNames::kFadeProperty);
    for (int32_t i = 0; i < renderers->Length(); ++i)
        if (Ref<QuarnEngine::Renderer> renderer = (*renderers)[i])
            renderer->get_material()->SetFloat(property, fadeValue);
}
} // namespace Brenvik
