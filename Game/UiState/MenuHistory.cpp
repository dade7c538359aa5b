/*
 * Keeps the current entry equal to the list's last, or null when empty, before listeners are told.
 */
#include "Game/UiState/MenuHistory.h"

namespace Brenvik
{
void MenuHistory::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    entries = ScriptRuntime::New<System::Collections::Generic::List<System::Object>>();
}

void MenuHistory::Push(Ref<System::Object> entry)
{
    entries->Add(entry);
    current = entry;
    NotifyChanged();
}

void MenuHistory::Back()
{
    // On an empty history nothing is removed, yet listeners are still notified.
    if (entries->Count() > 0)
        entries->RemoveAt(entries->Count() - 1);
    current = entries->Count() > 0 ? (*entries)[entries->Count() - 1] : Ref<System::Object>();
    NotifyChanged();
}
} // namespace Brenvik
