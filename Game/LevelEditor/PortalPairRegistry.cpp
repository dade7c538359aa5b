/*
 * Builds the pair list from two sources, the portals already started when it is enabled and the
 * announcements that follow, both through Register. The list outlives disabling; only the
 * subscriptions end.
 */
#include "Game/LevelEditor/PortalPairRegistry.h"

#include "Game/LevelRuntime/Portal.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
using Ostrevan::AtomicCallbackList::Subscribe;
using Ostrevan::AtomicCallbackList::Unsubscribe;
using QuarnEngine::Object;
using Records = System::Collections::Generic::List<PortalPairRecord>;

void PortalPairRegistry::Ctor()
{
    pairs = ScriptRuntime::New<Records>();
}

void PortalPairRegistry::OnEnable()
{
    // Bound once and kept, so that unsubscribing passes the same delegates that were subscribed.
    if (!m_OnRegistered)
    {
        m_OnRegistered = System::Action<Ref<Portal>>::Bind<&PortalPairRegistry::Register>(this);
        m_OnUnregistered = System::Action<Ref<Portal>>::Bind<&PortalPairRegistry::Unregister>(this);
    }
    // Unsubscribing first keeps a repeated enable from leaving two subscriptions.
    Unsubscribe(Portal::PortalRegistered, m_OnRegistered);
    Unsubscribe(Portal::PortalUnregistered, m_OnUnregistered);
    Subscribe(Portal::PortalRegistered, m_OnRegistered);
    Subscribe(Portal::PortalUnregistered, m_OnUnregistered);
    Ref<System::Collections::Generic::List<Portal>> started = Portal::get_portals();
    for (int32_t i = 0; i < started->Count(); ++i)
        Register((*started)[i]);
}

void PortalPairRegistry::OnDisable()
{
    if (!m_OnRegistered)
        return;
    Unsubscribe(Portal::PortalRegistered, m_OnRegistered);
    Unsubscribe(Portal::PortalUnregistered, m_OnUnregistered);
}

void PortalPairRegistry::Register(Ref<Portal> portal)
{
    if (!portal)
        return;
    for (int32_t i = 0; i < pairs->Count(); ++i)
    {
        Ref<PortalPairRecord> record = (*pairs)[i];
        // Registered already (a portal taken in at enabling may announce itself as well).
        if (record->first.Get() == portal.Get() || record->second.Get() == portal.Get())
            return;
    }
    // Runs only after the whole list was checked for the portal itself; otherwise a lone first
    // portal announced again would match its own number and become its own partner. Portals
    // numbered 3, 5 and 3 give two records: the third portal joins the first one's.
    for (int32_t i = 0; i < pairs->Count(); ++i)
    {
        Ref<PortalPairRecord> record = (*pairs)[i];
        if (record->first && record->first->pairNumber == portal->pairNumber)
        {
            record->second = portal;
            return;
        }
    }
    Ref<PortalPairRecord> record = ScriptRuntime::New<PortalPairRecord>();
    record->first = portal;
    pairs->Add(record);
}

void PortalPairRegistry::Unregister(Ref<Portal> portal)
{
    for (int32_t i = 0; i < pairs->Count(); ++i)
    {
        Ref<PortalPairRecord> record = (*pairs)[i];
        if (record->first.Get() == portal.Get() || record->second.Get() == portal.Get())
        {
            // The whole record goes, so a remaining partner is no longer listed either.
            pairs->RemoveAt(i);
            return;
        }
    }
}
} // namespace Brenvik
