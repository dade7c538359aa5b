#pragma once
// ResetTriggerAlt: a ResetTrigger that logs its own message when it starts a restart. Main thread.
#include "Game/SceneRequests/ResetTrigger.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
class ResetTriggerAlt final : public ResetTrigger
{
    SCRIPT_CLASS(ResetTriggerAlt, ResetTrigger)

protected:
    SCRIPT_HIDDEN const char* StartText() override { return "Reset requested: restarting"; }
};
} // namespace Brenvik
