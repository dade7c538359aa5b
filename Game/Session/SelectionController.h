#pragma once
// The level session's selection manager (in the nested namespace Session: the building
// interaction's selection controller has the game's namespace): the hovered object, whose highlight a
// press refreshes; the picked bridge part, the selected level object and the focused target, each change
// announced to the change listeners. Main thread.
#include "Game/App/HoverHighlight.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik::Session
{
using ScriptRuntime::Ref;

class SelectionController : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SelectionController, Ostrevan::ExtendedBehaviour)

public:
    // One a level: the building cursor and handlers find it by type.
    bool IsSingletonObject() override { return true; }
    void ClearHovered() { hovered = nullptr; }
    void ClearSelected() { SetPicked(nullptr); }
    // The bridge part under the pointer (what a pick at the pointer found, or none).
    Ref<System::Object> get_Picked() const { return picked; }
    void SetPicked(Ref<System::Object> part);
    // The level object under the pad's cursor, and the target it stands for.
    void SetSelected(Ref<System::Object> object);
    void SetFocused(Ref<System::Object> target);

    Ref<HoverHighlight> hovered;
    Ref<System::Object> picked;
    Ref<System::Object> selected;
    Ref<System::Object> focused;

private:
    // Stores and notifies the change listeners when the value is another object.
    SCRIPT_HIDDEN void Change(Ref<System::Object>& field, Ref<System::Object> value);
};
} // namespace Brenvik::Session
