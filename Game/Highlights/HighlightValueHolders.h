#pragma once
// The value holders of the editor's markers and connection tool: typed value nodes that keep what they
// were given (a recompute returns the held value), so an enabled holder neither loses its value nor
// reports a missing computation every frame. HighlightElementHolder holds a highlight element (a
// marker's element, the connection tool's source); Hold takes effect at once even when a second change
// in one refresh pass leaves the published value to the next phase. EditorObjectHolder holds a level
// editor object (a marker's object). Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Values/ValueNode.h"

namespace Brenvik
{
class HighlightElementHolder final : public Ostrevan::ValueNode<IHighlightElement>
{
    SCRIPT_CLASS(HighlightElementHolder, Ostrevan::ValueNode<IHighlightElement>)

public:
    Ref<IHighlightElement> Compute() override { return held; }
    // SetValue given its value now; the published value follows (in the next phase after a change in
    // this pass).
    void Hold(Ref<IHighlightElement> value)
    {
        held = value;
        if (value != currentValue)
            SetValue(value);
    }
    Ref<IHighlightElement> get_Held() { return held; }

    Ref<IHighlightElement> held;
};

class EditorObjectHolder final : public Ostrevan::ValueNode<LevelEditorObject>
{
    SCRIPT_CLASS(EditorObjectHolder, Ostrevan::ValueNode<LevelEditorObject>)

public:
    Ref<LevelEditorObject> Compute() override { return currentValue; }
};
} // namespace Brenvik
