#include "Game/Bridge/JointMove.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"

namespace Brenvik
{
void JointMove::Ctor(Vector2 position, Ref<LinkInfos> infos, Ref<BridgeJoint> movedJoint, Ref<Links> movedLinks)
{
    startPosition = position;
    startLinks = infos;
    joint = movedJoint;
    links = movedLinks;
    candidates = ScriptRuntime::New<Joints>();
}

bool JointMove::AllLinksValid()
{
    for (int32_t i = 0; i < links->Count(); ++i)
    {
        // A slot emptied by a commit that removed its invalid link holds nothing invalid.
        Ref<BridgeLink> link = (*links)[i];
        if (link && !link->get_IsValid())
            return false;
    }
    return true;
}

void JointMove::SetLinksValid(bool value)
{
    for (int32_t i = 0; i < links->Count(); ++i)
        (*links)[i]->set_IsValid(value);
}
} // namespace Brenvik
