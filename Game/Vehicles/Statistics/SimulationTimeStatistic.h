#pragma once
// SimulationTimeStatistic: the run's simulated milliseconds; it tells its change listeners when the value
// changes. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
class SimulationTimeStatistic final : public Ostrevan::Singleton<SimulationTimeStatistic>
{
    SCRIPT_CLASS(SimulationTimeStatistic, Ostrevan::Singleton<SimulationTimeStatistic>)

public:
    int32_t get_Value() const { return milliseconds; }
    void SetValue(int32_t v);
    void Reset() { SetValue(0); }
    void Add(int32_t d) { SetValue(milliseconds + d); }

    int32_t milliseconds = 0;
};
} // namespace Brenvik
