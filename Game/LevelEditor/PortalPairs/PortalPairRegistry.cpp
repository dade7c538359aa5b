/*
 * Keeps portals grouped by pair number and writes each one's number and end to match its place in
 * a record: first is end 0, second is end 1. Portals arrive through the start events or the
 * catch-up at enabling; editing then renumbers one portal or swaps partners between two pairs.
 * Nearly every operation finds its record through IndexOf and the opposite end through Other, so a
 * portal must be registered before it can have a partner.
 */
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"

#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRecord.h"
#include "Game/Portals/Portal.h"
#include "Game/Portals/PortalVisual.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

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
    if (!m_OnRegistered)
    {
        m_OnRegistered = System::Action<Ref<Portal>>::Bind<&PortalPairRegistry::Register>(this);
        m_OnUnregistered = System::Action<Ref<Portal>>::Bind<&PortalPairRegistry::Unregister>(this);
    }
    // Removing before adding leaves one subscription even when enabled twice; subscribing before
    // the catch-up loop is harmless because Register ignores listed portals.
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
    // Matching by number must wait until the portal is known to be unlisted, or a lone portal
    // would pair with itself.
    for (int32_t i = 0; i < pairs->Count(); ++i)
    {
        Ref<PortalPairRecord> record = (*pairs)[i];
        if (record->first && record->first->pairNumber == portal->pairNumber)
        {
            record->second = portal;
            portal->pairEnd = 1;
            return;
        }
    }
    Ref<PortalPairRecord> record = ScriptRuntime::New<PortalPairRecord>();
    record->first = portal;
    portal->pairEnd = 0;
    pairs->Add(record);
}

void PortalPairRegistry::Unregister(Ref<Portal> portal)
{
    const int32_t index = IndexOf(portal);
    if (index >= 0)
        pairs->RemoveAt(index);
}

int32_t PortalPairRegistry::IndexOf(const Ref<Portal>& portal)
{
    // Without this, callers could pass null through to the comparisons with half-filled records.
    if (!portal)
        return -1;
    for (int32_t i = 0; i < pairs->Count(); ++i)
    {
        Ref<PortalPairRecord> record = (*pairs)[i];
        if ((record->first && record->first.Get() == portal.Get()) || (record->second && record->second.Get() == portal.Get()))
            return i;
    }
    return -1;
}

// Expects a portal that is in the record; for any other it returns the first one. A reference that
// tests false is returned as plain null.
Ref<Portal> PortalPairRegistry::Other(const Ref<PortalPairRecord>& record, const Ref<Portal>& portal)
{
    Ref<Portal> other = record->first && record->first.Get() == portal.Get() ? record->second : record->first;
    return other ? other : Ref<Portal>();
}

// The portal must leave its old record before Register runs, which would otherwise find it listed
// and return. With A and B both on 2, moving A to 5 leaves B alone on 2 as end 0, and A joins a
// waiting 5 as end 1 or opens a new record.
void PortalPairRegistry::SetPairId(Ref<Portal> portal, int32_t pairId)
{
    if (!portal)
        return;
    const int32_t index = IndexOf(portal);
    if (index >= 0)
    {
        Ref<PortalPairRecord> record = (*pairs)[index];
        Ref<Portal> partner = Other(record, portal);
        if (!partner)
            pairs->RemoveAt(index);
        else
        {
            // A record is matched by its first portal's number, so the partner moves up into that
            // slot.
            record->first = partner;
            record->second = nullptr;
            partner->pairEnd = 0;
        }
    }
    portal->pairNumber = pairId;
    Register(portal);
}

// Returns the lowest unused number: with 0, 1 and 3 taken it gives 2. Checking the first portal is
// enough, since the second shares its number. Nothing is reserved, so the same number comes back
// until a portal is registered with it.
int32_t PortalPairRegistry::NextFreePairId()
{
    for (int32_t id = 0; id < kPairIdCount; ++id)
    {
        bool taken = false;
        for (int32_t i = 0; i < pairs->Count() && !taken; ++i)
        {
            Ref<PortalPairRecord> record = (*pairs)[i];
            taken = record->first && record->first->pairNumber == id;
        }
        if (!taken)
            return id;
    }
    ScriptRuntime::ThrowInvalidOperation("PortalPairRegistry: all ten portal pair numbers are in use.");
}

