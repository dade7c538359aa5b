/*
 * Copies the loader's message into the Text on its own object at each refresh. Initialisation
 * fetches the text first, then waits for the base initialisation and the loader lookup together.
 */
#include "Game/SceneTransitions/StartupLoading/LoaderMessageLabel.h"

#include "Game/SceneTransitions/StartupLoading/BundleSceneLoader.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> LoaderMessageLabel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> LoaderMessageLabel::InitializeSteps()
{
    text = GetComponent<QuarnEngine::UI::Text>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<BundleSceneLoader>(this, loader));
}

void LoaderMessageLabel::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // The order matters: the loader is dereferenced only after the readiness check has passed. A
    // null message leaves the old text standing, while an empty one clears it.
    if (text && Ostrevan::DependencyReadiness::IsDependencyReady(this, loader.GetObject()) && loader->message)
        text->set_text(loader->message);
}
} // namespace Brenvik
