#pragma once
// RunFinishDetector: the level's finish detector. Its result reaching 2 reports the end of a run: the
// parameterless RunFinished event is raised, then cleared (each subscription hears one end). Main thread
// only.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

namespace RunResults
{
constexpr int32_t kNone = 0;
constexpr int32_t kFinished = 2; // the result that ends a run
} // namespace RunResults

class RunFinishDetector final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(RunFinishDetector, Ostrevan::ExtendedBehaviour)

public:
    // One a scene: the level state finds it by its type.
    bool IsSingletonObject() override { return true; }
    int32_t get_result() { return result; }
    // RunResults::kFinished raises RunFinished and clears it.
    void set_result(int32_t value);

    int32_t result = RunResults::kNone;
    SCRIPT_EVENT(RunFinished, System::Action<>)
};
} // namespace Brenvik
