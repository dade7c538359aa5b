#include "Game/LevelLoading/SequencedBehaviour.h"

#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/ReadinessStep.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void SequencedBehaviour::Ctor()
{
    Ostrevan::TaskBehaviour::Ctor();
}

Ref<System::Object> SequencedBehaviour::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> SequencedBehaviour::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::TaskBehaviour::OnInitialize(),
                                      Ostrevan::ReadinessStep<SequencedBehaviour>::Wait(false));
    // Not recorded as a dependency: every state change of the sequencer would refresh each of its
    // behaviours, which follow nothing of it.
    co_yield Ref<System::Object>(ResolveComponent<SceneStartSequencer>(this, sequencer, {}, {.record = false}));
    sequencer->Register(Ref<Ostrevan::TaskBehaviour>(this));
}
} // namespace Brenvik
