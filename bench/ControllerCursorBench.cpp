// The building cursor's update over a bridge of 1,000 joints and 1,500 links with 200 placed pad targets,
// beside its peer in one binary: the same searches as plain C++ loops over the same positions (the
// nearest joint, the nearest point on any link, the targets within the radius, each measured on the
// screen through the camera's mapping, reduced here to its scale and offset). Goal: the cursor under
// 0.2 ms a call, as it runs on every pointer move. BM_NearestJointSearch times the bridge's nearest-joint
// search alone, the cursor's largest share. `--check-goals` times the sides interleaved and exits 1 when
// the goal is missed.
#include "Game/BuildingInput/BuildInputBlocker.h"
#include "Game/BuildingInput/ControllerCursor.h"
#include "Game/BuildingInput/OverlayState.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/Input/JointMover.h"
#include "Game/Input/VirtualPointer.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/TutorialPermissions/TutorialPermissions.h"
#include "Game/UiState/UiStateModel.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "Runtime/Camera/Camera.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"
#include "bench/TrussBridgeLevel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace ControllerCursorBench
{
using GameBenchEngine::MakeObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kColumns = 40;
constexpr int kRows = 25;        // 1,000 joints two model units apart
constexpr int kLinks = 1500;     // every row's 39 horizontal links, then verticals
constexpr int kTargets = 200;
constexpr float kScreenWidth = 1920.0f;
constexpr float kScreenHeight = 1080.0f;
// Pointer positions that alternate between a joint, a link's middle and open ground.
constexpr Vector2 kPointerWorld[3] = {{40.0f, 20.0f}, {42.0f, 24.0f}, {41.0f, 21.3f}};

// Gives the camera a fixed screen size with no window involved, so pixel distances come out the
// same on every run.
Vector2f BenchScreen()
{
    return Vector2f(kScreenWidth, kScreenHeight);
}

// The peer's world-to-screen mapping: the camera's, which for a lens facing the plane is a scale and an
// offset.
struct Mapping
{
    // Pixels per world unit, one factor for both axes. With a scale of 18 and an offset of (240,
    // 108), world (40, 20) lands on pixel (960, 468).
    float scale = 1.0f;
    Vector2 offset{};
    Vector2 ToScreen(Vector2 world) const { return Vector2{world.x * scale + offset.x, world.y * scale + offset.y}; }
};

struct Peer
{
    std::vector<Vector2> joints;                         // world
    std::vector<std::pair<Vector2, Vector2>> links;      // world
    std::vector<Vector2> targets;                        // world
    Mapping mapping;
    // In pixels, taken from the cursor itself, so both sides snap at the same distance.
    float radius = 0.0f;
    // The camera depth of the world origin. It enters the target distance as a third coordinate
    // beside the two pixel differences.
    float depth = 0.0f;
};

struct Scene
{
    TrussBridgeLevel::Level level;
    Ref<Brenvik::ControllerCursor> cursor;
    Ref<Brenvik::VirtualPointer> pointer;
    Ref<Brenvik::Session::SelectionManager> highlight;
    Peer peer;
    // Shared by both sides, and every NextPointer call advances it. To give both sides the same
    // position, set it again before each one runs.
    int step = 0;

    // Builds the level, the cursor and the peer's copies in dependency order: the screen size
    // before the camera is used, the bridge before its joints are read back, and the wired cursor
    // before its snap radius is asked for.
    void Create()
    {
        SetCameraScreenSizeSource(&BenchScreen);
        level.Create();
        MakeObject("states")->AddComponent<Brenvik::StateBroadcaster>()->state = Brenvik::LevelState::kBuilding;
        // Kept above the 1,500 links loaded below.
        level.controller->maxLinkCount = 4000;
        Ref<KolvaneProtocolBuffersModel::BridgeModelMessage> model =
            ScriptRuntime::New<KolvaneProtocolBuffersModel::BridgeModelMessage>();
        model->Shift = KolvaneProtocolBuffersModel::ShiftState::Shifted;
        int links = 0;
        // Row by row, 39 links in each of 25 rows, 975 in all. These already touch every grid
        // point, so the joint count does not depend on how many verticals follow.
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i + 1 < kColumns; ++i, ++links)
                TrussBridgeLevel::AddSegment(*model, Vector2{2.0f * i, 2.0f * j}, Vector2{2.0f * i + 2, 2.0f * j});
        // Fills up to kLinks: the remaining 525 verticals are 13 full gaps of 40 and five links of
        // the next gap. Both loops test the count, so the total stops exactly at 1,500.
        for (int j = 0; j + 1 < kRows && links < kLinks; ++j)
            for (int i = 0; i < kColumns && links < kLinks; ++i, ++links)
                TrussBridgeLevel::AddSegment(*model, Vector2{2.0f * i, 2.0f * j}, Vector2{2.0f * i, 2.0f * j + 2});
        level.controller->LoadBridge(model);
        // Done during setup, so releases deferred by the load do not fall into a timed loop.
        ScriptRuntime::DrainDeferredReleases();

        Ref<QuarnEngine::GameObject> rig = MakeObject("camera");
        rig->get_transform()->set_position(Vector3{40.0f, 24.0f, -30.0f});
        Ref<QuarnEngine::Camera> camera = rig->AddComponent<QuarnEngine::Camera>();
        camera->set_fieldOfView(90.0f);
        Ref<OstrevanAudio::CameraProjectionController> projection =
            rig->AddComponent<OstrevanAudio::CameraProjectionController>();

        Ref<QuarnEngine::GameObject> tools = MakeObject("building input");
        Ref<Brenvik::InputModeController> mode = tools->AddComponent<Brenvik::InputModeController>();
        mode->Mode = Brenvik::InputDevice::Gamepad; // the pad mode searches the targets too
        pointer = tools->AddComponent<Brenvik::VirtualPointer>();
        highlight = tools->AddComponent<Brenvik::Session::SelectionManager>();
        Ref<Brenvik::EditorObjectRegistry> set = tools->AddComponent<Brenvik::EditorObjectRegistry>();
        Ref<Brenvik::JointMover> mover = tools->AddComponent<Brenvik::JointMover>();
        tools->AddComponent<Brenvik::UiStateModel>();
        Ref<Brenvik::TutorialPermissions> permissions = tools->AddComponent<Brenvik::TutorialPermissions>();
        Ref<Brenvik::BuildInputBlocker> blocker = tools->AddComponent<Brenvik::BuildInputBlocker>();
        Ref<Brenvik::EditorInteractionState> gate = tools->AddComponent<Brenvik::EditorInteractionState>();
        Ref<Brenvik::OverlayState> overlay = tools->AddComponent<Brenvik::OverlayState>();
        // Last, so that its own resolution finds the others; no player loop runs, so they are set here too.
        cursor = tools->AddComponent<Brenvik::ControllerCursor>();
        cursor->bridge = ScriptRuntime::As<Brenvik::IBridgeSite>(static_cast<System::Object*>(level.controller.Get()));
        cursor->jointMover = mover;
        cursor->pointer = pointer;
        // Fetched through the static accessor, so the "states" object has to be created before
        // this point.
        cursor->stateBroadcaster = Brenvik::StateBroadcaster::get_Instance();
        cursor->projection = projection;
        cursor->permissions = permissions;
        cursor->placedObjects = set;
        cursor->inputBlocker = blocker;
        cursor->inputGate = gate;
        cursor->highlight = highlight;
        cursor->inputMode = mode;
        cursor->overlayState = overlay;
        for (int k = 0; k < kTargets; ++k)
        {
            Ref<QuarnEngine::GameObject> go = MakeObject("target");
            // A grid of 20 columns and 10 rows, 7 by 5 world units apart. For k = 23 the column is
            // 3 and the row 1, which gives (22, 6).
            const Vector2 at{7.0f * static_cast<float>(k % 20) + 1.0f, 5.0f * static_cast<float>(k / 20) + 1.0f};
            go->get_transform()->set_position(Vector3{at.x, at.y, 0.0f});
            Ref<Brenvik::LevelEditorObject> placed = go->AddComponent<Brenvik::LevelEditorObject>();
            placed->kind = Brenvik::EditorObjectKindId::Portal;
            set->Register(placed);
            // The same position in the same order as the registered object, so both sides search
            // equal target lists.
            peer.targets.push_back(at);
        }

        // Read back from the loaded bridge, not recomputed from the grid, so the peer holds what
        // the cursor searches. Joint positions are in model units, half the world's: model (20,
        // 10) becomes world (40, 20), the first pointer position.
        for (int32_t i = 0; i < level.controller->joints->Count(); ++i)
            peer.joints.push_back((*level.controller->joints)[i]->GetPosition() * 2.0f);
        for (int32_t i = 0; i < level.controller->links->Count(); ++i)
        {
            Ref<Brenvik::BridgeLink> link = (*level.controller->links)[i];
            peer.links.emplace_back(link->GetJoint(0)->GetPosition() * 2.0f, link->GetJoint(1)->GetPosition() * 2.0f);
        }
        // Two probes give the whole mapping: the origin's image is the offset, and the shift for
        // one unit along x is the scale. Using that scale for y as well holds only while the
        // camera faces the plane squarely and unrolled.
        const Vector2 origin = projection->WorldToScreen(Vector3{});
        const Vector2 unit = projection->WorldToScreen(Vector3{1.0f, 0.0f, 0.0f});
        peer.mapping.scale = unit.x - origin.x;
        peer.mapping.offset = origin;
        peer.radius = cursor->get_SnapRadiusPixels();
        peer.depth = camera->WorldToScreenPoint(Vector3{}).z;
        // The segments bring 3,000 end points, so this count holds only if the load merged the
        // ends that coincide.
        CheckResult(static_cast<int>(peer.joints.size()) == kColumns * kRows, "the bridge's 1,000 joints");
        CheckResult(static_cast<int>(peer.links.size()) == kLinks, "the bridge's 1,500 links");
        // PeerUpdate divides by the scale, and its nearest searches in world units match the order
        // on screen only for a positive one.
        CheckResult(peer.mapping.scale > 0.0f, "the camera's mapping");
    }
    // Answers in screen pixels, as a pointer device would, and cycles through the three positions
    // in order.
    Vector2 NextPointer()
    {
        const Vector2 world = kPointerWorld[step++ % 3];
        return peer.mapping.ToScreen(world);
    }
};

