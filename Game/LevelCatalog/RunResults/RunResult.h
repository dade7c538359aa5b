#pragma once
// RunResult: the finished run's result, the achieved score, waiting in the RunResultService for the level entry
// that applies it. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
class RunResult final : public System::Object
{
    SCRIPT_CLASS(RunResult, System::Object)

public:
    void Ctor(int32_t score_);

    int32_t get_Score() { return score; }

    int32_t score = 0;
};
} // namespace Brenvik
