#pragma once
// StatusTaskLabel: shows the message of the StatusTask it resolves, once the task is ready and has one,
// following it through its change notifications. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/Text.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class StatusTask;

class StatusTaskLabel final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StatusTaskLabel, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // The source's message, once the source is ready and has one.
    void OnRefresh() override;

    Ref<QuarnEngine::UI::Text> text;
    Ref<StatusTask> source;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