Scene& GetScene()
{
    // Built on the first call and kept for the rest of the process, so all benchmarks share one
    // scene. Callers fetch it before their timed loop, which keeps the construction out of the
    // measurement.
    static Scene* s_Scene = [] {
        Scene* scene = new Scene();
        scene->Create();
        return scene;
    }();
    return *s_Scene;
}

void SubjectUpdate(Scene& scene)
{
    scene.pointer->point = scene.NextPointer();
    scene.cursor->UpdateCursor(false, 1.0f);
}

// The peer's answer: 1 a joint, 2 a link, 3 a target, 0 nothing; where lands the snapped world point.
int PeerUpdate(Scene& scene, Vector2& lands)
{
    const Peer& peer = scene.peer;
    const Vector2 s = scene.NextPointer();
    // The mapping inverted: with scale 18 and offset (240, 108), pixel (960, 468) goes back to
    // world (40, 20).
    const Vector2 w{(s.x - peer.mapping.offset.x) / peer.mapping.scale, (s.y - peer.mapping.offset.y) / peer.mapping.scale};
    // The search compares world distances, since a uniform scale keeps their order. Only the
    // winner is converted to pixels for the radius test.
    float best = std::numeric_limits<float>::infinity();
    Vector2 joint{};
    for (const Vector2& p : peer.joints)
    {
        const float d = Vector2::Distance(p, w);
        // Strictly less, so the first of several equally near joints wins.
        if (d < best)
        {
            best = d;
            joint = p;
        }
    }
    // A joint within the radius outranks everything else and ends the update here. At such a
    // pointer position the link and target loops cost nothing.
    if (Vector2::Distance(peer.mapping.ToScreen(joint), s) <= peer.radius)
    {
        lands = joint;
        return 1;
    }
    // Reset, or the nearest joint's distance would shut out links that lie farther away.
    best = std::numeric_limits<float>::infinity();
    Vector2 onLink{};
    for (const auto& [a, b] : peer.links)
    {
        const Vector2 ab = b - a;
        const float length = ab.x * ab.x + ab.y * ab.y;
        // The pointer's projection onto the link as a fraction of it, clamped so the point never
        // leaves the segment. From (40, 24) to (44, 24) with the pointer at (42, 24), the dot
        // product 8 over the squared length 16 gives 0.5, the middle. A link of zero length uses
        // its first end instead of dividing by zero.
        const float t = length == 0.0f ? 0.0f : std::clamp(((w.x - a.x) * ab.x + (w.y - a.y) * ab.y) / length, 0.0f, 1.0f);
        const Vector2 p = a + ab * t;
        const float d = Vector2::Distance(p, w);
        if (d < best)
        {
            best = d;
            onLink = p;
        }
    }
    // The targets are searched before the link is tested, so this loop runs even when the link
    // wins.
    float nearestTarget = std::numeric_limits<float>::max();
    Vector2 target{};
    for (const Vector2& p : peer.targets)
    {
        const Vector2 q = peer.mapping.ToScreen(p);
        // Includes the depth, so the distance is never below it, even for a target exactly under
        // the pointer.
        const float d = std::sqrt((q.x - s.x) * (q.x - s.x) + (q.y - s.y) * (q.y - s.y) + peer.depth * peer.depth);
        // Here the later of two equally near targets wins, unlike in the joint and link loops.
        if (d <= peer.radius && nearestTarget >= d)
        {
            nearestTarget = d;
            target = p;
        }
    }
    // Links snap at a tighter range than joints and targets: a radius of 50 pixels would accept a
    // link up to 40 away. Within that range a link outranks a target, however near the target is.
    if (Vector2::Distance(peer.mapping.ToScreen(onLink), s) <= 0.8f * peer.radius)
    {
        lands = onLink;
        return 2;
    }
    // With no target in range the distance is still the float maximum, so the pointer's own world
    // point is returned with 0.
    lands = nearestTarget <= peer.radius ? target : w;
    return nearestTarget <= peer.radius ? 3 : 0;
}

