#pragma once
// A value holder of the editor's markers and connection tool: a typed value node that keeps the highlight element it
// was given (a marker's element, the connection tool's source); a recompute returns the held value, so an enabled
// holder neither loses its value nor reports a missing computation every frame. Hold takes effect at once even when
// a second change in one refresh pass leaves the published value to the next phase. Main thread.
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
} // namespace Brenvik
