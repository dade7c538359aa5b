#include "Game/LevelState/RunFinishDetector.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
void RunFinishDetector::set_result(int32_t value)
{
    result = value;
    if (value != 2)
        return;
    Ref<System::Action<>> finished = RunFinished;
    RunFinished = nullptr;
    if (finished)
        finished->Invoke();
}

void RunFinishDetector::add_RunFinished(Ref<System::Action<>> callback)
{
    Ostrevan::AtomicCallbackList::Subscribe(RunFinished, callback);
}

void RunFinishDetector::remove_RunFinished(Ref<System::Action<>> callback)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(RunFinished, callback);
}
} // namespace Brenvik
