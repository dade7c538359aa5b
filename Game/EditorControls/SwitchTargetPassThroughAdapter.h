#pragma once
// The adapter that passes its source's switch target on unchanged. Main thread.
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using TargetPassThroughNode = Ostrevan::OneSourceValueNode<SwitchTargetHighlight, SwitchTargetHighlight>;

class SwitchTargetPassThroughAdapter final : public TargetPassThroughNode
{
    SCRIPT_CLASS(SwitchTargetPassThroughAdapter, TargetPassThroughNode)

public:
    Ref<SwitchTargetHighlight> Transform(Ref<SwitchTargetHighlight> target) override { return target; }
};
} // namespace Brenvik
