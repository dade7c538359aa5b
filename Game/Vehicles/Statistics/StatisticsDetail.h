#pragma once
// The statistics' shared step: a value stored only where it differs, its listeners told then. Main thread only.
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik::StatisticsDetail
{
// Stores value in field and tells the listeners when it differs.
template <class Statistic, class Value> void Change(Statistic& statistic, Value& field, Value value)
{
    if (field == value)
        return;
    field = value;
    statistic.NotifyChanged();
}
} // namespace Brenvik::StatisticsDetail
