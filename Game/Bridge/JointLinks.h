#pragma once
// The living links of a joint in the order the joint holds them, visited where the joint keeps them:
// what BridgeJoint::GetLinks lists, without making the list, for the checks of a drag update that ask
// joints for their links every time. The visit must not change the joint's links.
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"

namespace Brenvik::JointLinks
{
// Calls visit(BridgeLink&) for each living link; stops at the first visit that answers true and says
// whether one did.
template <class Visit> bool AnyLiving(BridgeJoint& joint, Visit&& visit)
{
    System::Collections::Generic::List<JointAttachment>& attachments = *joint.attachments;
    for (int32_t i = 0; i < attachments.Count(); ++i)
        if (BridgeLink* link = attachments[i]->link.Get(); link != nullptr && !link->IsNativeObjectGone() && visit(*link))
            return true;
    return false;
}
} // namespace Brenvik::JointLinks
