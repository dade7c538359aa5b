#pragma once
// The adapter that turns a highlight element into the switch target it is, else none. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using ElementTargetNode = Ostrevan::OneSourceValueNode<IHighlightElement, SwitchTargetHighlight>;

class SwitchTargetAdapter final : public ElementTargetNode
{
    SCRIPT_CLASS(SwitchTargetAdapter, ElementTargetNode)

public:
    Ref<SwitchTargetHighlight> Transform(Ref<IHighlightElement> element) override;
};
} // namespace Brenvik
