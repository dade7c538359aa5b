#pragma once
// JointAttachment: a link attached to a joint, as the joint lists it: endIndex 0 when the joint is the
// link's first joint, 1 when its second. Plain record, main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class BridgeLink;

class JointAttachment final : public System::Object
{
    SCRIPT_CLASS(JointAttachment, System::Object)

public:
    Ref<BridgeLink> link;
    int32_t endIndex = 0;
};
} // namespace Brenvik