// Both sides find the same thing at each pointer position, once, outside the timing.
void CheckSidesAgree(Scene& scene)
{
    for (int k = 0; k < 3; ++k)
    {
        // Each side consumes one step, so it is set before both. After the last round it stands at
        // 3, and the next caller starts again at the first position.
        scene.step = k;
        SubjectUpdate(scene);
        const Vector3 subject = scene.cursor->get_Position();
        Ref<System::Object> picked = scene.highlight->get_Picked();
        scene.step = k;
        Vector2 lands{};
        const int found = PeerUpdate(scene, lands);
        // Only joints and links count as picked. Whether the peer found a target or nothing shows
        // up in the landing point compared next.
        CheckResult((found == 1 || found == 2) == static_cast<bool>(picked), "the cursor and its peer find the same part");
        // A hundredth of a world unit absorbs the float rounding of the trip to pixels and back.
        CheckResult(std::abs(subject.x - lands.x) < 1e-2f && std::abs(subject.y - lands.y) < 1e-2f,
                    "the cursor lands where its peer does");
    }
}

void BM_CursorUpdate(benchmark::State& state)
{
    Scene& scene = GetScene();
    CheckSidesAgree(scene);
    for (auto _ : state)
        SubjectUpdate(scene);
    // Repeated after the timing to catch any state that thousands of updates might have carried
    // along in the cursor.
    CheckSidesAgree(scene);
}
BENCHMARK(BM_CursorUpdate)->Unit(benchmark::kMicrosecond);

