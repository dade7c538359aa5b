#include "Runtime/Camera/GraphicsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(GraphicsSettings, 30, "", TypeFlags::None)

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(kGraphicsSettingsSlot));
}
