#pragma once
// SequencedBehaviour: the base of the components a scene's start sequence activates (the level's
// building components). Its initialisation runs the base routine with the library's readiness step,
// resolves the scene's SceneStartSequencer (an error when there is none, and then a
// NullReferenceException; not recorded as a dependency, so the sequencer's state changes refresh
// nobody) and registers itself there; the work is the subclass's activation routine (RunRoutine), run
// when the sequencer activates it. The sequencer must wake first in a loaded scene, or the lookup finds
// none. Main thread.
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneStartSequencer;

class SequencedBehaviour : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(SequencedBehaviour, Ostrevan::TaskBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;

    Ref<SceneStartSequencer> sequencer;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
