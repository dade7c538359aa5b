/*
 * Writes the loader's progress into the Slider on its own object at each refresh. Initialisation
 * fetches the slider first, then waits for the base initialisation and the loader lookup together.
 */
#include "Game/SceneTransitions/StartupLoading/LoaderProgressSlider.h"

#include "Game/SceneTransitions/StartupLoading/BundleSceneLoader.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LoaderProgressSlider::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LoaderProgressSlider::InitializeSteps()
{
    slider = GetComponent<QuarnEngine::UI::Slider>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<BundleSceneLoader>(this, loader));
}

void LoaderProgressSlider::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A refresh that comes before the slider or the loader is there changes nothing. Progress goes
    // in as a normalised value, so the loader's final 1 means a full slider whatever its range.
    if (slider && Ostrevan::DependencyReadiness::IsDependencyReady(this, loader.GetObject()))
        slider->set_normalizedValue(loader->progress);
}
} // namespace Brenvik