// Throws for an unlisted portal, but returns null for one still waiting for its partner;
// FindPartner returns null in both cases.
Ref<Portal> PortalPairRegistry::GetPartner(Ref<Portal> portal)
{
    const int32_t index = IndexOf(portal);
    if (index < 0)
        ScriptRuntime::ThrowInvalidOperation("PortalPairRegistry: the portal belongs to no pair.");
    return Other((*pairs)[index], portal);
}

Ref<Portal> PortalPairRegistry::FindPartner(Ref<Portal> portal)
{
    const int32_t index = IndexOf(portal);
    return index < 0 ? Ref<Portal>() : Other((*pairs)[index], portal);
}

// Goes from an object to its portal, to the partner, to the partner's editor object, and gives
// null as soon as one step is missing.
Ref<QuarnEngine::Component> PortalPairRegistry::FindPartnerObject(Ref<QuarnEngine::Component> object)
{
    Ref<Portal> portal = object ? object->GetComponent<Portal>() : Ref<Portal>();
    Ref<Portal> partner = portal ? FindPartner(portal) : Ref<Portal>();
    return partner ? Ref<QuarnEngine::Component>(partner->GetComponent<LevelEditorObject>().Get()) : Ref<QuarnEngine::Component>();
}

// Joins a with b and their former partners with each other, reusing both numbers. If a and its
// partner have 1 and b and its partner have 2, a and b end on 1 and the partners on 2.
void PortalPairRegistry::Relink(Ref<Portal> a, Ref<Portal> b)
{
    const int32_t indexA = IndexOf(a);
    const int32_t indexB = IndexOf(b);
    Ref<Portal> partnerA = indexA >= 0 ? Other((*pairs)[indexA], a) : Ref<Portal>();
    Ref<Portal> partnerB = indexB >= 0 ? Other((*pairs)[indexB], b) : Ref<Portal>();
    // Partners already, or a portal without a partner: relinking would leave a pair with a missing end.
    if (indexA < 0 || indexB < 0 || indexA == indexB || !partnerA || !partnerB)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8(
            "PortalPairRegistry: only two portals of different pairs, each with its partner, can be relinked."));
        return;
    }
    // The higher index goes first, because removing the lower one would shift it: of 1 and 4,
    // removing 1 turns 4 into 3.
    pairs->RemoveAt(indexA > indexB ? indexA : indexB);
    pairs->RemoveAt(indexA > indexB ? indexB : indexA);
    // Saved before b is overwritten; b's partner already has this number and needs no change.
    const int32_t formerB = b->pairNumber;
    b->pairNumber = a->pairNumber;
    partnerA->pairNumber = formerB;
    Ref<PortalPairRecord> linked = ScriptRuntime::New<PortalPairRecord>();
    linked->first = a;
    linked->second = b;
    Ref<PortalPairRecord> rest = ScriptRuntime::New<PortalPairRecord>();
    rest->first = partnerA;
    rest->second = partnerB;
    pairs->Add(linked);
    pairs->Add(rest);
    a->pairEnd = 0;
    b->pairEnd = 1;
    partnerA->pairEnd = 0;
    partnerB->pairEnd = 1;
    // Comes last, when all four portals have their final numbers and ends.
    for (const Ref<Portal>& portal : {a, partnerA, b, partnerB})
        RefreshLook(portal);
}

// A portal with no visual among its children is skipped.
void PortalPairRegistry::RefreshLook(const Ref<Portal>& portal)
{
    if (Ref<PortalVisual> visual = portal->get_gameObject()->GetComponentInChildren<PortalVisual>())
        visual->RefreshLook();
}
} // namespace Brenvik
