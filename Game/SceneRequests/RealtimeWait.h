#pragma once
// RealtimeWait: a routine step that goes on while the real time since start-up is below its start, taken at the
// first advance, plus the duration; a restart waits its delay with it. Main thread.
#include "Libraries/Diagnostics/DebugGui/DebugGuiLayout.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// Goes on while the real time since start-up is below its start, taken at the first advance, plus the
// duration.
class RealtimeWait final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(RealtimeWait, System::Object)

public:
    Ref<System::Object> GetCurrent() override { return {}; }
    bool MoveNext() override;
    void Reset() override { state = kNotStarted; }

    SCRIPT_HIDDEN static constexpr int32_t kNotStarted = 0;
    SCRIPT_HIDDEN static constexpr int32_t kWaiting = 1;

    int32_t state = kNotStarted;
    float duration = 0.0f;
    float startTime = 0.0f;
};
} // namespace Brenvik
