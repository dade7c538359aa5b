#pragma once
// LinkTypeCounter: how many links of each type (0 to 3) a bridge holds, filled by the controller's cost
// count. A reset gives every type the count 0; a type outside 0 to 3 has no entry: it reads 0 and its
// writes are dropped. Main thread only.
#include "Game/BridgeData/LinkTypes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class LinkTypeCounter final : public System::Object
{
    SCRIPT_CLASS(LinkTypeCounter, System::Object)

public:
    static constexpr int32_t kTypeCount = 4;

    void Ctor();
    void Reset();
    int32_t Get(LinkType type);
    void Set(LinkType type, int32_t count);
    void Increment(LinkType type) { Set(type, Get(type) + 1); }

    Ref<System::Array<int32_t>> counts;
};
} // namespace Brenvik
