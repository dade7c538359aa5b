/*
 * Fades the canvas group on its own object with coroutines: Cover raises the alpha to 1, Reveal
 * lowers it to 0, and Transition starts one, holds, then starts the other. Only one fade drives
 * the alpha at a time, since each begins by finishing the other's routine and clearing its handle
 * and flag. Initialisation must have found the canvas group before any of them runs.
 */
#include "Game/SceneTransitions/ScreenFader.h"

#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

#include <string>

namespace Brenvik
{
using System::Collections::IEnumerable;

Ref<System::Object> ScreenFader::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ScreenFader::InitializeSteps()
{
    co_yield Ostrevan::Singleton<ScreenFader>::OnInitialize();
    canvasGroup = GetComponent<QuarnEngine::CanvasGroup>();
    if (!canvasGroup)
        ScriptRuntime::ThrowNullReference("Screen fader \"" + get_gameObject()->get_name()->ToUtf8() +
                                          "\": its object has no CanvasGroup to fade");
    canvasGroup->set_blocksRaycasts(true);
}

void ScreenFader::CoverNow()
{
    canvasGroup->set_alpha(1.0f);
}

// A duration of 0 or less skips the loop, so nothing is divided by it and the cover is complete in
// the first step.
Ref<IEnumerable> ScreenFader::Cover(float duration)
{
    covering = true;
    if (revealRoutine)
    {
        // The reveal's end never runs: its flag and handle go with it.
        revealRoutine->Finish();
        revealRoutine = Ref<Ostrevan::RoutineHandle>();
        revealing = false;
    }
    float elapsed = 0.0f;
    while (elapsed < duration)
    {
        co_yield nullptr;
        elapsed += QuarnEngine::Time::get_deltaTime();
        canvasGroup->set_alpha(elapsed / duration);
    }
    // The last frame usually overshoots the duration, so the end value is set exactly.
    canvasGroup->set_alpha(1.0f);
    // An ended fade drops its handle, so a later Reveal does not try to finish it.
    coverRoutine = Ref<Ostrevan::RoutineHandle>();
    covering = false;
    NotifyChanged();
}

Ref<IEnumerable> ScreenFader::Reveal(float duration)
{
    revealing = true;
    if (coverRoutine)
    {
        coverRoutine->Finish();
        coverRoutine = Ref<Ostrevan::RoutineHandle>();
        covering = false;
    }
    float elapsed = 0.0f;
    while (elapsed < duration)
    {
        co_yield nullptr;
        elapsed += QuarnEngine::Time::get_deltaTime();
        // Halfway through a 0.5 s reveal, at 0.25 s, the alpha is 0.5.
        canvasGroup->set_alpha(1.0f - elapsed / duration);
    }
    canvasGroup->set_alpha(0.0f);
    revealRoutine = Ref<Ostrevan::RoutineHandle>();
    canvasGroup->set_blocksRaycasts(false);
    revealing = false;
    NotifyChanged();
}

Ref<Ostrevan::RoutineHandle> ScreenFader::FadeThrough(float hold)
{
    return FadeThrough(hold, kDefaultFade, kDefaultFade);
}

// Covers at once, with a cover time of 0, unlike the overload above, which fades in.
Ref<Ostrevan::RoutineHandle> ScreenFader::FadeThrough(float hold, float reveal)
{
    return FadeThrough(hold, reveal, 0.0f);
}

Ref<Ostrevan::RoutineHandle> ScreenFader::FadeThrough(float hold, float reveal, float cover)
{
    return StartRoutine(Transition(hold, reveal, cover));
}

Ref<IEnumerable> ScreenFader::Transition(float hold, float reveal, float cover)
{
    transitioning = true;
    // The handles are stored before the fades' first steps run, so a fade that ends there clears its own.
    StartRoutine(Cover(cover), ScriptRuntime::Out(coverRoutine));
    NotifyChanged();
    // The cover is started, not waited for, so the hold includes it: a cover of 0.5 s and a hold
    // of 2 s leave about 1.5 s fully covered.
    co_yield Ref<System::Object>(ScriptRuntime::New<QuarnEngine::WaitForSeconds>(hold));
    StartRoutine(Reveal(reveal), ScriptRuntime::Out(revealRoutine));
    NotifyChanged();
    transitioning = false;
}
} // namespace Brenvik
