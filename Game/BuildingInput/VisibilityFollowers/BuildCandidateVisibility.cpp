/*
 * Shows the children on a joint that the builder accepts as a drag's end or that the selection
 * contains, refreshing when either source changes.
 */
#include "Game/BuildingInput/VisibilityFollowers/BuildCandidateVisibility.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BuildingInput/SourceLookup.h"

namespace Brenvik
{
using namespace SourceLookup;

Ref<System::Object> BuildCandidateVisibility::OnInitialize()
{
    ParentIfMissing(this, joint);
    return UiVisibilityController::OnInitialize();
}

void BuildCandidateVisibility::FillSources()
{
    FindIfMissing(this, builder);
    FindIfMissing(this, selection);
    ParentIfMissing(this, joint);
}

void BuildCandidateVisibility::Listen(bool subscribe)
{
    ListenTo(builder, subscribe);
    ListenTo(selection, subscribe);
}

void BuildCandidateVisibility::OnRefresh()
{
    // Without a joint there is nothing to ask the sources about, so neither is called with null.
    if (!joint)
    {
        SetVisible(false);
        return;
    }
    const bool candidate = Alive(builder) && builder->IsDragging() && builder->IsEndCandidate(joint);
    // The selection is asked outside a drag too; either source alone is enough.
    SetVisible(candidate || (Alive(selection) && selection->ContainsJoint(joint)));
}
} // namespace Brenvik
