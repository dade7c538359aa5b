#pragma once
// Per key, how often in a row the same first object came again (repeat) and how often the first object
// was the previous second one (alternate: a back-and-forth).
#include "Game/Vehicles/Statistics/PairStreakEntry.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

using StreakMaxima = System::Action<int32_t, int32_t>; // (maxRepeat, maxAlternate)

class PairStreakStatistic final : public Ostrevan::Singleton<PairStreakStatistic>
{
    SCRIPT_CLASS(PairStreakStatistic, Ostrevan::Singleton<PairStreakStatistic>)

public:
    void Ctor();

    int32_t get_MaxRepeat() const { return maxRepeat; }
    void RaiseMaxRepeat(int32_t value);
    int32_t get_MaxAlternate() const { return maxAlternate; }
    void RaiseMaxAlternate(int32_t value);
    void Record(Ref<System::Object> key, Ref<System::Object> first, Ref<System::Object> second);
    Ref<PairStreakEntry> EntryOf(Ref<System::Object> key);
    void Clear();

    SCRIPT_STATIC_EVENT_ON(StreaksChanged, StreaksChanged, StreakMaxima)

    int32_t maxRepeat = 0;
    int32_t maxAlternate = 0;
    Ref<System::Collections::Generic::List<PairStreakEntry>> entries;
    static inline Ref<StreakMaxima> StreaksChanged;
};
} // namespace Brenvik
