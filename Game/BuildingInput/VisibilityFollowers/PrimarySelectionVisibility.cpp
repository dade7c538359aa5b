/*
 * Shows the children only while the selection mode is active and the selection controller's moving
 * joint is this very joint object. Controller and mode are both listened to, so a change in either
 * tests the condition again.
 */
#include "Game/BuildingInput/VisibilityFollowers/PrimarySelectionVisibility.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/BuildingInput/SourceLookup.h"
#include "Game/BuildingInput/VisibilityFollowers/JointMatch.h"

namespace Brenvik
{
using namespace SourceLookup;
using JointMatch::Same;

Ref<System::Object> PrimarySelectionVisibility::OnInitialize()
{
    ParentIfMissing(this, joint);
    return UiVisibilityController::OnInitialize();
}

void PrimarySelectionVisibility::FillSources()
{
    FindIfMissing(this, selection);
    // get_Instance is called only when an instance exists; otherwise gate stays null and OnRefresh
    // hides the children.
    if (!gate && SelectionMode::DoesInstanceExist())
        gate = SelectionMode::get_Instance();
    ParentIfMissing(this, joint);
}

void PrimarySelectionVisibility::Listen(bool subscribe)
{
    ListenTo(selection, subscribe);
    ListenTo(gate, subscribe);
}

void PrimarySelectionVisibility::OnRefresh()
{
    SetVisible(Alive(gate) && gate->get_Active() && Alive(selection) && Same(selection->get_MovingJoint(), joint));
}
} // namespace Brenvik
