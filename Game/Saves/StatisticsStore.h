#pragma once
// StatisticsStore: the player's counters, those of the save data's statistics record (the save store's
// when it has loaded one, else a record of its own) and one counter kept only for the session. A setter
// that changes a counter raises the class-wide event of the counter's group (twelve groups; the best
// value setter stores only a higher value). Main thread.
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The integer counters; kSession is the one the save data does not store.
enum class StatisticId : int32_t
{
    kSession = 0,
    kCount1 = 1,
    kCount2 = 2,
    kCount3 = 3,
    kCount4 = 4,
    kCount5 = 5,
    kCount6 = 6,
    kCount7 = 7,
    kCount8 = 8,
    kCount10 = 10,
    kCount11 = 11,
    kCount12 = 12,
    kCount13 = 13,
    kCount14 = 14,
};

class StatisticsStore final : public Ostrevan::Singleton<StatisticsStore>
{
    SCRIPT_CLASS(StatisticsStore, Ostrevan::Singleton<StatisticsStore>)

public:
    // The save store's record (made when its data has none), else this store's own.
    Ref<KolvaneProtocolBuffersModel::StatisticsMessage> get_Statistics();

    int32_t Get(StatisticId id);
    void Set(StatisticId id, int32_t value);
    // Stores the value only when it is above the counter.
    void SetIfHigher(StatisticId id, int32_t value);
    void Add(StatisticId id, int32_t amount) { Set(id, Get(id) + amount); }
    float get_Amount();
    void set_Amount(float value);

    SCRIPT_STATIC_EVENT_ON(SessionChanged, sessionChanged, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count1Changed, count1Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count2Or10Changed, count2Or10Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count3Or11Changed, count3Or11Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count4Changed, count4Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count5Changed, count5Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count6Changed, count6Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count7Or12Changed, count7Or12Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count8Changed, count8Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(AmountChanged, amountChanged, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count13Changed, count13Changed, System::Action<>)
    SCRIPT_STATIC_EVENT_ON(Count14Changed, count14Changed, System::Action<>)

    int32_t sessionCount = 0;
    Ref<KolvaneProtocolBuffersModel::StatisticsMessage> ownStatistics;

    static inline Ref<System::Action<>> sessionChanged;
    static inline Ref<System::Action<>> count1Changed;
    static inline Ref<System::Action<>> count2Or10Changed;
    static inline Ref<System::Action<>> count3Or11Changed;
    static inline Ref<System::Action<>> count4Changed;
    static inline Ref<System::Action<>> count5Changed;
    static inline Ref<System::Action<>> count6Changed;
    static inline Ref<System::Action<>> count7Or12Changed;
    static inline Ref<System::Action<>> count8Changed;
    static inline Ref<System::Action<>> amountChanged;
    static inline Ref<System::Action<>> count13Changed;
    static inline Ref<System::Action<>> count14Changed;

private:
    SCRIPT_HIDDEN int32_t* Field(StatisticId id);
    SCRIPT_HIDDEN static void Raise(StatisticId id);
};
} // namespace Brenvik

SCRIPT_ENUM(Brenvik::StatisticId)
