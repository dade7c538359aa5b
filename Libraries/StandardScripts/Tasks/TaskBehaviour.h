#pragma once
// A behaviour that runs one overridable routine (RunRoutine) as a task with a status other code watches:
// 0 idle, 1 running, 2 completed, 3 failed or aborted, announced through StatusChanged after every change
// (and as a change notification of the behaviour). Run starts it (hosted by the given behaviour, else by
// this one); a run asked for before this behaviour's initialisation completed waits and starts then, with
// the last request; one asked for after the initialisation failed is dropped (the task stays idle). Stop
// returns to 0, Abort to 3. The task's status is the field Status: the IAwaitable status of the behaviour
// stays its initialisation status (both StatusChanged subscriptions stand side by side in C++: the
// callback's type picks the task's or the awaitable's). Main thread, except subscribing to StatusChanged.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Ostrevan
{
using TaskStatusCallback = System::Action<int32_t>;

class TaskBehaviour : public ExtendedBehaviour
{
    SCRIPT_CLASS(TaskBehaviour, ExtendedBehaviour)

public:
    void Ctor();

    // The task's body; the base has nothing to do.
    virtual Ref<System::Collections::IEnumerator> RunRoutine(int32_t argument);

    void Run(int32_t argument, Ref<ExtendedBehaviour> host);
    void StartTask(int32_t argument, Ref<ExtendedBehaviour> host) { Run(argument, host); }
    void Stop() { End(kTaskIdle); }
    void Abort() { End(kTaskFailed); }

    static constexpr int32_t kTaskIdle = 0;
    static constexpr int32_t kTaskRunning = 1;
    static constexpr int32_t kTaskCompleted = 2;
    static constexpr int32_t kTaskFailed = 3;

    Ref<RoutineHandle> m_Driver;
    Ref<RoutineHandle> m_Body;
    int32_t Status = kTaskIdle;
    bool m_HasPendingStart = false;
    int32_t m_PendingArgument = 0;
    Ref<ExtendedBehaviour> m_PendingHost;
    SCRIPT_EVENT(StatusChanged, TaskStatusCallback)
    using ExtendedBehaviour::add_StatusChanged;
    using ExtendedBehaviour::remove_StatusChanged;

private:
    void SetStatus(int32_t value);
    void End(int32_t status);
    void RunPendingStart(IAwaitable* self);
    Ref<System::Collections::IEnumerable> Drive(int32_t argument);
};
} // namespace Ostrevan
