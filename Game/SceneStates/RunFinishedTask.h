#pragma once
// RunFinishedTask: a task that completes once the scene's finish detector reports result 2 (checked when
// the task starts, then once a frame). The task's argument is not used. Main thread.
#include "Game/LevelState/RunFinishDetector.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

namespace Brenvik
{
class RunFinishedTask final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(RunFinishedTask, Ostrevan::TaskBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument) override;

    Ref<RunFinishDetector> finishDetector;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
