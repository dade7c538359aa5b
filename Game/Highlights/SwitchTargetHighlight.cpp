/*
 * Relates a switch-driven object to the switches that drive it, the reverse of the walk in
 * SwitchHighlight. An object can be on several channels, so the registry's channels are searched
 * in full and Connects decides which count; the owner of each match then leads to the switch's
 * element. HasRelations and CollectRelated share that test, and both give an empty answer until
 * the references are filled.
 */
#include "Game/Highlights/SwitchTargetHighlight.h"

#include "Game/Highlights/SwitchHighlight.h"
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

Ref<System::Object> SwitchTargetHighlight::OnInitialize()
{
    return Ostrevan::RoutineSet::Of4(HighlightElement::Initialize(), ResolveComponent<LevelEditor>(this, levelEditor),
                                     ResolveComponent<SwitchableObject>(this, linked), ResolveComponent<SwitchRegistry>(this, links));
}

Ref<QuarnEngine::GameObject> SwitchTargetHighlight::get_MarkerPrefab()
{
    return levelEditor ? levelEditor->switchTargetMarkerPrefab : nullptr;
}

bool SwitchTargetHighlight::Connects(const Ref<SwitchChannel>& channel)
{
    // The owner is tested first, and ElementOf relies on it: it reads the owner without a check of
    // its own, so call it only for a channel that passed here.
    return channel->owner && (listensToOn ? channel->onListeners : channel->offListeners)->Contains(linked);
}

bool SwitchTargetHighlight::HasRelations()
{
    if (!links || !linked)
        return false;
    System::Collections::Generic::List<SwitchChannel>& channels = *links->channels;
    // One match is enough, and no switch element is looked up for it.
    for (int32_t i = 0; i < channels.Count(); ++i)
        if (Connects(channels[i]))
            return true;
    return false;
}

Ref<SwitchHighlight> SwitchTargetHighlight::ElementOf(const Ref<SwitchChannel>& channel)
{
    if (!s_ByChannel)
        s_ByChannel = ScriptRuntime::New<System::Collections::Generic::Dictionary<SwitchChannel, SwitchHighlight>>();
    Ref<SwitchHighlight> element;
    if (!s_ByChannel->TryGetValue(channel, ScriptRuntime::Out(element)))
    {
        element = channel->owner->GetComponentInChildren<SwitchHighlight>(true);
        // An owner without a switch element is remembered as none, and CollectRelated then leaves
        // that channel out.
        s_ByChannel->set_Item(channel, element);
    }
    return element;
}

Ref<Related> SwitchTargetHighlight::CollectRelated()
{
    Ref<Related> related = ScriptRuntime::New<Related>();
    if (!links || !linked)
        return related;
    System::Collections::Generic::List<SwitchChannel>& channels = *links->channels;
    // With the object on the on lists of channels 0, 1 and 2 and channel 1 without an owner, an
    // element that listens to on gets the switches of channels 0 and 2, in that order.
    for (int32_t i = 0; i < channels.Count(); ++i)
        if (Ref<SwitchChannel> channel = channels[i]; Connects(channel))
            if (Ref<SwitchHighlight> element = ElementOf(channel))
                related->Add(Ref<IHighlightElement>(element));
    return related;
}

// With a target as the source, that target takes state 3 and other targets 5; with a switch as the
// source, targets take 4.
void SwitchTargetHighlight::UpdateState(Ref<IHighlightElement> source)
{
    if (source.GetObject() == static_cast<System::Object*>(this))
        set_State(HighlightStates::kSource);
    else
        set_State(ScriptRuntime::Is<SwitchTargetHighlight>(source) ? HighlightStates::kDimmed : HighlightStates::kShown);
}
} // namespace Brenvik
