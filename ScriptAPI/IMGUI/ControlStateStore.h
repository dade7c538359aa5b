#pragma once
// QuarnEngine.ControlStateStore: the one state object per control id that controls needing memory
// between events (text inputs, scroll areas, sliders) keep across passes and frames. Keyed by the id
// only: a control asking under an id for another type than the one stored there replaces it, and the
// earlier state is lost. Entries are never removed. Main thread.
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/SystemType.h"

#include <cstdint>

namespace QuarnEngine
{
class ControlStateStore final : public System::Object
{
    SCRIPT_CLASS(ControlStateStore, System::Object)

public:
    // The object of exactly that type stored under the id, else a new one made with the type's
    // parameterless constructor and stored there. A null type raises ArgumentNullException, a type
    // that cannot be instantiated ArgumentException.
    static ScriptRuntime::Ref<System::Object> GetOrCreate(ScriptRuntime::Ref<System::Type> type, int32_t controlID);

private:
    static inline ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, System::Object>> s_States;
};
} // namespace QuarnEngine
