// ExtendedBehaviour's routines: the ones it starts and owns, its timed notification and its waits.
#include "Libraries/StandardScripts/Behaviours/BehaviourWaits.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

namespace Ostrevan
{
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;

namespace
{
// While initialising (its object may still wait inactive for a batch's activation) the global runner
// hosts its routines, which so outlive the behaviour's disabling; otherwise (null) the behaviour itself
// does.
Ref<QuarnEngine::MonoBehaviour> HostFor(const ExtendedBehaviour& behaviour)
{
    if (behaviour.status == kStatusRunning)
        return Ref<QuarnEngine::MonoBehaviour>(InitializationBatch::get_Runner());
    return Ref<QuarnEngine::MonoBehaviour>();
}
} // namespace

Ref<RoutineHandle> ExtendedBehaviour::StartRoutine(Ref<IEnumerable> routine)
{
    return RoutineHandle::Start(Ref<QuarnEngine::Object>(this), Ref<System::Object>(routine), HostFor(*this));
}

void ExtendedBehaviour::StartRoutine(Ref<IEnumerable> routine, ScriptRuntime::Out<Ref<RoutineHandle>> handle)
{
    RoutineHandle::Start(Ref<QuarnEngine::Object>(this), Ref<System::Object>(routine), handle, HostFor(*this));
}

Ref<RoutineHandle> ExtendedBehaviour::StartRoutine(Ref<IEnumerator> routine)
{
    return RoutineHandle::Start(Ref<QuarnEngine::Object>(this), Ref<System::Object>(routine), HostFor(*this));
}

Ref<RoutineHandle> ExtendedBehaviour::NotifyChangedAt(float time)
{
    return StartRoutine(Ref<IEnumerable>(ScriptRuntime::New<NotifyChangedAtRoutine>(Ref<ExtendedBehaviour>(this), time)));
}

Ref<IEnumerable> ExtendedBehaviour::WaitUntilCompleted(Ref<IAwaitable> target)
{
    return Ref<IEnumerable>(ScriptRuntime::New<WaitUntilCompletedRoutine>(target));
}

Ref<IEnumerable> ExtendedBehaviour::WaitUntilTaskEnded(Ref<TaskBehaviour> task)
{
    return Ref<IEnumerable>(ScriptRuntime::New<WaitUntilTaskEndedRoutine>(task));
}
} // namespace Ostrevan
