#pragma once
// RunResultService: where the finished run's result waits for the level entry that applies it: one registered
// service (or none), whose CurrentResult carries the achieved score and is null while no run has a result. Main
// thread.
#include "Game/LevelCatalog/RunResults/RunResult.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class RunResultService final : public System::Object
{
    SCRIPT_CLASS(RunResultService, System::Object)

public:
    void Ctor();

    // The registered service, or null.
    static Ref<RunResultService> get_Instance() { return instance; }
    // Replaces the registered service (null: none).
    static void Register(Ref<RunResultService> service) { instance = service; }

    Ref<RunResult> get_CurrentResult() { return currentResult; }
    void set_CurrentResult(Ref<RunResult> value) { currentResult = value; }

    Ref<RunResult> currentResult;
    static inline Ref<RunResultService> instance;
};
} // namespace Brenvik
