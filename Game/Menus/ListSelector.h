#pragma once
// ListSelector: a selectable control holding a list of choices and a current position in it (-1: none).
// The list belongs to whoever sets it; the selector only keeps the reference. Main thread.
#include "ScriptAPI/UI/Selectable.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

class ListSelector : public QuarnEngine::UI::Selectable
{
    SCRIPT_CLASS(ListSelector, QuarnEngine::UI::Selectable)

public:
    ListSelector();

    int32_t get_selectedIndex() { return selectedIndex; }
    // Stores only a different value.
    void set_selectedIndex(int32_t value);
    // The choice at the index; null when the index is -1 or past the list.
    Ref<System::Object> get_Current();
    // The choice's position becomes the index; a choice not in the list changes nothing.
    using QuarnEngine::UI::Selectable::Select;
    void Select(Ref<System::Object> choice);
    // The index becomes 0, or -1 for an empty list.
    void SetChoices(Ref<System::Collections::Generic::List<System::Object>> list);
    Ref<System::Collections::Generic::List<System::Object>> get_Choices() { return choices; }

protected:
    int32_t selectedIndex = -1;
    Ref<System::Collections::Generic::List<System::Object>> choices;
};
} // namespace Brenvik
