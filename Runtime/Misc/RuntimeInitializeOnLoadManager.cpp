/*
 * Registers the class and reads its instance from the manager table with an unchecked cast, so the
 * slot must hold this type.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(RuntimeInitializeOnLoadManager, 300, "", TypeFlags::None)

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    return static_cast<RuntimeInitializeOnLoadManager*>(GetManagerPtrFromContext(kRuntimeInitializeOnLoadManagerSlot));
}
