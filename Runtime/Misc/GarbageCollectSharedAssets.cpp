#include "Runtime/Misc/GarbageCollectSharedAssets.h"

void GarbageCollectSharedAssets(bool firstFlag, bool nonPersistentObjectsAreRoots)
{
    // Nothing is collected yet; keeping every asset alive is the safe answer.
    static_cast<void>(firstFlag);
    static_cast<void>(nonPersistentObjectsAreRoots);
}
