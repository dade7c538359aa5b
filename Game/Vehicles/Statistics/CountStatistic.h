#pragma once
// CountStatistic: a count of the run reported by game code; it tells its change listeners when the value
// changes. Main thread only.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
class CountStatistic final : public Ostrevan::Singleton<CountStatistic>
{
    SCRIPT_CLASS(CountStatistic, Ostrevan::Singleton<CountStatistic>)

public:
    int32_t get_Value() const { return value; }
    void SetValue(int32_t v);
    void Reset() { SetValue(0); }
    void Add(int32_t d) { SetValue(value + d); }

    int32_t value = 0;
};
} // namespace Brenvik
