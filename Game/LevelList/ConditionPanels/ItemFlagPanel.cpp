/*
 * Shows the panel from its view's flags, which count only while the view also has an entry.
 */
#include "Game/LevelList/ConditionPanels/ItemFlagPanel.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void ItemFlagPanel::Ctor()
{
    UiVisibilityController::Ctor();
}

void ItemFlagPanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    Ref<EntryFlags> flags = target && target->get_Model() ? target->get_Flags() : Ref<EntryFlags>();
    if (flags && flags->unavailable)
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(kUnavailableText)), get_gameObject());
    // Unavailable wins over marked: with both set the panel is hidden.
    SetVisible(flags && !flags->unavailable && flags->marked);
}
} // namespace Brenvik