void BM_CursorUpdatePeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    // Checked once only: the peer's update reads its lists without changing them, so later calls
    // cannot drift.
    CheckSidesAgree(scene);
    Vector2 lands{};
    for (auto _ : state)
        benchmark::DoNotOptimize(PeerUpdate(scene, lands));
}
BENCHMARK(BM_CursorUpdatePeer)->Unit(benchmark::kMicrosecond);

// Calls the bridge directly, without the cursor, so the pointer positions are halved from world to
// model units first.
void BM_NearestJointSearch(benchmark::State& state)
{
    Scene& scene = GetScene();
    Vector2 found{};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            scene.level.controller->FindNearestJointPart(kPointerWorld[scene.step++ % 3] * 0.5f, ScriptRuntime::Out<Vector2>(found)));
    CheckResult(found.x >= 0.0f, "the nearest-joint search found a joint");
}
BENCHMARK(BM_NearestJointSearch)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    CheckSidesAgree(scene);
    Vector2 lands{};
    // The ratio to the peer has no bound. What decides is the absolute limit of 200 microseconds,
    // the 0.2 ms goal.
    const bool met = MeetsRatioGoals({{"cursor update / its peer", kNoBound, [&] { SubjectUpdate(scene); },
                                       [&] { PeerUpdate(scene, lands); }, nullptr, 200.0}},
                                     200, kMinimumPairs);
    Vector2 found{};
    // Measured for information and printed below. It has no influence on the exit status.
    const double search = MedianMicroseconds(
        [&] { scene.level.controller->FindNearestJointPart(kPointerWorld[scene.step++ % 3] * 0.5f, ScriptRuntime::Out<Vector2>(found)); },
        200);
    std::fprintf(stderr, "nearest-joint search %.1f us (a part of the update)\n", search);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace ControllerCursorBench

int main(int argc, char** argv)
{
    // Comes before either path, so the scene's construction and all timing run on the pinned core.
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return ControllerCursorBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
