/*
 * Compares the clock each frame with the time of enabling, and lets done block repeated removal.
 */
#include "Libraries/StandardScripts/Pooling/TimedDestroy.h"

#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "ScriptAPI/Core/Time.h"

namespace Ostrevan
{
void TimedDestroy::OnEnable()
{
    done = false;
    startTime = QuarnEngine::Time::get_time();
}

void TimedDestroy::OnDisable()
{
    Cancel();
}

void TimedDestroy::Update()
{
    if (QuarnEngine::Time::get_time() >= startTime + delay)
        DestroyNow();
}

void TimedDestroy::DestroyNow()
{
    if (done)
        return;
    // Set before destroying, since that may disable this component or call back here.
    done = true;
    PoolExtensions::Destroy(target ? target->get_gameObject() : get_gameObject());
}
} // namespace Ostrevan
