/*
 * Defines the class data of the abstract manager bases and takes a dying manager out of the
 * manager table.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(GameManager, 9, "", TypeFlags::Abstract)
QUARN_IMPLEMENT_OBJECT(GlobalGameManager, 6, "", TypeFlags::Abstract)
QUARN_IMPLEMENT_OBJECT(LevelGameManager, 3, "", TypeFlags::Abstract)

void GameManager::PreDestroyCleanup()
{
    // Slots are compared by pointer, so one that already holds a replacement manager is left
    // alone.
    for (int32_t slot = 0; slot < kManagerCount; ++slot)
    {
        if (GetManagerPtrFromContext(slot) == this)
            SetManagerInContext(slot, nullptr);
    }
    Super::PreDestroyCleanup();
}
