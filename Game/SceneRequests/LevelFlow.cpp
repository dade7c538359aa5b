/*
 * Both ways of closing a run share Close and differ only in the quick flag it records.
 */
#include "Game/SceneRequests/LevelFlow.h"

namespace Brenvik
{
namespace
{
void Close(int32_t reason, bool quick)
{
    // The callback runs before the record is updated, so inside it the count and reason still
    // describe the previous closing.
    if (Ref<System::Action<>> callback = LevelFlow::closing)
        callback->Invoke();
    ++LevelFlow::closeCount;
    LevelFlow::lastReason = reason;
    LevelFlow::lastQuick = quick;
}
} // namespace

void LevelFlow::CloseRun(int32_t reason)
{
    Close(reason, false);
}

void LevelFlow::CloseRunQuickly(int32_t reason)
{
    Close(reason, true);
}

void LevelFlow::Clear()
{
    // The callback is dropped too and must be set again.
    closing = nullptr;
    closeCount = 0;
    lastReason = -1;
    lastQuick = false;
}
} // namespace Brenvik
