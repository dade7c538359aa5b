#pragma once
// StatusTask: a task of the start-up screen that completes at once, carrying a message (empty until set)
// for StatusTaskLabel. Main thread.
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class StatusTask final : public Ostrevan::TaskBehaviour
{
    SCRIPT_CLASS(StatusTask, Ostrevan::TaskBehaviour)

public:
    // The message becomes empty and the task runs (and completes).
    Ref<System::Object> OnInitialize() override;
    Ref<System::String> get_message() { return message; }
    void set_message(Ref<System::String> value) { message = value; }
    bool get_flag() { return flag; }
    void set_flag(bool value) { flag = value; }

    Ref<System::String> message;
    bool flag = false;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
