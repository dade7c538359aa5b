#pragma once
// The holder of an indexed component for the path tool's panel.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/Switches/IndexedComponent.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
// Holds an indexed component for the path tool's panel.
class IndexedComponentHolder final : public Ostrevan::ValueNode<IndexedComponent>
{
    SCRIPT_CLASS(IndexedComponentHolder, Ostrevan::ValueNode<IndexedComponent>)

public:
    Ref<IndexedComponent> Compute() override { return currentValue; }
};
} // namespace Brenvik
