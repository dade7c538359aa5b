/*
 * Keeps one run record per object number, found by a linear search and added on the object's first
 * passage. A new passage is compared only with the one just before it, so a different portal pair
 * restarts both lengths at 1. Change listeners hear of every passage, the static event only of a
 * new maximum.
 */
#include "Game/LevelPresentation/PortalPassageStatistics.h"


#include <algorithm>

namespace Brenvik
{
using Runs = System::Collections::Generic::List<PortalPassageRun>;

void PortalPassageStatistics::Ctor()
{
    runs = ScriptRuntime::New<Runs>();
    Ostrevan::Singleton<PortalPassageStatistics>::Ctor();
}

void PortalPassageStatistics::RecordPassage(int32_t objectNumber, Ref<QuarnEngine::Component> exit,
                                            Ref<QuarnEngine::Component> entry)
{
    Ref<PortalPassageRun> run;
    for (int32_t i = 0; i < runs->Count() && !run; ++i)
        if ((*runs)[i]->number == objectNumber)
            run = (*runs)[i];
    if (!run)
    {
        run = ScriptRuntime::New<PortalPassageRun>();
        run->number = objectNumber;
        runs->Add(run);
    }
    // Entry A, exit B twice gives same 2, opposite 1; entry B, exit A next gives same 1, opposite
    // 2.
    const bool same = run->lastEntry.Get() == entry.Get() && run->lastExit.Get() == exit.Get();
    const bool opposite = run->lastEntry.Get() == exit.Get() && run->lastExit.Get() == entry.Get();
    run->sameDirection = same ? run->sameDirection + 1 : 1;
    run->oppositeDirection = opposite ? run->oppositeDirection + 1 : 1;
    run->lastEntry = entry;
    run->lastExit = exit;

    // Compared before the maxima are raised; afterwards it could never be true.
    const bool grown = run->sameDirection > maxSameDirection || run->oppositeDirection > maxOppositeDirection;
    maxSameDirection = std::max(maxSameDirection, run->sameDirection);
    maxOppositeDirection = std::max(maxOppositeDirection, run->oppositeDirection);
    NotifyChanged();
    if (grown && MaximumGrown)
        MaximumGrown->Invoke(maxSameDirection, maxOppositeDirection);
}
} // namespace Brenvik
