#pragma once
// JointMove: one joint being moved by hand, from the long press that picked it up until the release that
// commits or cancels it: where the joint stood, what its links were then (LinkInfo), the joint, its live
// links (the rebuilt ones after a commit), the joints a link from it could reach, and whether the drag has
// passed its start threshold. Owned by the SelectionController. Model units. Main thread only.
#include "Game/BridgeData/LinkTypes.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class BridgeJoint;
class BridgeLink;

// What a link was: drivable or not, its type and the grid points of its first and second joint.
struct LinkInfo
{
    SCRIPT_STRUCT(LinkInfo)
    bool isDrivable = false;
    LinkType type = LinkType::None;
    Vector2 start{};
    Vector2 end{};
};

class JointMove final : public System::Object
{
    SCRIPT_CLASS(JointMove, System::Object)

public:
    using LinkInfos = System::Collections::Generic::List<LinkInfo>;
    using Links = System::Collections::Generic::List<BridgeLink>;
    using Joints = System::Collections::Generic::List<BridgeJoint>;

    void Ctor(Vector2 position, Ref<LinkInfos> infos, Ref<BridgeJoint> movedJoint, Ref<Links> movedLinks);

    // No link of the move is invalid (no links at all counts as valid).
    bool AllLinksValid();
    // Every link of the move takes the value; a missing entry raises NullReferenceException.
    void SetLinksValid(bool value);

    Vector2 startPosition{};
    Ref<LinkInfos> startLinks;
    Ref<BridgeJoint> joint;
    Ref<Links> links;
    Ref<Joints> candidates;
    bool moved = false;
};
} // namespace Brenvik
