/*
 * Answers the content queries with fixed values and keeps subscriptions in two separate places:
 * Changed for the interface's event, changeListeners for IChangeSource. Ctor creates the list, so
 * it must run before a listener is added or removed.
 */
#include "Libraries/Diagnostics/Services/OfflineContentBackend.h"

namespace OstrevanDiagnostics
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;

void OfflineContentBackend::Ctor()
{
    Ostrevan::ChangeNotifier::Ctor();
    changeListeners = New<System::Collections::Generic::List<Ostrevan::ChangeCallback>>();
}

void OfflineContentBackend::add_Changed(Ref<Ostrevan::SimpleCallback> handler)
{
    Changed += handler;
}

void OfflineContentBackend::remove_Changed(Ref<Ostrevan::SimpleCallback> handler)
{
    Changed -= handler;
}

Ref<ContentItemList> OfflineContentBackend::GetItems()
{
    // A new list for each call, so a caller that edits its result changes nobody else's.
    return New<ContentItemList>();
}

Ref<System::String> OfflineContentBackend::Query8()
{
    return System::String::FromUtf8(kOfflineText);
}

Ref<System::String> OfflineContentBackend::GetOwnerText()
{
    return System::String::Empty();
}

void OfflineContentBackend::AddChangeListener(Ref<Ostrevan::ChangeCallback> listener)
{
    changeListeners->Add(listener);
}

void OfflineContentBackend::RemoveChangeListener(Ref<Ostrevan::ChangeCallback> listener)
{
    changeListeners->Remove(listener);
}
} // namespace OstrevanDiagnostics
