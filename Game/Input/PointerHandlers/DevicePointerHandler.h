#pragma once
// The pointer handler object for the mouse and the pad. Main thread.
#include "Game/Input/PointerHandlers/PointerHandlerBase.h"
#include "Game/Input/PointerTypes.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class DevicePointerHandler final : public PointerHandlerBase
{
    SCRIPT_CLASS(DevicePointerHandler, PointerHandlerBase)

public:
    Ref<System::Object> GetDescription() override;
};
} // namespace Brenvik
