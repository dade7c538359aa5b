#include "Game/SceneTransitions/StartupLoading/StatusTask.h"

namespace Brenvik
{
namespace
{
// The task's run: argument 1, hosted by the task itself.
constexpr int32_t kStatusRunArgument = 1;
} // namespace

Ref<System::Object> StatusTask::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> StatusTask::InitializeSteps()
{
    co_yield Ostrevan::TaskBehaviour::OnInitialize();
    message = System::String::FromUtf8("");
    Run(kStatusRunArgument, nullptr);
}
} // namespace Brenvik
