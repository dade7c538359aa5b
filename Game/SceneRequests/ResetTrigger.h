#pragma once
// ResetTrigger: starts one LevelRestarter restart (0.5 s) when triggered; a second call only logs. Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The two differ only in the message they log when they start a restart.
class ResetTrigger : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ResetTrigger, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr float kRestartDelay = 0.5f;
    SCRIPT_HIDDEN static constexpr const char* kAlreadyText = "Reset already triggered";

    Ref<Ostrevan::RoutineHandle> Trigger();

    bool triggered = false;

protected:
    SCRIPT_HIDDEN virtual const char* StartText() { return "Reset triggered: restarting"; }

private:
    Ref<System::Collections::IEnumerator> Run();
};
} // namespace Brenvik
