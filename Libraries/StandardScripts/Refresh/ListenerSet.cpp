#include "Libraries/StandardScripts/Refresh/ListenerSet.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

void ListenerSet::Ctor()
{
    Object::Ctor();
    listeners = ScriptRuntime::New<System::Collections::Generic::Dictionary<ChangeCallback, bool>>();
}

void ListenerSet::Add(Ref<ChangeCallback> listener)
{
    listeners->set_Item(listener, true);
}

void ListenerSet::Remove(Ref<ChangeCallback> listener)
{
    if (listeners->ContainsKey(listener))
        listeners->set_Item(listener, false);
}

void ListenerSet::Invoke(Ref<IChangeSource> changed)
{
    // The walk is a copy: a listener may add or switch listeners, which the set's own enumeration would
    // refuse at its next step.
    Ref<List<ChangeCallback>> walk = m_Walk.IsNull() ? ScriptRuntime::New<List<ChangeCallback>>() : m_Walk;
    m_Walk = Ref<List<ChangeCallback>>();
    for (const auto& entry : *listeners)
        if (entry.get_Value())
            walk->Add(entry.get_Key());
    struct ReturnWalk // also when a listener raises, which then leaves Invoke
    {
        ListenerSet* self;
        Ref<List<ChangeCallback>>& walk;
        ~ReturnWalk()
        {
            walk->Clear();
            self->m_Walk = walk;
        }
    } returnWalk{this, walk};
    for (int32_t i = 0; i < walk->Count(); ++i)
        (*walk)[i]->Invoke(changed.Get());
}
} // namespace Ostrevan
