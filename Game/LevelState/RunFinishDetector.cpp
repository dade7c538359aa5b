/*
 * Turns a finished result into one RunFinished call.
 */
#include "Game/LevelState/RunFinishDetector.h"

namespace Brenvik
{
void RunFinishDetector::set_result(int32_t value)
{
    result = value;
    if (value != RunResults::kFinished)
        return;
    Ref<System::Action<>> finished = RunFinished;
    // Cleared before the call, so handlers subscribing during it are kept.
    RunFinished = nullptr;
    if (finished)
        finished->Invoke();
}

} // namespace Brenvik
