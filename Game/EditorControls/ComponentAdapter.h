#pragma once
// The adapter that turns an editor object into the highlight element component on it. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

using ObjectElementNode = Ostrevan::OneSourceValueNode<LevelEditorObject, IHighlightElement>;

class ComponentAdapter final : public ObjectElementNode
{
    SCRIPT_CLASS(ComponentAdapter, ObjectElementNode)

public:
    Ref<IHighlightElement> Transform(Ref<LevelEditorObject> object) override;
};
} // namespace Brenvik
