/*
 * Relates a portal to its partner through the pair registry. Initialisation fills the references
 * that the other methods test first, so before it ends there is no marker prefab and the related
 * list is empty. CollectRelated goes from this portal to its partner and on to the partner's
 * element, through a lookup shared by the class; UpdateState compares the portals themselves and
 * needs no element.
 */
#include "Game/Highlights/PairHighlight.h"

#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/Portals/Portal.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using Related = System::Collections::Generic::List<IHighlightElement>;

Ref<System::Object> PairHighlight::OnInitialize()
{
    return InitializePair();
}

Ref<System::Collections::IEnumerator> PairHighlight::InitializePair()
{
    // Finding no registry this way is expected and handled below, so it is not logged as an error.
    Ostrevan::ExtendedBehaviour::ResolveOptions optional;
    optional.logError = false;
    co_yield Ostrevan::RoutineSet::Of3(HighlightElement::Initialize(), ResolveComponent<LevelEditor>(this, levelEditor),
                                       ResolveComponent<PortalPairRegistry>(this, links, Ref<System::String>(), optional));
    // The pair registry is a plain behaviour of the building interaction, not found by type.
    if (!links)
        links = QuarnEngine::Object::FindObjectOfType<PortalPairRegistry>();
    // Read after the yield, because owner belongs to the base class, whose routine is one of the
    // three waited for.
    linked = owner ? owner->GetComponent<Portal>() : nullptr;
}

Ref<QuarnEngine::GameObject> PairHighlight::get_MarkerPrefab()
{
    return levelEditor ? levelEditor->portalMarkerPrefab : nullptr;
}

Ref<PairHighlight> PairHighlight::ElementOf(const Ref<Portal>& portal)
{
    if (!s_ByPortal)
        s_ByPortal = ScriptRuntime::New<System::Collections::Generic::Dictionary<Portal, PairHighlight>>();
    Ref<PairHighlight> element;
    if (!s_ByPortal->TryGetValue(portal, ScriptRuntime::Out(element)))
    {
        element = portal->GetComponentInChildren<PairHighlight>(true);
        // A portal without an element is stored too, as none, so its children are not searched
        // again.
        s_ByPortal->set_Item(portal, element);
    }
    return element;
}

Ref<Related> PairHighlight::CollectRelated()
{
    Ref<Related> related = ScriptRuntime::New<Related>();
    if (!links || !linked)
        return related;
    if (Ref<Portal> partner = links->GetPartner(linked))
        if (Ref<PairHighlight> element = ElementOf(partner))
            related->Add(Ref<IHighlightElement>(element));
    return related;
}

// With portals A and B paired and C apart, a connection started from A gives A state 3, B state 4
// and C state 5.
void PairHighlight::UpdateState(Ref<IHighlightElement> source)
{
    if (source.GetObject() == static_cast<System::Object*>(this))
    {
        set_State(HighlightStates::kSource);
        return;
    }
    if (!ScriptRuntime::Is<PairHighlight>(source))
    {
        set_State(HighlightStates::kShown);
        return;
    }
    Ref<LevelEditorObject> sourceOwner = source->get_Owner();
    Ref<Portal> sourcePortal = sourceOwner ? sourceOwner->GetComponent<Portal>() : nullptr;
    Ref<Portal> partner = links && linked ? links->FindPartner(linked) : nullptr;
    // The test for a source portal matters: without it, a source with no portal and an element
    // with no partner would compare equal as two nulls and be shown.
    set_State(sourcePortal && sourcePortal == partner ? HighlightStates::kShown : HighlightStates::kDimmed);
}
} // namespace Brenvik
