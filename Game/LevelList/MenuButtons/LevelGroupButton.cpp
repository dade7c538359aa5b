/*
 * Looks up a group by its number in the targeted catalogue and selects it on a click.
 */
#include "Game/LevelList/MenuButtons/LevelGroupButton.h"

namespace Brenvik
{
void LevelGroupButton::OnClick()
{
    Ref<LevelGroup> current = target->get_CurrentGroup();
    if (current && current->number == groupId)
        return;
    // An id that no group has leaves the current group in place.
    Ref<System::Collections::Generic::List<LevelGroup>> groups = target->get_Groups();
    for (int32_t i = 0; i < groups->Count(); ++i)
        if ((*groups)[i]->number == groupId)
        {
            target->SelectGroup((*groups)[i]);
            return;
        }
}
} // namespace Brenvik
