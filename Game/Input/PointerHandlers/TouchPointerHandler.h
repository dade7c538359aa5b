#pragma once
// The pointer handler object for touch. Main thread.
#include "Game/Input/PointerHandlers/PointerHandlerBase.h"
#include "Game/Input/PointerTypes.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class TouchPointerHandler final : public PointerHandlerBase
{
    SCRIPT_CLASS(TouchPointerHandler, PointerHandlerBase)

public:
    Ref<System::Object> GetDescription() override;
};
} // namespace Brenvik
