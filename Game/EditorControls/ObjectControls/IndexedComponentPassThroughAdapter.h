#pragma once
// The adapter that passes an indexed component on unchanged.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/Switches/IndexedComponent.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using IndexedComponentPassThroughNode = Ostrevan::OneSourceValueNode<IndexedComponent, IndexedComponent>;

// Its source's indexed component unchanged: the path tool's button reads the panel's component from
// another object.
class IndexedComponentPassThroughAdapter final : public IndexedComponentPassThroughNode
{
    SCRIPT_CLASS(IndexedComponentPassThroughAdapter, IndexedComponentPassThroughNode)

public:
    Ref<IndexedComponent> Transform(Ref<IndexedComponent> component) override { return component; }
};
} // namespace Brenvik
