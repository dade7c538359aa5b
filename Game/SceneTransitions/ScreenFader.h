#pragma once
// ScreenFader: the full-screen fader (Singleton) over the canvas group on its own object. A cover fade
// raises the group's alpha to 1 over its duration, a reveal lowers it to 0 and then lets ray casts
// through; both count scaled time from the alpha the group has, end at once for a duration of 0 or less,
// and finish a fade of the other kind still running. FadeThrough covers, holds, then reveals. Each end
// of a fade, and each start by a transition, notifies the change listeners (FaderBusyUiState). Without
// a canvas group the initialisation raises NullReferenceException naming the object. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace Ostrevan
{
class RoutineHandle;
}

namespace Brenvik
{
using ScriptRuntime::Ref;

class ScreenFader final : public Ostrevan::Singleton<ScreenFader>
{
    SCRIPT_CLASS(ScreenFader, Ostrevan::Singleton<ScreenFader>)

public:
    SCRIPT_HIDDEN static constexpr float kDefaultFade = 0.2f;

    Ref<System::Object> OnInitialize() override;

    bool get_IsBusy() { return revealing || covering || transitioning; }
    void CoverNow();
    // The fade routines (started by the transitions).
    Ref<System::Collections::IEnumerable> Reveal(float duration);
    Ref<System::Collections::IEnumerable> Cover(float duration);
    Ref<Ostrevan::RoutineHandle> FadeThrough(float hold);
    Ref<Ostrevan::RoutineHandle> FadeThrough(float hold, float reveal);
    Ref<Ostrevan::RoutineHandle> FadeThrough(float hold, float reveal, float cover);

    Ref<QuarnEngine::CanvasGroup> canvasGroup;
    Ref<Ostrevan::RoutineHandle> revealRoutine;
    Ref<Ostrevan::RoutineHandle> coverRoutine;
    bool revealing = false;
    bool covering = false;
    bool transitioning = false;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
    Ref<System::Collections::IEnumerable> Transition(float hold, float reveal, float cover);
};
} // namespace Brenvik
