/*
 * Looks up, lists and prices the joints and links held in the bridge controller's lists, reading
 * them afresh on each call, with no index or cache. Point queries take two routes: FindJointIn
 * stops at the first joint that coincides with the point, while Nearest walks the whole list for
 * the smallest distance. FindLinkBetween builds on the first route and then follows the links
 * attached to the joint it found. Registration and removal choose the real or the preview list by
 * the element's preview flag, so that flag must be set before registering and stay unchanged until
 * the element is unregistered.
 */
#include "Game/Bridge/BridgeStructure.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/BridgeData/LinkTypeCounter.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <limits>

namespace Brenvik
{
namespace BridgeStructureDetail
{
// The nearest of a list by a point each element offers; maxDistance above 0 drops farther ones.
template <class Element, class PointOf>
Ref<Element> Nearest(System::Collections::Generic::List<Element>& list, Vector2 point, float maxDistance,
                     Vector2& nearestPoint, PointOf pointOf)
{
    // Stays null, with nearestPoint at zero, when the list is empty or every element is dropped.
    Ref<Element> best;
    float bestDistance = std::numeric_limits<float>::infinity();
    nearestPoint = Vector2{};
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        Ref<Element> element = list[i];
        const Vector2 candidate = pointOf(*element);
        const float distance = (candidate - point).get_magnitude();
        // A candidate exactly at maxDistance still counts. The >= keeps the earlier of two equally
        // near elements, and it also drops a candidate at infinity, since bestDistance starts
        // there.
        if ((maxDistance > 0.0f && distance > maxDistance) || distance >= bestDistance)
            continue;
        best = element;
        bestDistance = distance;
        nearestPoint = candidate;
    }
    return best;
}
} // namespace BridgeStructureDetail
using namespace BridgeStructureDetail;
using QuarnEngine::Object;

bool BridgeStructure::PointsCoincide(Vector2 a, Vector2 b)
{
    return (a - b).get_magnitude() < kCoincideDistance;
}

Vector2 BridgeStructure::ClosestPointOnSegment(Vector2 a, Vector2 b, Vector2 point)
{
    const Vector2 ab = b - a;
    const float squaredLength = ab.x * ab.x + ab.y * ab.y;
    // Ends at the same place would make the division below 0 / 0.
    if (squaredLength == 0.0f)
        return a;
    // The projection of the point onto the line, as a fraction of a-b. With a (0, 0) and b (4, 0),
    // the point (1, 2) gives 4 / 16 = 0.25 and so (1, 0); the point (5, 3) gives 20 / 16 = 1.25,
    // which the clamp turns into 1, the end b.
    const float t = ((point.x - a.x) * ab.x + (point.y - a.y) * ab.y) / squaredLength;
    return a + ab * std::clamp(t, 0.0f, 1.0f);
}

bool BridgeStructure::CanDelete(Ref<System::Object> element)
{
    if (Ref<BridgeJoint> joint = ScriptRuntime::As<BridgeJoint>(element.Get()))
        return !joint->anchored;
    if (Ref<BridgeLink> link = ScriptRuntime::As<BridgeLink>(element.Get()))
        return !link->preview;
    return false;
}

Ref<BridgeJoint> BridgeStructure::FindJointIn(Joints& list, const BridgeJoint* exclude, Vector2 point)
{
    // Asked twice for every link a model loads, over every joint: the walk takes no references.
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        BridgeJoint* joint = list[i].Get();
        const float dx = joint->position.x - point.x;
        const float dy = joint->position.y - point.y;
        // The same strict limit as PointsCoincide, compared in squares to spare the root: offsets
        // of 0.006 on both axes give 0.000072, below 0.0001, and match. A null exclude leaves no
        // joint out.
        if (joint != exclude && dx * dx + dy * dy < kCoincideDistance * kCoincideDistance)
            return Ref<BridgeJoint>(joint);
    }
    return Ref<BridgeJoint>();
}

Ref<BridgeJoint> BridgeStructure::FindRealJointAt(Vector2 point, Ref<BridgeJoint> exclude)
{
    return FindJointIn(*m_Bridge.joints, exclude.Get(), point);
}

Ref<BridgeJoint> BridgeStructure::FindPreviewJointAt(Vector2 point, Ref<BridgeJoint> exclude)
{
    return FindJointIn(*m_Bridge.previewJoints, exclude.Get(), point);
}

Ref<BridgeJoint> BridgeStructure::FindNearestJoint(Vector2 point, float maxDistance, Vector2& jointPoint)
{
    return Nearest(*m_Bridge.joints, point, maxDistance, jointPoint,
                   [](BridgeJoint& candidate) { return candidate.GetPosition(); });
}

Ref<BridgeLink> BridgeStructure::FindNearestLink(Vector2 point, float maxDistance, Vector2& linkPoint)
{
    return Nearest(*m_Bridge.links, point, maxDistance, linkPoint,
                   [point](BridgeLink& candidate)
                   {
                       // A link lacking a joint has no segment to measure; the infinite point
                       // makes Nearest pass it over even without a distance limit.
                       if (!candidate.GetJoint(0) || !candidate.GetJoint(1))
                           return Vector2{std::numeric_limits<float>::infinity(),
                                          std::numeric_limits<float>::infinity()};
                       return ClosestPointOnSegment(candidate.GetJoint(0)->GetPosition(),
                                                    candidate.GetJoint(1)->GetPosition(), point);
                   });
}

