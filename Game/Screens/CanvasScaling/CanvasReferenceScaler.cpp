/*
 * Initialisation waits for the settings and records the scaler's starting values; after that, each
 * refresh, and each frame if asked, recomputes the scaled values from that record.
 */
#include "Game/Screens/CanvasScaling/CanvasReferenceScaler.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

#include <algorithm>

namespace Brenvik
{
void CanvasReferenceScaler::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> CanvasReferenceScaler::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> CanvasReferenceScaler::InitializeSteps()
{
    // scaleSettings is filled during this wait, and get_EffectiveScale dereferences it.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<DisplayScaleSettings>(this, scaleSettings)));
    // Set only after the wait, so a non-null canvasScaler tells Update that the settings lookup
    // has ended.
    canvasScaler = GetComponent<QuarnEngine::UI::CanvasScaler>();
    baseReferenceResolution = canvasScaler->get_referenceResolution();
    baseReferencePixelsPerUnit = canvasScaler->get_referencePixelsPerUnit();
}

void CanvasReferenceScaler::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    ApplyScale();
}

void CanvasReferenceScaler::Update()
{
    // Before the initialisation there is nothing to scale from.
    if (applyEveryFrame && canvasScaler)
        ApplyScale();
}

float CanvasReferenceScaler::get_EffectiveScale()
{
    return std::min(scaleSettings->GetScale(scaleChoice != 0), maxScale);
}

void CanvasReferenceScaler::ApplyScale()
{
    const float scale = get_EffectiveScale();
    // Dividing the recorded value keeps repeated calls stable: 1920x1080 at scale 1.5 gives
    // 1280x720 every time.
    canvasScaler->set_referenceResolution(baseReferenceResolution / scale);
    // When the effective scale equals uiScaleAlternate, the recorded pixels per unit come out
    // unchanged.
    if (get_EffectiveScale() > 1.0f)
        canvasScaler->set_referencePixelsPerUnit(baseReferencePixelsPerUnit * scaleSettings->uiScaleAlternate /
                                                 get_EffectiveScale());
}
} // namespace Brenvik
