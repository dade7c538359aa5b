// The level editor's line drawer while a connection is being drawn: every frame the pointer moves, the
// preview line leaves and re-enters the drawer and the late update rebuilds all 50 lines (49 connection
// lines and the preview) from the pool, against writing the same two positions and colours into 50 line
// renderers that already exist (the script calls alone, no objects made or returned). Goal: one
// rebuild frame under 0.5 ms. `--check-goals` times both sides by turns, 7 repetitions of 9 rounds,
// medians, reports the ratio, and exits 1 when the goal is missed or the two sides drew different lines.
#include "Game/Highlights/EditorLine.h"
#include "Game/Highlights/EditorLineDrawer.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Runtime/Renderers/LineRenderer/LineRenderer.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "ScriptAPI/Core/LineRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace EditorLineDrawerBench
{
using Brenvik::EditorLine;
using QuarnEngine::GameObject;
using ScriptRuntime::Ref;
constexpr int kLines = 50;
constexpr double kGoalMicroseconds = 500.0;

Ref<GameObject> Child(const char* name, const Ref<GameObject>& parent)
{
    Ref<GameObject> made = GameBenchEngine::MakeObject(name);
    if (parent)
        made->get_transform()->SetParent(parent->get_transform());
    return made;
}

struct Scene
{
    Ref<Brenvik::EditorLineDrawer> drawer;
    Ref<EditorLine> preview;
    std::vector<Ref<QuarnEngine::LineRenderer>> peers;
    int frame = 0;
};

// Line i of the scene: a fan of connection lines, the last one the preview towards the pointer.
QuarnEngine::Vector2 EndOf(int line, int frame)
{
    if (line == kLines - 1)
        return QuarnEngine::Vector2{0.01f * static_cast<float>(frame % 1000), 3.0f};
    return QuarnEngine::Vector2{static_cast<float>(line), 1.0f + 0.5f * static_cast<float>(line % 7)};
}

const QuarnEngine::Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};
const QuarnEngine::Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};

QuarnEngine::Color ColorOf(int line)
{
    return line == kLines - 1 ? kYellow : kGreen;
}

Scene& GetScene()
{
    static Scene* s_Scene = [] {
        GameBenchEngine::Start();
        Scene* scene = new Scene();
        // The prefab below an inactive holder: it never wakes, its copies do.
        Ref<GameObject> prefabs = Child("prefabs", Ref<GameObject>());
        prefabs->SetActive(false);
        Ref<GameObject> prefab = Child("line", prefabs);
        prefab->AddComponent<QuarnEngine::LineRenderer>();
        // Room for every line of the frame: the pool's default of 10 would clone the other 40 each frame.
        prefab->AddComponent<Ostrevan::PoolableObject>()->capacity = 2 * kLines;
        Ref<GameObject> owner = Child("drawer", Ref<GameObject>());
        owner->SetActive(false);
        scene->drawer = owner->AddComponent<Brenvik::EditorLineDrawer>();
        scene->drawer->linePrefab = prefab;
        scene->drawer->lineContainer = Child("lines", Ref<GameObject>())->get_transform();
        for (int i = 0; i < kLines - 1; ++i)
        {
            Ref<EditorLine> line = ScriptRuntime::New<EditorLine>();
            line->end = EndOf(i, 0);
            line->color = ColorOf(i);
            scene->drawer->Add(line);
        }
        scene->preview = ScriptRuntime::New<EditorLine>();
        scene->preview->color = kYellow;
        Ref<GameObject> peers = Child("peer lines", Ref<GameObject>());
        for (int i = 0; i < kLines; ++i)
            scene->peers.push_back(Child("peer line", peers)->AddComponent<QuarnEngine::LineRenderer>());
        return scene;
    }();
    return *s_Scene;
}

// One frame of the connection tool: the pointer moved, the preview re-entered, the late update rebuilt.
__attribute__((noinline)) void SubjectFrame(Scene& scene)
{
    ++scene.frame;
    scene.drawer->Remove(scene.preview);
    scene.preview->end = EndOf(kLines - 1, scene.frame);
    scene.drawer->Add(scene.preview);
    scene.drawer->LateUpdate();
}

// The same positions and colours written into existing line renderers.
__attribute__((noinline)) void PeerFrame(Scene& scene)
{
    ++scene.frame;
    for (int i = 0; i < kLines; ++i)
    {
        const QuarnEngine::Vector2 end = EndOf(i, scene.frame);
        const QuarnEngine::Color color = ColorOf(i);
        QuarnEngine::LineRenderer& line = *scene.peers[i];
        line.set_positionCount(2);
        line.SetPosition(0, QuarnEngine::Vector3{0.0f, 0.0f, 0.0f});
        line.SetPosition(1, QuarnEngine::Vector3{end.x, end.y, 0.0f});
        line.set_startColor(color);
        line.set_endColor(color);
    }
}

::LineRenderer& Native(const Ref<QuarnEngine::LineRenderer>& line)
{
    return *static_cast<::LineRenderer*>(line->GetCachedPtr());
}

// Both sides for one frame number: the drawer's 50 active line objects hold the peer's positions and
// colours, in order.
bool SameLines(Scene& scene)
{
    scene.frame = 41;
    SubjectFrame(scene);
    scene.frame = 41;
    PeerFrame(scene);
    Ref<QuarnEngine::Transform> container = scene.drawer->lineContainer;
    std::vector<::LineRenderer*> drawn;
    for (int32_t i = 0; i < container->get_childCount(); ++i)
    {
        Ref<GameObject> child = container->GetChild(i)->get_gameObject();
        if (child->get_activeSelf())
            drawn.push_back(&Native(child->GetComponent<QuarnEngine::LineRenderer>()));
    }
    if (drawn.size() != static_cast<size_t>(kLines))
        return false;
    for (int i = 0; i < kLines; ++i)
    {
        const ::LineRenderer& peer = Native(scene.peers[i]);
        const Gradient& a = drawn[i]->GetParameters().colorGradient;
        const Gradient& b = peer.GetParameters().colorGradient;
        if (drawn[i]->GetPositionsCount() != 2 || !(drawn[i]->GetPosition(0) == peer.GetPosition(0)) ||
            !(drawn[i]->GetPosition(1) == peer.GetPosition(1)) || !(a.m_Keys[0] == b.m_Keys[0]) ||
            !(a.m_Keys[a.m_NumColorKeys - 1] == b.m_Keys[b.m_NumColorKeys - 1]))
            return false;
    }
    return true;
}

void BM_DrawerRebuild(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        SubjectFrame(scene);
    CheckResult(SameLines(scene), "the drawer drew other lines than the peer");
}

void BM_DirectLineWritesPeer(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        PeerFrame(scene);
    CheckResult(SameLines(scene), "the peer wrote other lines than the drawer drew");
}

BENCHMARK(BM_DrawerRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectLineWritesPeer)->Unit(benchmark::kMicrosecond);

int CheckGoals()
{
    Scene& scene = GetScene();
    CheckResult(SameLines(scene), "the drawer and its peer drew different lines");
    const bool met = MeetsRatioGoals(
        {{"drawer rebuild of " + std::to_string(kLines) + " pooled lines a frame / the direct writes", kNoBound,
          [&] { SubjectFrame(scene); }, [&] { PeerFrame(scene); }, nullptr, kGoalMicroseconds}},
        20, kMinimumPairs);
    ScriptingReachSafePoint();
    return met ? 0 : kGoalMissedStatus;
}
} // namespace EditorLineDrawerBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return EditorLineDrawerBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
