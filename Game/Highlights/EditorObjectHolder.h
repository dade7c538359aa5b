#pragma once
// A value holder of the editor's markers: a typed value node that keeps the level editor object it was given; a
// recompute returns the held value, so an enabled holder neither loses its value nor reports a missing computation
// every frame. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Brenvik
{
class EditorObjectHolder final : public Ostrevan::ValueNode<LevelEditorObject>
{
    SCRIPT_CLASS(EditorObjectHolder, Ostrevan::ValueNode<LevelEditorObject>)

public:
    Ref<LevelEditorObject> Compute() override { return currentValue; }
};
} // namespace Brenvik
