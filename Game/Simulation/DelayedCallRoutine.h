#pragma once
// DelayedCallRoutine: the body of a delayed call: it yields one WaitForSimulationTime of the delay, then
// runs the action and ends. Reset is not supported. Main thread only.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class DelayedCallRoutine final : public System::Object, public System::Collections::IEnumerator
{
    SCRIPT_CLASS(DelayedCallRoutine, System::Object)

public:
    void Ctor(Ref<System::Action<>> action_, float delay_);
    bool MoveNext() override;
    Ref<System::Object> GetCurrent() override { return current; }
    // Raises NotSupportedException.
    void Reset() override;

    int32_t state = 0; // 0 before the first advance, 1 after the wait, -1 finished
    Ref<System::Object> current;
    float delay = 0.0f;
    Ref<System::Action<>> action;
};
} // namespace Brenvik
