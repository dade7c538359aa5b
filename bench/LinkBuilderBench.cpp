// Building by hand on a 200-link bridge, each side beside its peer in one binary (what each
// benchmark times: at its function). The bridge: a truss of 50 bays (103 joints, 202 links: one joint
// carries six) over a level of 50 ground colliders. Goals: each under 2,000 us (an eighth of a 60 Hz
// frame) and at most 3x its peer. Every iteration ends as the frame would (a world step of no time
// pairs new fixtures, the safe point frees what was released), on both sides. `--check-goals` times
// the sides interleaved and exits 1 when a goal is missed; `--count-steps N` runs N of each side
// (subject drag, peer drag, subject step, peer step) for callgrind.
#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/Bridge/LinkBuilder.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/BridgeData/BuildingSettings.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelState/LevelStateScene.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Libraries/LevelModel/Messages/BridgeMessages.h"
#include "Runtime/Math/Random/Rand.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/World.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "bench/CheckResult.h"
#include "bench/CountedSteps.h"
#include "bench/GameBenchEngine.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/TrussBridgeLevel.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace LinkBuilderBench
{
using GameBenchEngine::MakeObject;
using KolvaneProtocolBuffersModel::BridgeModelMessage;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
// The drag starts on a top joint and its end swings between two free grid points above the truss.
constexpr Vector2 kDragStart{20.0f, 2.0f};
constexpr Vector2 kDragEnds[2] = {{21.0f, 3.5f}, {22.0f, 4.0f}};
// The moved joint (six links) steps between its place and half a grid step up.
constexpr Vector2 kMovedJoint{40.0f, 0.0f};
constexpr Vector2 kMoveSteps[2] = {{40.0f, 0.5f}, {40.0f, 0.0f}};

// The truss, and two braces under the moved joint.
Ref<BridgeModelMessage> MakeBridge()
{
    Ref<BridgeModelMessage> model = TrussBridgeLevel::MakeTruss();
    TrussBridgeLevel::AddSegment(*model, Vector2{39, -1}, kMovedJoint);
    TrussBridgeLevel::AddSegment(*model, kMovedJoint, Vector2{41, -1});
    return model;
}

// The same bridge as plain arrays, checked and edited as the controller does, with the level's ray
// casts made on the b2World.
struct Peer
{
    struct Link
    {
        int a, b;
        int type;
        bool drivable;
    };
    // Where a link is shown: its scene position, angle (degrees), x scale and length in length units.
    struct Placement
    {
        Vector2 start, end;
        Vector2 position;
        float angle;
        float xScale;
        float quantisedLength;
    };
    // The preview link of a drag, as the controller makes it: ordered end points, the drivable decision,
    // the prefab slot, the depth, the placement and the validity shown.
    struct PreviewLink
    {
        Vector2 start, end;
        int first, second; // real joints at the ends, or -1 for a preview joint
        bool drivable;
        int prefabSlot;
        float depth;
        float weight;
        bool valid;
        Placement placement;
    };
    std::vector<Vector2> joints;
    std::vector<Link> links;
    std::vector<std::vector<int>> jointLinks;
    std::vector<float> jointMass;
    std::vector<Placement> placements;
    std::vector<Vector2> previewJoints;
    std::vector<PreviewLink> previewLinks;
    std::vector<int> candidates;
    std::vector<char> excluded;
    std::vector<unsigned char> linkValid;
    std::vector<int> movedLinks;
    std::unordered_set<const b2Body*> ground;
    b2World* world = nullptr;
    int linkType = 2;
    float maxLength = 4.0f;
    float massPerLength = 1.0f;
    float crossingAngleLimit = 10.0f;
    float crossingDistance = 0.35f;
    float slopeLimit = 45.0f;
    float bendLimit = 20.0f;
    float minPlacementMove = 0.05f;
    float lengthUnit = 1.0f;
    int lengthDivisor = 1;
    int maxLinkCount = 1000;
    int moved = -1;
    int dragJoint = -1;
    int endIndex = 0;
    int stepIndex = 0;
    Vector2 dragEnd{};
    Vector2 lastLinkEnd{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    Vector2 lastGridPoint{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    int effects = 0;

    static bool Coincide(Vector2 a, Vector2 b) { return (a - b).get_magnitude() < 0.01f; }
    static bool Equal(Vector2 a, Vector2 b) { return (a - b).get_sqrMagnitude() < 1e-10f; }
    static float AngleBetween(Vector2 a, Vector2 b)
    {
        const float denominator = std::sqrt(a.get_sqrMagnitude() * b.get_sqrMagnitude());
        if (denominator < 1e-15f)
            return 0.0f;
        return std::acos(std::clamp((a.x * b.x + a.y * b.y) / denominator, -1.0f, 1.0f)) * 57.29578f;
    }
    static float LineAngle(Vector2 a, Vector2 b)
    {
        const float angle = AngleBetween(a, b);
        return std::min(angle, 180.0f - angle);
    }
    bool EndTooClose(Vector2 x, Vector2 s1, Vector2 s2) const
    {
        return Brenvik::BridgeLink::EndTooClose(x, s1, s2, crossingDistance); // plain arithmetic
    }
    bool CrossesAtSharedEnd(Vector2 p1, Vector2 p2, Vector2 q1, Vector2 q2) const
    {
        const bool u = Equal(p1, q1) || Equal(p1, q2);
        const bool v = Equal(p2, q1) || Equal(p2, q2);
        if (u && v)
            return true;
        const float angle = AngleBetween(p2 - p1, q2 - q1);
        if (std::min(angle, 180.0f - angle) >= crossingAngleLimit)
            return false;
        return (!u && EndTooClose(p1, q1, q2)) || (!v && EndTooClose(p2, q1, q2));
    }
    // Whether the link from p to q blocks the candidate a-b: the controller's box pre-test, then the
    // link's crossing test.
    bool Blocks(Vector2 p, Vector2 q, Vector2 a, Vector2 b) const
    {
        const float reach = crossingDistance + 0.01f;
        if (std::max(p.x, q.x) < std::min(a.x, b.x) - reach || std::min(p.x, q.x) > std::max(a.x, b.x) + reach ||
            std::max(p.y, q.y) < std::min(a.y, b.y) - reach || std::min(p.y, q.y) > std::max(a.y, b.y) + reach)
            return false;
        if (Coincide(p, q))
            return false;
        return CrossesAtSharedEnd(p, q, a, b) || CrossesAtSharedEnd(a, b, p, q);
    }
    class GroundRay final : public b2RayCastCallback
    {
    public:
        explicit GroundRay(const std::unordered_set<const b2Body*>& groundBodies) : m_Ground(groundBodies) {}
        float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override
        {
            hit = hit || m_Ground.count(fixture->GetBody()) != 0;
            return 1.0f; // every fixture on the ray, as the layer's query collects them
        }
        bool hit = false;

    private:
        const std::unordered_set<const b2Body*>& m_Ground;
    };
    bool CrossesLevel(Vector2 a, Vector2 b) const
    {
        const b2Vec2 from{2.0f * a.x, 2.0f * a.y};
        const b2Vec2 to{2.0f * b.x, 2.0f * b.y};
        GroundRay forward(ground);
        world->RayCast(&forward, from, to);
        if (forward.hit)
            return true;
        GroundRay back(ground);
        world->RayCast(&back, to, from);
        return back.hit;
    }
    Brenvik::LinkRefusal Validate(int exclude, bool includePreview, Vector2 a, Vector2 b) const
    {
        const float d = (b - a).get_magnitude();
        if (d < 0.49f || d > maxLength + 0.01f)
            return Brenvik::LinkRefusal::BadLength;
        for (size_t i = 0; i < links.size(); ++i)
            if (static_cast<int>(i) != exclude && Blocks(joints[links[i].a], joints[links[i].b], a, b))
                return Brenvik::LinkRefusal::Crosses;
        for (size_t i = 0; includePreview && i < previewLinks.size(); ++i)
            if (Blocks(previewLinks[i].start, previewLinks[i].end, a, b))
                return Brenvik::LinkRefusal::Crosses;
        if (CrossesLevel(a, b))
            return Brenvik::LinkRefusal::Crosses;
        const int counted = static_cast<int>(links.size()) - (moved >= 0 ? 1 : 0);
        return counted >= maxLinkCount ? Brenvik::LinkRefusal::LimitReached : Brenvik::LinkRefusal::None;
    }
    int FindJoint(Vector2 p, int exclude) const
    {
        for (size_t i = 0; i < joints.size(); ++i)
            if (static_cast<int>(i) != exclude && Coincide(joints[i], p))
                return static_cast<int>(i);
        return -1;
    }
    bool HasPreviewJoint(Vector2 p) const
    {
        for (const Vector2 joint : previewJoints)
            if (Coincide(joint, p))
                return true;
        return false;
    }
    // The nearest real joint within the distance of the point, or -1.
    int NearestJoint(Vector2 p, float within) const
    {
        int best = -1;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (size_t i = 0; i < joints.size(); ++i)
        {
            const float distance = (joints[i] - p).get_magnitude();
            if (distance <= within && distance < bestDistance)
            {
                best = static_cast<int>(i);
                bestDistance = distance;
            }
        }
        return best;
    }
    // The grid corner (or nearby joint) within reach of the start whose direction is nearest the target's.
    Vector2 FindBestGridPoint(Vector2 start, Vector2 target) const
    {
        const float x1 = std::floor(target.x / 0.5f) * 0.5f, y1 = std::floor(target.y / 0.5f) * 0.5f;
        const float x2 = std::ceil(target.x / 0.5f) * 0.5f, y2 = std::ceil(target.y / 0.5f) * 0.5f;
        Vector2 corners[5] = {{x1, y2}, {x2, y2}, {x1, y1}, {x2, y1}, {}};
        int count = 4;
        if (const int near = NearestJoint(target, 0.5f); near >= 0)
            corners[count++] = joints[near];
        const Vector2 direction = target - start;
        const float reach = direction.get_magnitude() + 0.005f;
        Vector2 best{};
        float bestAngle = std::numeric_limits<float>::infinity();
        for (int i = 0; i < count; ++i)
        {
            const Vector2 offset = corners[i] - start;
            if (offset.get_magnitude() > reach)
                continue;
            const float angle = AngleBetween(offset, direction);
            if (angle < bestAngle)
            {
                bestAngle = angle;
                best = corners[i];
            }
        }
        return best;
    }
    // A type 1 or 2 link is drivable when it is not steeper than the slope limit and bends by no more
    // than the bend limit against any drivable link at a real joint of its ends.
    bool DecideDrivable(int type, Vector2 start, Vector2 end) const
    {
        if (type != 1 && type != 2)
            return false;
        const Vector2 direction = end - start;
        if (LineAngle(direction, Vector2{1.0f, 0.0f}) > slopeLimit)
            return false;
        for (const Vector2 point : {start, end})
        {
            const int joint = FindJoint(point, -1);
            if (joint < 0)
                continue;
            for (const int k : jointLinks[joint])
                if (links[k].drivable && LineAngle(direction, joints[links[k].b] - joints[links[k].a]) > bendLimit)
                    return false;
        }
        return true;
    }
    // Whether a link of the same kind already ends at either point.
    bool Continues(int type, Vector2 start, Vector2 end) const
    {
        const int kind = type == 1 ? 2 : type;
        for (const Link& link : links)
            if (link.type == kind)
                for (const int j : {link.a, link.b})
                    if (Coincide(joints[j], start) || Coincide(joints[j], end))
                        return true;
        return false;
    }
    static int PrefabSlot(int type, bool drivable, bool continues)
    {
        if (type == 3)
            return 4;
        if (type == 2)
            return drivable ? 6 : continues ? 2 : 3;
        return drivable ? 5 : continues ? 0 : 1;
    }
    static float DepthOffset(Vector2 start, Vector2 end)
    {
        const float angle = AngleBetween(start, end);
        Rand draw(static_cast<int32_t>(start.y + std::nearbyint(start.x + angle)));
        return draw.Range(-1.0f, 1.0f) * 0.05f;
    }
    Placement Place(Vector2 start, Vector2 end) const
    {
        const Vector2 delta = end - start;
        const float length = delta.get_magnitude();
        return Placement{start,
                         end,
                         start * 2.0f,
                         std::atan2(delta.y, delta.x) * 57.29578f,
                         2.0f * length,
                         std::nearbyint(length / lengthUnit) /
                             static_cast<float>(lengthDivisor)};
    }
    // The link moved with its joints unless both ends stay within the least move.
    void Follow(int k)
    {
        const Vector2 start = joints[links[k].a], end = joints[links[k].b];
        const Placement& was = placements[k];
        const float least = links[k].drivable ? 0.01f : minPlacementMove;
        if ((start - was.start).get_sqrMagnitude() >= least * least ||
            (end - was.end).get_sqrMagnitude() >= least * least)
            placements[k] = Place(start, end);
    }
    // The preview link between the two points; answers the real joint at its far end from the drag
    // joint, or -1 when that end is a preview joint.
    int AddPreviewLink(Vector2 pointA, Vector2 pointB, bool valid)
    {
        Vector2 start = pointA, end = pointB;
        if (start.x > end.x + 0.01f || (std::fabs(start.x - end.x) <= 0.01f && start.y > end.y))
            std::swap(start, end);
        PreviewLink link{};
        link.start = start;
        link.end = end;
        link.first = FindJoint(start, -1);
        link.second = FindJoint(end, -1);
        const bool bothExisted = link.first >= 0 && link.second >= 0;
        for (const Vector2 point : {start, end})
            if (FindJoint(point, -1) < 0 && !HasPreviewJoint(point))
                previewJoints.push_back(point);
        link.drivable = DecideDrivable(linkType, start, end);
        link.prefabSlot = PrefabSlot(linkType, link.drivable, Continues(linkType, start, end));
        link.depth = DepthOffset(start, end);
        link.placement = Place(start, end);
        link.weight = massPerLength * (end - start).get_magnitude();
        link.valid = valid;
        for (const int joint : {link.first, link.second})
            if (joint >= 0)
                jointMass[joint] += link.weight * 0.5f;
        if (bothExisted && valid && !(pointB == lastLinkEnd))
            ++effects;
        lastLinkEnd = pointB;
        previewLinks.push_back(link);
        return link.first == dragJoint ? link.second : link.first;
    }
    void ClearPreview()
    {
        for (const PreviewLink& link : previewLinks)
            for (const int joint : {link.first, link.second})
                if (joint >= 0)
                    jointMass[joint] -= link.weight * 0.5f;
        previewLinks.clear();
        previewJoints.clear();
    }
    // The joints a road from the point could reach, leaving out the joint itself and those it links to.
    void CollectCandidates(int from, Vector2 at, int linkedTo)
    {
        candidates.clear();
        std::fill(excluded.begin(), excluded.end(), 0);
        if (from >= 0)
        {
            excluded[from] = 1;
            for (const int k : jointLinks[from])
                excluded[links[k].a == from ? links[k].b : links[k].a] = 1;
        }
        if (linkedTo >= 0)
            excluded[linkedTo] = 1;
        for (size_t i = 0; i < joints.size(); ++i)
            if (!excluded[i] && Validate(-1, true, at, joints[i]) == Brenvik::LinkRefusal::None)
                candidates.push_back(static_cast<int>(i));
    }
    void DragUpdate(Vector2 start, Vector2 end)
    {
        ClearPreview();
        dragEnd = end;
        if (Coincide(start, end))
        {
            CollectCandidates(dragJoint, start, -1);
            return;
        }
        if (FindJoint(start, -1) < 0)
            previewJoints.push_back(start);
        const Vector2 reach = end - start;
        if (reach.get_magnitude() > maxLength + 0.01f)
            dragEnd = FindBestGridPoint(start, start + reach.get_normalized() * maxLength);
        const bool valid = Validate(-1, false, start, dragEnd) == Brenvik::LinkRefusal::None;
        const int endJoint = AddPreviewLink(start, dragEnd, valid);
        CollectCandidates(endJoint, dragEnd, dragJoint);
    }
    void MoveStep(Vector2 p)
    {
        joints[moved] = p;
        for (const int k : movedLinks)
            Follow(k);
        for (size_t k = 0; k < movedLinks.size(); ++k)
        {
            const Link& link = links[movedLinks[k]];
            linkValid[k] = Validate(movedLinks[k], false, joints[link.a], joints[link.b]) == Brenvik::LinkRefusal::None;
        }
        CollectCandidates(moved, p, -1);
        if (FindJoint(p, moved) >= 0 && !(p == lastGridPoint))
            ++effects;
        lastGridPoint = p;
    }
};

struct Scene
{
    Ref<Brenvik::FarseerWorld> owner;
    Ref<Brenvik::SimulationStepper> stepper;
    Ref<Brenvik::BridgeController> controller;
    Ref<Brenvik::LinkBuilder> builder;
    Ref<Brenvik::SelectionController> movement;
    Ref<Brenvik::Session::SelectionManager> selection;
    Ref<Brenvik::BridgeJoint> dragStart;
    int movedJoint = -1; // the moved joint's index in the peer's arrays
    int endIndex = 0;
    int stepIndex = 0;
    Peer peer;

    void Create()
    {
        TrussBridgeLevel::Level level;
        level.Create();
        owner = level.owner;
        stepper = level.stepper;
        controller = level.controller;
        // The level state as a level scene brings it (the broadcaster resolves its level source, finish
        // detector and selection), in the building state.
        auto prerequisites = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::CatalogEntry>>();
        Ref<Brenvik::LevelEntry> entry = ScriptRuntime::New<Brenvik::LevelEntry>(
            System::String::FromUtf8("level"), Ref<System::Object>(), Ref<System::Object>(), prerequisites, 1, 1, 0);
        entry->layout = ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelDocumentMessage>();
        Brenvik::MakeLevelState(MakeObject("states"), entry).broadcaster->state = Brenvik::LevelState::kBuilding;
        controller->LoadBridge(MakeBridge());
        FinishFrame();

        Ref<QuarnEngine::GameObject> tools = MakeObject("building");
        tools->SetActive(false);
        tools->AddComponent<Brenvik::BuildingSettings>();
        tools->AddComponent<Brenvik::SelectionMode>();
        selection = tools->AddComponent<Brenvik::Session::SelectionManager>();
        builder = tools->AddComponent<Brenvik::LinkBuilder>();
        builder->controller = controller;
        movement = tools->AddComponent<Brenvik::SelectionController>();
        // Joint moves start only with the tutorial's permission 20, which a level outside a tutorial gives.
        Ref<Brenvik::TutorialPermissions> permissions = tools->AddComponent<Brenvik::TutorialPermissions>();
        permissions->set_Permission20(true);
        tools->SetActive(true);
        builder->Start(); // no player loop runs here: the builder's start step by hand
        movement->controller = controller;
        movement->linkBuilder = builder;
        movement->buildSettings = QuarnEngine::Object::FindObjectOfType<Brenvik::BuildingSettings>();
        movement->selectionMode = Brenvik::SelectionMode::get_Instance();
        movement->selection = selection;
        movement->permissions = permissions;
        dragStart = controller->Structure().FindRealJointAt(kDragStart);

        // The peer's copy of the bridge.
        std::unordered_map<const Brenvik::BridgeJoint*, int> index;
        for (int32_t i = 0; i < controller->joints->Count(); ++i)
        {
            index[(*controller->joints)[i].Get()] = i;
            peer.joints.push_back((*controller->joints)[i]->GetPosition());
        }
        for (int32_t i = 0; i < controller->links->Count(); ++i)
        {
            Ref<Brenvik::BridgeLink> link = (*controller->links)[i];
            const int a = index.at(link->GetJoint(0).Get());
            const int b = index.at(link->GetJoint(1).Get());
            if (a == index.at(controller->Structure().FindRealJointAt(kMovedJoint).Get()) ||
                b == index.at(controller->Structure().FindRealJointAt(kMovedJoint).Get()))
                peer.movedLinks.push_back(i);
            peer.links.push_back(Peer::Link{a, b, Brenvik::LinkTypes::ToKind(link->LinkType), link->IsDrivable});
            peer.lengthUnit = link->lengthUnit;
            peer.lengthDivisor = link->lengthDivisor;
        }
        peer.jointLinks.resize(peer.joints.size());
        peer.jointMass.resize(peer.joints.size());
        for (size_t k = 0; k < peer.links.size(); ++k)
        {
            const Peer::Link& link = peer.links[k];
            peer.jointLinks[link.a].push_back(static_cast<int>(k));
            peer.jointLinks[link.b].push_back(static_cast<int>(k));
            peer.placements.push_back(peer.Place(peer.joints[link.a], peer.joints[link.b]));
        }
        peer.moved = -1;
        movedJoint = index.at(controller->Structure().FindRealJointAt(kMovedJoint).Get());
        peer.dragJoint = index.at(dragStart.Get());
        peer.excluded.resize(peer.joints.size());
        peer.linkValid.resize(peer.movedLinks.size());
        peer.world = owner->get_World()->GetNative();
        for (const Ref<Brenvik::FarseerRigidbody>& body : level.ground)
            peer.ground.insert(body->get_body()->GetNative());
        peer.linkType = Brenvik::LinkTypes::ToKind(builder->GetLinkType());
        peer.maxLength = controller->GetMaxLength(builder->GetLinkType());
        peer.massPerLength = controller->GetMassPerLength(builder->GetLinkType());
        peer.slopeLimit = controller->slopeSettings->slopeLimit;
        peer.bendLimit = controller->slopeSettings->bendLimit;
        peer.minPlacementMove = controller->minPlacementMove;
        peer.crossingAngleLimit = controller->crossingAngleLimit;
        peer.crossingDistance = controller->crossingDistance;
        peer.maxLinkCount = controller->maxLinkCount;
    }
    void FinishFrame()
    {
        owner->get_World()->GetNative()->Step(0.0f, 8, 3);
        ScriptRuntime::DrainDeferredReleases();
    }
    // The builder dragging from the start joint (a joint move in progress is put back first).
    void ReadyToDrag()
    {
        if (movement->move)
            movement->CancelMove();
        if (peer.moved >= 0)
        {
            peer.joints[peer.moved] = kMovedJoint;
            for (const int k : peer.movedLinks)
                peer.Follow(k);
        }
        peer.moved = -1;
        if (!builder->IsDragging())
        {
            builder->BeginDrag(dragStart);
            builder->EnterDragMode();
        }
    }
    // The moved joint picked up (a drag in progress ends first).
    void ReadyToMove()
    {
        builder->EndDrag();
        peer.ClearPreview();
        if (!movement->move)
        {
            selection->SetPicked(controller->Structure().FindRealJointAt(kMovedJoint));
            movement->BeginMove();
            movement->move->moved = true;
        }
        peer.moved = movedJoint;
        peer.joints[peer.moved] = movement->move->joint->GetPosition();
    }
};

// Both sides must make the same preview (end points, drivable decision, validity shown, depth and
// length), find the same candidates, and give the moved links the same validity and placement, in every
// state the benchmarks visit, or the peer would not be doing the subject's work.
bool SamePreview(Scene& scene)
{
    if (scene.controller->previewLinks->Count() != 1 || scene.peer.previewLinks.size() != 1)
        return false;
    Ref<Brenvik::BridgeLink> shown = (*scene.controller->previewLinks)[0];
    const Peer::PreviewLink& made = scene.peer.previewLinks[0];
    const QuarnEngine::Vector3 at = shown->get_transform()->get_position();
    return shown->GetJoint(0)->GetPosition() == made.start && shown->GetJoint(1)->GetPosition() == made.end &&
           shown->IsDrivable == made.drivable && shown->get_IsValid() == made.valid &&
           std::fabs(at.z - made.depth) < 1e-6f &&
           std::fabs(shown->get_transform()->get_localScale().x - made.placement.xScale) < 1e-5f &&
           static_cast<int>(scene.peer.previewJoints.size()) == scene.controller->previewJoints->Count();
}

bool SameMovedLinks(Scene& scene)
{
    bool same = true;
    for (size_t k = 0; k < scene.peer.movedLinks.size(); ++k)
    {
        const int index = scene.peer.movedLinks[k];
        Ref<Brenvik::BridgeLink> link = (*scene.controller->links)[index];
        const Peer::Placement& placed = scene.peer.placements[index];
        const QuarnEngine::Vector3 at = link->get_transform()->get_position();
        same = same && link->get_IsValid() == (scene.peer.linkValid[k] != 0) &&
               std::fabs(at.x - placed.position.x) < 1e-4f && std::fabs(at.y - placed.position.y) < 1e-4f &&
               std::fabs(link->get_transform()->get_localScale().x - placed.xScale) < 1e-5f;
    }
    return same;
}

void VerifyPeer(Scene& scene)
{
    bool same = true;
    scene.ReadyToDrag();
    for (const Vector2 end : kDragEnds)
    {
        scene.builder->SetEnd(end);
        scene.peer.DragUpdate(kDragStart, end);
        same = same && scene.builder->endCandidates->Count() == static_cast<int32_t>(scene.peer.candidates.size()) &&
               SamePreview(scene);
    }
    scene.ReadyToMove();
    for (const Vector2 p : kMoveSteps)
    {
        scene.movement->MoveJointTo(p);
        scene.peer.MoveStep(p);
        same = same && scene.movement->move->candidates->Count() == static_cast<int32_t>(scene.peer.candidates.size()) &&
               SameMovedLinks(scene);
    }
    scene.FinishFrame();
    CheckResult(same, "the peer's preview, candidates or links differ from the subject's");
}

// After a side's timed drags (or moves): the other side brought to the same end (or point) agrees with it.
void CheckDragsAgree(Scene& scene, const Vector2 end, bool subjectTimed)
{
    if (subjectTimed)
        scene.peer.DragUpdate(kDragStart, end);
    else
        scene.builder->SetEnd(end);
    CheckResult(scene.builder->endCandidates->Count() == static_cast<int32_t>(scene.peer.candidates.size()) &&
                    SamePreview(scene),
                "the drag's preview or candidates differ from the peer's");
    scene.FinishFrame();
}

void CheckMovesAgree(Scene& scene, const Vector2 point, bool subjectTimed)
{
    if (subjectTimed)
        scene.peer.MoveStep(point);
    else
        scene.movement->MoveJointTo(point);
    CheckResult(scene.movement->move->candidates->Count() == static_cast<int32_t>(scene.peer.candidates.size()) &&
                    SameMovedLinks(scene),
                "the move's links or candidates differ from the peer's");
    scene.FinishFrame();
}

Scene& GetScene()
{
    static Scene* const s_Scene = []
    {
        Scene* scene = new Scene();
        scene->Create();
        VerifyPeer(*scene);
        return scene;
    }();
    return *s_Scene;
}

__attribute__((noinline)) void SubjectDrag(Scene& scene)
{
    scene.endIndex ^= 1;
    scene.builder->SetEnd(kDragEnds[scene.endIndex]);
    scene.FinishFrame();
}

__attribute__((noinline)) void PeerDrag(Scene& scene)
{
    scene.peer.endIndex ^= 1;
    scene.peer.DragUpdate(kDragStart, kDragEnds[scene.peer.endIndex]);
    scene.FinishFrame();
}

__attribute__((noinline)) void SubjectStep(Scene& scene)
{
    scene.stepIndex ^= 1;
    scene.movement->MoveJointTo(kMoveSteps[scene.stepIndex]);
    scene.FinishFrame();
}

__attribute__((noinline)) void PeerStep(Scene& scene)
{
    scene.peer.stepIndex ^= 1;
    scene.peer.MoveStep(kMoveSteps[scene.peer.stepIndex]);
    scene.FinishFrame();
}

__attribute__((noinline)) Brenvik::LinkRefusal SubjectValidate(Scene& scene)
{
    const Brenvik::LinkRefusal result = scene.controller->Editing().ValidateLink(
        Brenvik::LinkType::Road, Ref<Brenvik::BridgeLink>(), false, kDragStart, kDragEnds[0]);
    ScriptRuntime::DrainDeferredReleases();
    return result;
}

// One update of a link drag (LinkBuilder.UpdateDrag through SetEnd, the end alternating between two
// grid points above the truss): the preview link and its end joint moved to the new end, the
// candidate validated, the reachable joints from the new end collected. The peers (here and at
// BM_JointMoveStepPeer) do the same preview and grid step over plain arrays: the same link end points,
// grid search, box pre-test and crossing tests, limits as plain loops, and the same two ray casts a
// check made on the b2World directly.
void BM_DragUpdate(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.ReadyToDrag();
    for (auto _ : state)
        SubjectDrag(scene);
    state.counters["candidates"] = scene.builder->endCandidates->Count();
    state.counters["previews"] = scene.controller->previewLinks->Count();
    CheckDragsAgree(scene, kDragEnds[scene.endIndex], true);
}

void BM_DragUpdatePeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.ReadyToDrag();
    for (auto _ : state)
        PeerDrag(scene);
    state.counters["candidates"] = static_cast<double>(scene.peer.candidates.size());
    CheckDragsAgree(scene, kDragEnds[scene.peer.endIndex], false);
}

// One grid step of a moved joint with six links (SelectionController.MoveJointTo, the joint
// alternating between two grid points): every link validated, the reachable joints collected.
void BM_JointMoveStep(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.ReadyToMove();
    for (auto _ : state)
        SubjectStep(scene);
    state.counters["links"] = scene.movement->move->links->Count();
    state.counters["candidates"] = scene.movement->move->candidates->Count();
    CheckMovesAgree(scene, kMoveSteps[scene.stepIndex], true);
}

void BM_JointMoveStepPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.ReadyToMove();
    for (auto _ : state)
        PeerStep(scene);
    state.counters["links"] = static_cast<double>(scene.peer.movedLinks.size());
    state.counters["candidates"] = static_cast<double>(scene.peer.candidates.size());
    CheckMovesAgree(scene, kMoveSteps[scene.peer.stepIndex], false);
}

// One check of the drag's candidate, the validation share.
void BM_ValidateLink(benchmark::State& state)
{
    Scene& scene = GetScene();
    Brenvik::LinkRefusal result = Brenvik::LinkRefusal::None;
    for (auto _ : state)
    {
        result = SubjectValidate(scene);
        benchmark::DoNotOptimize(std::as_const(result));
    }
    state.counters["result"] = static_cast<int32_t>(result);
    CheckResult(result == Brenvik::LinkRefusal::None, "the first drag's link is not valid");
}

BENCHMARK(BM_DragUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragUpdatePeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JointMoveStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JointMoveStepPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateLink)->Unit(benchmark::kMicrosecond);

// The goals as an exit status: 0 when both subjects are under 2,000 us and at most 3x their peers.
int CheckGoals()
{
    Scene& scene = GetScene();
    const auto turn = [&](void (Scene::*ready)(), void (*work)(Scene&))
    {
        return [&scene, ready, work]
        {
            (scene.*ready)();
            return MedianMicroseconds([&] { work(scene); }, 50);
        };
    };
    const bool met = MeetsPairGoals({{"drag update / its peer", 3.0, turn(&Scene::ReadyToDrag, SubjectDrag),
                                      turn(&Scene::ReadyToDrag, PeerDrag), 2000.0},
                                     {"joint move step / its peer", 3.0, turn(&Scene::ReadyToMove, SubjectStep),
                                      turn(&Scene::ReadyToMove, PeerStep), 2000.0}},
                                    kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace LinkBuilderBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return LinkBuilderBench::CheckGoals();
    using namespace LinkBuilderBench;
    if (argc == 3 && std::strcmp(argv[1], "--count-steps") == 0)
    {
        Scene& scene = GetScene();
        scene.ReadyToDrag();
        RunCountedSteps(argc, argv, [&] { SubjectDrag(scene); }, [&] { PeerDrag(scene); });
        scene.ReadyToMove();
        RunCountedSteps(argc, argv, [&] { SubjectStep(scene); }, [&] { PeerStep(scene); });
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
