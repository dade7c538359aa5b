#pragma once
// The level session's selection manager (in the nested namespace Session: the building
// interaction's selection controller has the game's namespace): the hovered object, whose highlight a
// press refreshes, and the selected object, and clearing each. Main thread.
#include "Game/App/HoverHighlight.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik::Session
{
using ScriptRuntime::Ref;

class SelectionController : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SelectionController, Ostrevan::ExtendedBehaviour)

public:
    void ClearHovered() { hovered = nullptr; }
    void ClearSelected() { selected = nullptr; }
    // What a pick at the pointer found (an element or none) becomes the selection.
    void SetPicked(Ref<System::Object> picked) { selected = picked; }

    Ref<HoverHighlight> hovered;
    Ref<System::Object> selected;
};
} // namespace Brenvik::Session
