/*
 * Looks up its canvas group and the scene loader, then on each refresh translates the loader's
 * state into an alpha and a ray cast setting, keeping no state of its own.
 */
#include "Game/SceneTransitions/SceneLoadOverlay.h"

#include "Game/SceneTransitions/SceneLoader.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace Brenvik
{
Ref<System::Object> SceneLoadOverlay::OnInitialize()
{
    // Fetched before the routines are returned, so the group is set before any refresh that finds
    // the loader ready.
    canvasGroup = GetComponent<QuarnEngine::CanvasGroup>();
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<SceneLoader>(this, loader));
}

void SceneLoadOverlay::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!Ostrevan::DependencyReadiness::IsDependencyReady(this, loader))
        return;
    switch (loader->get_State())
    {
    case SceneLoaderState::Loading:
        canvasGroup->set_alpha(1.0f);
        canvasGroup->set_blocksRaycasts(true);
        break;
    case SceneLoaderState::Waiting:
        // With a default delay of 0.2 s and 0.05 s elapsed, the alpha is 0.25.
        canvasGroup->set_alpha(loader->get_Elapsed() / loader->defaultDelay);
        canvasGroup->set_blocksRaycasts(true);
        break;
    case SceneLoaderState::Idle:
        canvasGroup->set_alpha(0.0f);
        canvasGroup->set_blocksRaycasts(false);
        break;
    default:
        break; // a state this overlay does not know leaves the group as it is
    }
}
} // namespace Brenvik
