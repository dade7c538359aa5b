#pragma once
// PortalSettings: the level's portal settings: the least speed of a vehicle leaving a portal upwards.
// Without one in the scene the default holds. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

namespace Brenvik
{
class PortalSettings final : public Ostrevan::Singleton<PortalSettings>
{
    SCRIPT_CLASS(PortalSettings, Ostrevan::Singleton<PortalSettings>)

public:
    static constexpr float kDefaultMinExitSpeed = 2.0f;

    // The scene's setting, or the default without settings.
    static float MinExitSpeed()
    {
        return DoesInstanceExist() ? get_Instance()->minExitSpeed : kDefaultMinExitSpeed;
    }

    float minExitSpeed = kDefaultMinExitSpeed;
};
} // namespace Brenvik
