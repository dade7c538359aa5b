#pragma once
// One piece of queued refresh work: its phase, two order values and the callback. Entries order by
// (phase, first order value) as an OrderKey; the second order value and the reserved integer take no
// part. The queue's node of an entry is the handle that cancels it. Main thread.
#include "Libraries/StandardScripts/Collections/OrderKey.h"
#include "Libraries/StandardScripts/Collections/MergeQueueNode.h"
#include "Libraries/StandardScripts/Utilities/Callbacks.h"

#include <cstdint>

namespace Ostrevan
{
struct RefreshEntry
{
    SCRIPT_STRUCT(RefreshEntry)
    int32_t Phase = 0;
    int32_t Order = 0;
    int32_t SecondOrder = 0;
    int32_t Reserved = 0;
    ScriptRuntime::Ref<SimpleCallback> Callback;

    int32_t CompareTo(RefreshEntry other) const
    {
        return OrderKey{Phase, Order}.CompareTo(OrderKey{other.Phase, other.Order});
    }
};

using RefreshHandle = MergeQueueNode;
} // namespace Ostrevan
