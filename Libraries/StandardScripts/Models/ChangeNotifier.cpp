/*
 * Keeps listeners and their enabled flags in two parallel lists that must grow together, since one
 * index addresses both; entries are never taken out here, so indices stay valid while listeners
 * run.
 */
#include "Libraries/StandardScripts/Models/ChangeNotifier.h"

namespace Ostrevan
{
using System::Collections::Generic::List;

void ChangeNotifier::Ctor()
{
    Object::Ctor();
    listeners = ScriptRuntime::New<List<NotifierCallback>>();
    listenerEnabled = ScriptRuntime::New<List<bool>>();
}

void ChangeNotifier::AddListener(Ref<NotifierCallback> listener)
{
    const int32_t index = listeners->IndexOf(listener);
    if (index >= 0)
    {
        (*listenerEnabled)[index] = true;
        return;
    }
    listeners->Add(listener);
    listenerEnabled->Add(true);
}

void ChangeNotifier::RemoveListener(Ref<NotifierCallback> listener)
{
    const int32_t index = listeners->IndexOf(listener);
    if (index >= 0)
        (*listenerEnabled)[index] = false;
}

void ChangeNotifier::NotifyListeners()
{
    // The flag is read just before each call, so a listener disabled by an earlier one in the same
    // pass is skipped.
    for (int32_t i = 0; i < listeners->Count(); ++i)
        if ((*listenerEnabled)[i] && !(*listeners)[i].IsNull())
            (*listeners)[i]->Invoke(this);
}
} // namespace Ostrevan
