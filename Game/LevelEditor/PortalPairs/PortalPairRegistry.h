#pragma once
// PortalPairRegistry: the building interaction's list of portal pairs, one record per pair number with
// its first and second portal (ends 0 and 1). While enabled it follows the portals as they start and go
// (the portals sit below the building interaction and announce themselves), taking in the ones started
// before it. At most ten pair numbers, 0 to 9, exist; lookups scan the records in list order, and a
// destroyed portal counts as none. Main thread only.
#include "Game/LevelEditor/PortalPairs/PortalPairRecord.h"
#include "Game/Menus/PlacedObjects/IPlacedObjectLookup.h"
#include "ScriptAPI/Core/MonoBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class Portal;

class PortalPairRegistry final : public QuarnEngine::MonoBehaviour, public IPlacedObjectLookup
{
    SCRIPT_CLASS(PortalPairRegistry, QuarnEngine::MonoBehaviour)

public:
    void Ctor();
    void OnEnable();
    void OnDisable();

    // Sets the second portal of the record whose first portal has the portal's pair number, or appends a
    // record with the portal as its first.
    void Register(Ref<Portal> portal);
    // Removes the first record that refers to the portal, if any.
    void Unregister(Ref<Portal> portal);
    // Gives a registered portal another pair number: it leaves its record (a partner left alone becomes
    // that record's first) and registers again under the new number.
    void SetPairId(Ref<Portal> portal, int32_t pairId);
    // The smallest pair number no record's first portal carries; InvalidOperationException when all ten
    // are taken.
    int32_t NextFreePairId();
    // The other portal of the portal's record (null while it has none); InvalidOperationException for a
    // portal in no record.
    Ref<Portal> GetPartner(Ref<Portal> portal);
    // GetPartner, with null for a portal in no record.
    Ref<Portal> FindPartner(Ref<Portal> portal);
    // IPlacedObjectLookup: the editor object of the partner of the object's portal (null without either).
    Ref<QuarnEngine::Component> FindPartnerObject(Ref<QuarnEngine::Component> object) override;
    // Makes a and b partners and their former partners a' and b' another pair: b takes a's number, a'
    // takes b's former one; each of the four then refreshes its look. Two partners, or a portal without
    // a registered partner, change nothing and log one error.
    void Relink(Ref<Portal> a, Ref<Portal> b);

    static constexpr int32_t kPairIdCount = 10;

    Ref<System::Collections::Generic::List<PortalPairRecord>> pairs;

private:
    SCRIPT_HIDDEN int32_t IndexOf(const Ref<Portal>& portal);
    SCRIPT_HIDDEN static Ref<Portal> Other(const Ref<PortalPairRecord>& record, const Ref<Portal>& portal);
    SCRIPT_HIDDEN static void RefreshLook(const Ref<Portal>& portal);

    Ref<System::Action<Ref<Portal>>> m_OnRegistered;
    Ref<System::Action<Ref<Portal>>> m_OnUnregistered;
};
} // namespace Brenvik
