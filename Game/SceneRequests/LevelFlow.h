#pragma once
// LevelFlow: ends the current run of a level, with a reason code. Until the level session's run handling
// exists, ending a run calls the closing callback (when set) and records how and why the run was closed.
// Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LevelFlow final : public System::Object
{
    SCRIPT_CLASS(LevelFlow, System::Object)

public:
    // Ends the run in its timed way.
    static void CloseRun(int32_t reason);
    // Ends the run at once.
    static void CloseRunQuickly(int32_t reason);
    // Forgets the recorded closings.
    static void Clear();

    static inline Ref<System::Action<>> closing;
    static inline int32_t closeCount = 0;
    static inline int32_t lastReason = -1;
    static inline bool lastQuick = false;
};
} // namespace Brenvik
