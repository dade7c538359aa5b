/*
 * Runs the base initialisation and the finish detector's lookup together, then holds the task open
 * with a per-frame wait on that detector.
 */
#include "Game/SceneStates/RunFinishedTask.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> RunFinishedTask::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> RunFinishedTask::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(TaskBehaviour::OnInitialize(),
                                      ResolveComponent<RunFinishDetector>(this, finishDetector));
}

Ref<System::Collections::IEnumerator> RunFinishedTask::RunRoutine(int32_t)
{
    // A detector that was not found counts as not finished, so the task keeps waiting.
    while (!finishDetector || finishDetector->get_result() != RunResults::kFinished)
        co_yield nullptr;
}
} // namespace Brenvik
