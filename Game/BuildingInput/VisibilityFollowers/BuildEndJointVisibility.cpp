/*
 * Shows the children on one joint at a time of a drag: each refresh compares the builder's current
 * end joint with this marker's own.
 */
#include "Game/BuildingInput/VisibilityFollowers/BuildEndJointVisibility.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/BuildingInput/VisibilityFollowers/JointMatch.h"

namespace Brenvik
{
using namespace SourceLookup;
using JointMatch::Same;

Ref<System::Object> BuildEndJointVisibility::OnInitialize()
{
    ParentIfMissing(this, joint);
    return UiVisibilityController::OnInitialize();
}

void BuildEndJointVisibility::FillSources()
{
    FindIfMissing(this, builder);
    ParentIfMissing(this, joint);
}

void BuildEndJointVisibility::Listen(bool subscribe)
{
    ListenTo(builder, subscribe);
}

void BuildEndJointVisibility::OnRefresh()
{
    // The end joint is read only from a live builder that is dragging; once the drag stops, the
    // next refresh hides the children.
    SetVisible(Alive(builder) && builder->IsDragging() && Same(builder->GetEndJoint(), joint));
}
} // namespace Brenvik
