/*
 * Relates a switch to the objects that listen to its channel. The path runs from the switch to its
 * channel, to the listeners on the channel's two lists, and from each listener to the highlight
 * elements among its children, which a lookup shared by the class remembers. Until initialisation
 * has filled the references, there is no marker prefab and there are no relations.
 */
#include "Game/Highlights/SwitchHighlight.h"

#include "Game/Highlights/SwitchTargetHighlight.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/Switches/Switch.h"
#include "Game/Switches/SwitchChannel.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Switches/SwitchableObject.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using Related = System::Collections::Generic::List<IHighlightElement>;
using Listeners = System::Collections::Generic::List<SwitchableObject>;
using TargetElements = System::Collections::Generic::List<HighlightElement>;

// The four routines are returned as one set; nothing here has to run after them, so no routine of
// its own is needed.
Ref<System::Object> SwitchHighlight::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(HighlightElement::Initialize(), ResolveComponent<LevelEditor>(this, levelEditor),
                                     ResolveComponent<Switch>(this, linked), ResolveComponent<SwitchRegistry>(this, links));
}

Ref<QuarnEngine::GameObject> SwitchHighlight::get_MarkerPrefab()
{
    return levelEditor ? levelEditor->switchMarkerPrefab : nullptr;
}

// Looks at listeners and not at their elements, so a true answer does not promise that
// CollectRelated returns anything: a listener may have no matching element.
bool SwitchHighlight::HasRelations()
{
    if (!links || !linked)
        return false;
    System::Collections::Generic::List<SwitchChannel>& channels = *links->channels;
    for (int32_t i = 0; i < channels.Count(); ++i)
    {
        Ref<SwitchChannel> channel = channels[i];
        if (channel->owner == linked && (channel->onListeners->Count() != 0 || channel->offListeners->Count() != 0))
            return true;
    }
    return false;
}

Ref<TargetElements> SwitchHighlight::ElementsOf(const Ref<SwitchableObject>& target)
{
    if (!s_ByTarget)
        s_ByTarget = ScriptRuntime::New<System::Collections::Generic::Dictionary<SwitchableObject, TargetElements>>();
    Ref<TargetElements> found;
    if (!s_ByTarget->TryGetValue(target, ScriptRuntime::Out(found)))
    {
        found = ScriptRuntime::New<TargetElements>();
        target->get_gameObject()->GetComponentsInChildren<HighlightElement>(true, found);
        // The stored list itself is handed out on later calls, so callers must only read it.
        s_ByTarget->set_Item(target, found);
    }
    return found;
}

// An object can carry one target element for each list, and the onList test picks the one that
// belongs to the list being walked. An object on both lists with both elements is therefore added
// once by each call, each time with a different element; an object on the on list with only an off
// element adds nothing.
void SwitchHighlight::AddListening(const Ref<Listeners>& listeners, bool onList, const Ref<Related>& related)
{
    // A copy: the walk reads the registry's own list.
    Ref<System::Array<SwitchableObject>> copy = listeners->ToArray();
    for (int32_t i = 0; i < copy->Length(); ++i)
    {
        Ref<TargetElements> elements = ElementsOf((*copy)[i]);
        // The children may hold other kinds of highlight element; the cast gives null for those
        // and they are passed over.
        for (int32_t j = 0; j < elements->Count(); ++j)
            if (Ref<SwitchTargetHighlight> target = ScriptRuntime::As<SwitchTargetHighlight>((*elements)[j]);
                target && target->listensToOn == onList)
                related->Add(Ref<IHighlightElement>(target));
    }
}

Ref<Related> SwitchHighlight::CollectRelated()
{
    Ref<Related> related = ScriptRuntime::New<Related>();
    if (!links || !linked)
        return related;
    Ref<SwitchChannel> channel = links->GetChannel(linked->id);
    AddListening(channel->onListeners, true, related);
    AddListening(channel->offListeners, false, related);
    return related;
}

void SwitchHighlight::UpdateState(Ref<IHighlightElement> source)
{
    if (source.GetObject() == static_cast<System::Object*>(this))
        set_State(HighlightStates::kSource);
    else
        set_State(ScriptRuntime::Is<SwitchHighlight>(source) ? HighlightStates::kDimmed : HighlightStates::kShown);
}
} // namespace Brenvik
