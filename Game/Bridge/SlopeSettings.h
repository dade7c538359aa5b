#pragma once
// SlopeSettings: the slope and bend limits of drivable links (degrees), handed by the link builder to the
// bridge controller, which decides from them whether a link without a stored mode is drivable. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class SlopeSettings final : public System::Object
{
    SCRIPT_CLASS(SlopeSettings, System::Object)

public:
    float slopeLimit = 45.0f;
    float bendLimit = 20.0f;
};
} // namespace Brenvik
