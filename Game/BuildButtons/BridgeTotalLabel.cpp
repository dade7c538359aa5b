/*
 * Turns the bridge's cost into label text and keeps it current through a subscription that begins
 * once the base label has its source and ends with the object.
 */
#include "Game/BuildButtons/BridgeTotalLabel.h"

namespace Brenvik
{
void BridgeTotalLabel::Ctor()
{
    tally = ScriptRuntime::New<LinkTypeCounter>();
    text = ScriptRuntime::New<TextBuilder>(kTextCapacity);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> BridgeTotalLabel::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> BridgeTotalLabel::InitializeSteps()
{
    co_yield BoundLabel<BridgeController>::OnInitialize();
    // Has to follow the yielded base step, which fills in the source this line dereferences.
    source->add_BridgeEdited(System::Action<>::Bind<&BridgeTotalLabel::RefreshLabel>(this));
}

void BridgeTotalLabel::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    // Covers destruction before the source was resolved, when nothing was subscribed.
    if (source)
        source->remove_BridgeEdited(System::Action<>::Bind<&BridgeTotalLabel::RefreshLabel>(this));
}

Ref<System::String> BridgeTotalLabel::Format(Ref<BridgeController> from)
{
    text->set_Length(0);
    text->Append(SCRIPT_STR(kPrefix));
    text->Append(from->Structure().ComputeCost(tally, BridgeStructure::CostScope::Real));
    return text->ToString();
}

void BridgeTotalLabel::RefreshLabel()
{
    OnRefresh();
}
} // namespace Brenvik
