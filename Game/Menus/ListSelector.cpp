/*
 * Keeps an index into a list that its setter supplies, and looks the current choice up on each
 * read. An index left beyond a list that has since shrunk therefore reads as null.
 */
#include "Game/Menus/ListSelector.h"

namespace Brenvik
{
ListSelector::ListSelector() : choices(ScriptRuntime::New<System::Collections::Generic::List<System::Object>>()) {}

void ListSelector::set_selectedIndex(int32_t value)
{
    if (value != selectedIndex)
        selectedIndex = value;
}

Ref<System::Object> ListSelector::get_Current()
{
    if (choices.IsNull() || selectedIndex < 0 || selectedIndex >= choices->Count())
        return Ref<System::Object>();
    return (*choices)[selectedIndex];
}

void ListSelector::Select(Ref<System::Object> choice)
{
    const int32_t index = choices->IndexOf(choice);
    if (index >= 0)
        set_selectedIndex(index);
}

void ListSelector::SetChoices(Ref<System::Collections::Generic::List<System::Object>> list)
{
    choices = list;
    // A null list is treated like an empty one, so get_Current finds nothing at -1.
    set_selectedIndex(list.IsNull() || list->Count() == 0 ? -1 : 0);
}
} // namespace Brenvik
