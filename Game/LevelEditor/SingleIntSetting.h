#pragma once
// SingleIntSetting: one whole-number setting of the level scene; the editor object registry takes the
// portal limit of levels that ask for the scene's limit from it. Scene data; main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"

#include <cstdint>

namespace Brenvik
{
class SingleIntSetting final : public Ostrevan::Singleton<SingleIntSetting>
{
    SCRIPT_CLASS(SingleIntSetting, Ostrevan::Singleton<SingleIntSetting>)

public:
    int32_t value = 10;
};
} // namespace Brenvik