Ref<BridgeLink> BridgeStructure::FindLinkBetween(Vector2 a, Vector2 b)
{
    Ref<BridgeJoint> atA = FindRealJointAt(a);
    Ref<BridgeJoint> atB = FindRealJointAt(b);
    if (!atA || !atB)
        return nullptr;
    Ref<Links> attached = atA->GetLinks();
    for (int32_t i = 0; i < attached->Count(); ++i)
    {
        Ref<BridgeLink> link = (*attached)[i];
        // The link comes from the list of the joint at a, so only its other end is in question.
        // Either index may hold that end, because links are stored with their ends ordered by
        // position, not in the order the caller names them.
        if (Object::op_Equality(link->GetJoint(0), atB) || Object::op_Equality(link->GetJoint(1), atB))
            return link;
    }
    return nullptr;
}

Ref<BridgeStructure::Joints> BridgeStructure::GetJoints(bool preview)
{
    // The controller's own list, not a copy: registering or unregistering during a walk shifts its
    // entries.
    return preview ? m_Bridge.previewJoints : m_Bridge.joints;
}

Ref<BridgeStructure::Links> BridgeStructure::GetLinks(bool preview)
{
    return preview ? m_Bridge.previewLinks : m_Bridge.links;
}

int32_t BridgeStructure::LinkCount()
{
    return m_Bridge.links->Count();
}

int32_t BridgeStructure::PreviewLinkCount()
{
    return m_Bridge.previewLinks->Count();
}

Ref<System::Collections::Generic::List<BridgeElement>> BridgeStructure::GetElements(bool includeAnchored)
{
    // Being a separate list, it can be walked while its elements are removed from the bridge.
    Ref<System::Collections::Generic::List<BridgeElement>> elements =
        ScriptRuntime::New<System::Collections::Generic::List<BridgeElement>>();
    Joints& joints = *m_Bridge.joints;
    Links& links = *m_Bridge.links;
    for (int32_t i = 0; i < joints.Count(); ++i)
        if (includeAnchored || !joints[i]->anchored)
            elements->Add(Ref<BridgeElement>(joints[i].Get()));
    for (int32_t i = 0; i < links.Count(); ++i)
        elements->Add(Ref<BridgeElement>(links[i].Get()));
    return elements;
}

void BridgeStructure::RegisterJoint(Ref<BridgeJoint> joint)
{
    GetJoints(joint->preview)->Add(joint);
}

void BridgeStructure::UnregisterJoint(Ref<BridgeJoint> joint)
{
    GetJoints(joint->preview)->Remove(joint);
}

void BridgeStructure::RegisterLink(Ref<BridgeLink> link)
{
    GetLinks(link->preview)->Add(link);
}

void BridgeStructure::UnregisterLink(Ref<BridgeLink> link)
{
    Links& list = *GetLinks(link->preview);
    // The list's equality of two non-null engine objects is their identity (and it never finds a null
    // entry equal to a link): an identity scan removes the same entry without a virtual equality test
    // with every link of the list at each removal, hundreds at a bridge load.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list[i].Get() == link.Get())
        {
            // Stops after one removal, as later entries have moved down an index.
            list.RemoveAt(i);
            break;
        }
    // Runs even when the scan found no entry. MovePreviewLink empties the free end's slot before
    // unregistering, so that this step leaves that joint in place.
    link->DetachFromJoints();
}

bool BridgeStructure::JointExistsAt(Vector2 point, Ref<BridgeJoint> exclude)
{
    return static_cast<bool>(FindRealJointAt(point, exclude));
}

int32_t BridgeStructure::ComputeCost()
{
    return ComputeCost(ScriptRuntime::New<LinkTypeCounter>(), CostScope::Real);
}

int32_t BridgeStructure::ComputeCost(Ref<LinkTypeCounter> counter, CostScope scope)
{
    // Returns before the counter is touched: during simulation it keeps its earlier counts, and
    // scope has no effect.
    if (m_Bridge.simulating)
        return m_Bridge.savedCost;
    if (!counter)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("The cost was asked for without a type counter"),
                                     Ref<QuarnEngine::Object>(&m_Bridge));
        // Lets the price still be worked out; the counts stay in this local counter and do not
        // reach the caller.
        counter = ScriptRuntime::New<LinkTypeCounter>();
    }
    // Cleared once here, not in addKind, so that the real and preview passes add up in one
    // counter.
    counter->Reset();
    int32_t sum = 0;
    const auto addKind = [&sum, &counter](Links& linkList, Joints& jointList)
    {
        for (int32_t i = 0; i < linkList.Count(); ++i)
        {
            Ref<BridgeLink> link = linkList[i];
            if (!link)
                continue;
            // Only the price depends on alive; the type count does not. Two live links at 100 and
            // a dead one at 50 give a sum of 200 and three counted links.
            if (link->alive)
                sum += link->GetCost();
            counter->Increment(link->LinkType);
        }
        for (int32_t i = 0; i < jointList.Count(); ++i)
            if (jointList[i] && jointList[i]->alive)
                sum += jointList[i]->GetCost();
    };
    addKind(*m_Bridge.links, *m_Bridge.joints);
    if (scope == CostScope::WithPreview)
        addKind(*m_Bridge.previewLinks, *m_Bridge.previewJoints);
    return sum;
}
} // namespace Brenvik
