#pragma once
// BridgeStructure: the bridge as it stands: the registries of real and preview joints and links (the
// controller's lists, which the elements enter and leave themselves) and the questions asked of them:
// which joint stands at a point, the nearest joint or link to a touch, the link between two points, the
// elements, the counts and the cost. It changes no element. Owned by the bridge controller, whose lists
// and prices it reads; model units. Main thread.
#include "Game/BridgeData/LinkTypes.h"
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class BridgeController;
class BridgeElement;
class BridgeJoint;
class BridgeLink;
class LinkTypeCounter;

class BridgeStructure final
{
public:
    using Joints = System::Collections::Generic::List<BridgeJoint>;
    using Links = System::Collections::Generic::List<BridgeLink>;

    explicit BridgeStructure(BridgeController& bridge) : m_Bridge(bridge) {}
    BridgeStructure(const BridgeStructure&) = delete;
    BridgeStructure& operator=(const BridgeStructure&) = delete;

    // Two model points nearer than this are one point (one joint).
    static constexpr float kCoincideDistance = 0.01f;

    // Whether two model points are one: nearer than kCoincideDistance.
    static bool PointsCoincide(Vector2 a, Vector2 b);
    // The point of the segment a-b nearest to the point (a when the segment has no length).
    static Vector2 ClosestPointOnSegment(Vector2 a, Vector2 b, Vector2 point);
    // A joint that is not anchored, or a link that is not a preview.
    static bool CanDelete(Ref<System::Object> element);

    // The first joint of the list (real or preview) other than exclude whose position coincides with the
    // point, in list order; null when there is none.
    Ref<BridgeJoint> FindRealJointAt(Vector2 point, Ref<BridgeJoint> exclude = {});
    Ref<BridgeJoint> FindPreviewJointAt(Vector2 point, Ref<BridgeJoint> exclude = {});
    // Whether a real joint other than exclude stands at the point.
    bool JointExistsAt(Vector2 point, Ref<BridgeJoint> exclude);
    // Nearest real elements; a maxDistance above 0 excludes farther ones; ties keep list order; none:
    // null and the point (0, 0).
    Ref<BridgeJoint> FindNearestJoint(Vector2 point, float maxDistance, Vector2& jointPoint);
    Ref<BridgeLink> FindNearestLink(Vector2 point, float maxDistance, Vector2& linkPoint);
    // The real link between the real joints at a and at b; null without either joint or such a link.
    Ref<BridgeLink> FindLinkBetween(Vector2 a, Vector2 b);

    Ref<Joints> GetJoints(bool preview);
    Ref<Links> GetLinks(bool preview);
    int32_t LinkCount();
    int32_t PreviewLinkCount();
    // Real joints (anchored ones when asked), then real links, as one new list.
    Ref<System::Collections::Generic::List<BridgeElement>> GetElements(bool includeAnchored);

    // The lists of the element's kind (its preview flag) take it in or let it go; a link that leaves
    // detaches from its joints.
    void RegisterJoint(Ref<BridgeJoint> joint);
    void UnregisterJoint(Ref<BridgeJoint> joint);
    void RegisterLink(Ref<BridgeLink> link);
    void UnregisterLink(Ref<BridgeLink> link);

    // The price of the real elements (with the preview ones when asked), each link counted by type in the
    // counter; while the bridge is simulated, the cost saved when it started.
    enum class CostScope : int32_t
    {
        Real,
        WithPreview,
    };
    int32_t ComputeCost(Ref<LinkTypeCounter> counter, CostScope scope);
    // The real elements' price, counted in a counter of its own.
    int32_t ComputeCost();

private:
    Ref<BridgeJoint> FindJointIn(Joints& list, const BridgeJoint* exclude, Vector2 point);

    BridgeController& m_Bridge;
};
} // namespace Brenvik
