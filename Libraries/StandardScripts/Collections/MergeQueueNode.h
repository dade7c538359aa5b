#pragma once
// The handle of one item queued in a SortedMergeQueue: the item's place in that queue's tables. A handle
// must not be used after its item was popped or removed, since the place may then hold another item.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
class MergeQueueNode : public System::Object
{
    SCRIPT_CLASS(MergeQueueNode, System::Object)

public:
    int32_t m_Index = -1;
};
} // namespace Ostrevan
