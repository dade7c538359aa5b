#include "Runtime/Misc/QualitySettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

QUARN_IMPLEMENT_OBJECT(QualitySettings, 47, "", TypeFlags::None)

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(kQualitySettingsSlot));
}
