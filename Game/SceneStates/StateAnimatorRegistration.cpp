/*
 * Resolves the object's animator, waits for the director and then hands the animator over, first
 * for flags and then by state name.
 */
#include "Game/SceneStates/StateAnimatorRegistration.h"

#include "Game/SceneStates/SceneStateDirector.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> StateAnimatorRegistration::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StateAnimatorRegistration::InitializeSteps()
{
    // The animator lookup runs alongside the base initialization and has to be done before the
    // registrations below use its result.
    co_yield Ostrevan::RoutineSet::Of(ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<QuarnEngine::Animator>(this, animator));
    while (!Ostrevan::Singleton<SceneStateDirector>::DoesInstanceExist())
        co_yield nullptr;
    Ref<SceneStateDirector> director = Ostrevan::Singleton<SceneStateDirector>::get_Instance();
    director->RegisterFlagAnimator(animator);
    // Without a list the animator is registered for flags only; a name listed twice is registered
    // twice.
    if (stateNames)
        for (const Ref<System::String>& name : *stateNames)
            director->RegisterStateAnimator(animator, name);
}
} // namespace Brenvik
