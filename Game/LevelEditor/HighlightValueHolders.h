#pragma once
// The value holders of the editor's markers and connection tool: typed value nodes that keep what
// SetValue gave them (a recompute returns the held value), so an enabled holder neither loses its value
// nor reports a missing computation every frame. HighlightElementHolder holds a highlight element (a
// marker's element, the connection tool's source); EditorObjectHolder a level editor object (a marker's
// object). Main thread.
#include "Game/LevelEditor/IHighlightElement.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Brenvik
{
class HighlightElementHolder final : public Ostrevan::ValueNode<IHighlightElement>
{
    SCRIPT_CLASS(HighlightElementHolder, Ostrevan::ValueNode<IHighlightElement>)

public:
    Ref<IHighlightElement> Compute() override { return currentValue; }
};

class EditorObjectHolder final : public Ostrevan::ValueNode<LevelEditorObject>
{
    SCRIPT_CLASS(EditorObjectHolder, Ostrevan::ValueNode<LevelEditorObject>)

public:
    Ref<LevelEditorObject> Compute() override { return currentValue; }
};
} // namespace Brenvik
