#pragma once
// The adapter that passes its source's highlight element on unchanged: a typed controller reads an
// element published on another object. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using ElementPassThroughNode = Ostrevan::OneSourceValueNode<IHighlightElement, IHighlightElement>;

class ElementPassThroughAdapter final : public ElementPassThroughNode
{
    SCRIPT_CLASS(ElementPassThroughAdapter, ElementPassThroughNode)

public:
    Ref<IHighlightElement> Transform(Ref<IHighlightElement> element) override { return element; }
};
} // namespace Brenvik
