/*
 * Start looks the selection up once and the other methods use that reference; without one the
 * entry is null and Refresh notifies nobody.
 */
#include "Game/SceneStates/SelectionRelay.h"

#include "ScriptAPI/Core/Debug.h"

namespace Brenvik
{
void SelectionRelay::Start()
{
    selection = QuarnEngine::Object::FindObjectOfType<LevelSelection>();
    if (!selection)
        QuarnEngine::Debug::LogError(
            Ref<System::Object>(System::String::FromUtf8("Selection relay: the scene has no level selection")));
}

Ref<System::Object> SelectionRelay::get_SelectedEntry()
{
    return selection ? selection->get_Selected() : Ref<System::Object>();
}

void SelectionRelay::Refresh()
{
    if (!selection || selection->get_Status() != Ostrevan::kStatusCompleted)
        return;
    // Reading the event once makes the null test and the call see the same handlers.
    if (Ref<System::Action<>> handlers = Changed)
        handlers->Invoke();
}
} // namespace Brenvik
