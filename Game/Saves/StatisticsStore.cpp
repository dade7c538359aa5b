/*
 * Gives access to integer counters by id: Field turns the id into the address of an integer, and
 * Get and Set work through that address. The record behind it is looked up again on each call, so
 * when a load or a reset puts another record into the save image, the next call uses that one. Set
 * raises an event only after a real change. The events are static and shared by the class, while
 * the counters belong to the object or the image.
 */
#include "Game/Saves/StatisticsStore.h"

#include "Game/Saves/SaveGameStore.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
using KolvaneProtocolBuffersModel::StatisticsMessage;

Ref<StatisticsMessage> StatisticsStore::get_Statistics()
{
    if (SaveGameStore::DoesInstanceExist())
    {
        if (Ref<KolvaneProtocolBuffersModel::ModelRootMessage> data = SaveGameStore::get_Instance()->get_Data())
        {
            // The new record is put into the image itself, so counters written to it are part of
            // the next save.
            if (!data->Statistics)
                data->Statistics = ScriptRuntime::New<StatisticsMessage>();
            return data->Statistics;
        }
    }
    if (!ownStatistics)
        ownStatistics = ScriptRuntime::New<StatisticsMessage>();
    return ownStatistics;
}

// The address points into the record in use now. Use it at once and do not keep it, since a load
// or a reset can replace the record.
int32_t* StatisticsStore::Field(StatisticId id)
{
    // Answered before the record is looked up, so using the session counter never creates one.
    if (id == StatisticId::kSession)
        return &sessionCount;
    StatisticsMessage& s = *get_Statistics();
    switch (id)
    {
    case StatisticId::kCount1: return &s.Count1;
    case StatisticId::kCount2: return &s.Count2;
    case StatisticId::kCount3: return &s.Count3;
    case StatisticId::kCount4: return &s.Count4;
    case StatisticId::kCount5: return &s.Count5;
    case StatisticId::kCount6: return &s.Count6;
    case StatisticId::kCount7: return &s.Count7;
    case StatisticId::kCount8: return &s.Count8;
    case StatisticId::kCount10: return &s.Count10;
    case StatisticId::kCount11: return &s.Count11;
    case StatisticId::kCount12: return &s.Count12;
    case StatisticId::kCount13: return &s.Count13;
    case StatisticId::kCount14: return &s.Count14;
    // A number without an enumerator, such as 9, ends here instead of giving an address.
    default: ScriptRuntime::ThrowArgumentOutOfRange("id");
    }
}

void StatisticsStore::Raise(StatisticId id)
{
    Ref<System::Action<>> handlers;
    // Counters 2 and 10, 3 and 11, and 7 and 12 share an event, so its listeners must read both to
    // learn which one changed.
    switch (id)
    {
    case StatisticId::kSession: handlers = sessionChanged; break;
    case StatisticId::kCount1: handlers = count1Changed; break;
    case StatisticId::kCount2:
    case StatisticId::kCount10: handlers = count2Or10Changed; break;
    case StatisticId::kCount3:
    case StatisticId::kCount11: handlers = count3Or11Changed; break;
    case StatisticId::kCount4: handlers = count4Changed; break;
    case StatisticId::kCount5: handlers = count5Changed; break;
    case StatisticId::kCount6: handlers = count6Changed; break;
    case StatisticId::kCount7:
    case StatisticId::kCount12: handlers = count7Or12Changed; break;
    case StatisticId::kCount8: handlers = count8Changed; break;
    case StatisticId::kCount13: handlers = count13Changed; break;
    case StatisticId::kCount14: handlers = count14Changed; break;
    }
    if (handlers)
        handlers->Invoke();
}

int32_t StatisticsStore::Get(StatisticId id)
{
    return *Field(id);
}

void StatisticsStore::Set(StatisticId id, int32_t value)
{
    int32_t* field = Field(id);
    if (*field == value)
        return;
    *field = value;
    // Raised after the value is stored, so a handler that calls Get sees the new one. The address
    // is not used again, so a handler may replace the record.
    Raise(id);
}

void StatisticsStore::SetIfHigher(StatisticId id, int32_t value)
{
    if (value > Get(id))
        Set(id, value);
}

float StatisticsStore::get_Amount()
{
    return get_Statistics()->Amount;
}

void StatisticsStore::set_Amount(float value)
{
    Ref<StatisticsMessage> statistics = get_Statistics();
    if (statistics->Amount == value)
        return;
    statistics->Amount = value;
    if (Ref<System::Action<>> handlers = amountChanged)
        handlers->Invoke();
}
} // namespace Brenvik
