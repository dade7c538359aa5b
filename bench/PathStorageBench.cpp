// The path tool's loading, storing and checking of a stored path, each beside its peer in one binary: a
// plain loop making the same grid (Grid<bool>) reads and writes and the same pool takes and returns. The
// network has about 5,000 cells: a serpentine from the edited object to its first linked object with a
// side branch from a fork to the second. BM_LoadStore loads the store with its tiles and markers from the
// pools, then stores it, building the two path objects and their points from the pools (the tool opening
// and closing); BM_CheckPath runs the level's completeness check (no tiles or markers). Goals: each at
// most twice its plain loop; Load and Store together under 16 ms (one 60 Hz frame), CheckPath under 4 ms
// (a quarter frame: the validator runs it beside every other check). `--check-goals` times the sides by
// turns and exits 1 when a goal is missed.
#include "Game/LevelObjectLinks/LevelObjectIdentity.h"
#include "Game/LevelObjectLinks/LevelObjectLink.h"
#include "Game/LevelObjectLinks/LevelObjectRoot.h"
#include "Game/LevelObjectLinks/LevelRegistry.h"
#include "Game/PathEditing/PathCellStore.h"
#include "Game/PathEditing/PathGridEditor.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Pooling/Poolable.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

namespace PathStorageBench
{
using Brenvik::PathGridEditor;
using GameBenchEngine::MakeObject;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using Cell = std::pair<int32_t, int32_t>;

// The edited object's anchor cell; its right connector (22, 20) starts the path.
constexpr int32_t kAnchorColumn = 20;
constexpr int32_t kAnchorRow = 20;
// The serpentine: rows 22, 24, ... 110 of columns 31 .. 130 joined at alternating ends.
constexpr int32_t kSerpentineLeft = 31;
constexpr int32_t kSerpentineWidth = 100;
constexpr int32_t kSerpentineRows = 45;
// The side branch from the fork (26, 20): down to row 10, then right along row 10 to column 360, the
// second linked object's connector.
constexpr int32_t kForkColumn = 26;
constexpr int32_t kSideRow = 10;
constexpr int32_t kSideEnd = 360;

Vector3 AnchorPosition(int32_t column, int32_t row)
{
    return Vector3{-138.0f + 0.75f * static_cast<float>(column) + 0.6f, -78.0f + 0.75f * static_cast<float>(row) + 0.1f, 0.0f};
}
// An unturned linked object whose connector cells are columns base - 1 .. base + 2 of rows row - 1 and row.
Vector3 RingPosition(int32_t base, int32_t row)
{
    return Vector3{-138.0f + 0.75f * static_cast<float>(base) + 0.475f, -78.0f + 0.75f * static_cast<float>(row) - 0.275f, 0.0f};
}

struct Network
{
    std::vector<Cell> cells;
    Vector3 firstLinked{};
    Vector3 secondLinked{};
};

Network MakeNetwork()
{
    Network network;
    for (int32_t column = kAnchorColumn + 2; column <= kSerpentineLeft + kSerpentineWidth - 1; ++column)
        network.cells.emplace_back(column, kAnchorRow);
    int32_t row = kAnchorRow;
    bool rightwards = false;
    for (int32_t k = 0; k < kSerpentineRows; ++k)
    {
        const int32_t turn = rightwards ? kSerpentineLeft : kSerpentineLeft + kSerpentineWidth - 1;
        network.cells.emplace_back(turn, row + 1);
        row += 2;
        for (int32_t step = 0; step < kSerpentineWidth; ++step)
            network.cells.emplace_back(rightwards ? kSerpentineLeft + step : kSerpentineLeft + kSerpentineWidth - 1 - step, row);
        rightwards = !rightwards;
    }
    // The serpentine's last row ends at its left edge (an odd count of rows): three more cells lead into
    // the first linked object's ring, whose right connector (28, row) they end on.
    network.cells.emplace_back(kSerpentineLeft - 1, row);
    network.cells.emplace_back(kSerpentineLeft - 2, row);
    network.cells.emplace_back(kSerpentineLeft - 3, row);
    network.firstLinked = RingPosition(kSerpentineLeft - 5, row);
    for (int32_t down = kAnchorRow - 1; down >= kSideRow; --down)
        network.cells.emplace_back(kForkColumn, down);
    for (int32_t column = kForkColumn + 1; column <= kSideEnd; ++column)
        network.cells.emplace_back(column, kSideRow);
    network.secondLinked = RingPosition(kSideEnd + 1, kSideRow);
    return network;
}

Ref<GameObject> PooledPrefab(const char* name)
{
    Ref<GameObject> prefab = MakeObject(name);
    prefab->AddComponent<Ostrevan::PoolableObject>();
    return prefab;
}

struct Scene
{
    Ref<PathGridEditor> editor;
    Ref<Brenvik::PathCellStore> store;
    Ref<QuarnEngine::Transform> childrenRoot;
    // The peer's own parents, so that neither side destroys the other's objects.
    Ref<QuarnEngine::Transform> peerTiles;
    Ref<QuarnEngine::Transform> peerPaths;
    std::vector<int32_t> indices;
    Ref<System::Collections::Generic::List<bool>> peerGrid;
    int32_t pathPoints = 0;

    void Create()
    {
        GameBenchEngine::Start();
        Ref<GameObject> holder = MakeObject("path grid");
        holder->SetActive(false);
        editor = holder->AddComponent<PathGridEditor>();
        editor->tilePrefab = PooledPrefab("tile prefab");
        editor->markerPrefab = PooledPrefab("marker prefab");
        editor->pathPrefab = PooledPrefab("path prefab");
        editor->pathPointPrefab = PooledPrefab("point prefab");
        editor->tileParent = MakeObject("tiles")->get_transform();
        editor->markerParent = MakeObject("markers")->get_transform();
        peerTiles = MakeObject("peer tiles")->get_transform();
        peerPaths = MakeObject("peer paths")->get_transform();
        Ref<Brenvik::LevelRegistry> registry = holder->AddComponent<Brenvik::LevelRegistry>();
        editor->levelRegistry = registry;

        const Network network = MakeNetwork();
        Ref<GameObject> edited = MakeObject("edited");
        edited->get_transform()->set_position(AnchorPosition(kAnchorColumn, kAnchorRow));
        store = edited->AddComponent<Brenvik::PathCellStore>();
        Ref<Brenvik::LevelObjectLink> link = edited->AddComponent<Brenvik::LevelObjectLink>();
        childrenRoot = MakeObject("children")->get_transform();
        childrenRoot->SetParent(edited->get_transform());
        link->childrenRoot = childrenRoot;
        edited->AddComponent<Brenvik::LevelObjectRoot>()->childrenRoot = childrenRoot;
        link->firstLinkedId = 1;
        link->secondLinkedId = 2;
        const Vector3 positions[2] = {network.firstLinked, network.secondLinked};
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<GameObject> linked = MakeObject(i == 0 ? "first linked" : "second linked");
            linked->get_transform()->set_position(positions[i]);
            Ref<Brenvik::LevelObjectIdentity> identity = linked->AddComponent<Brenvik::LevelObjectIdentity>();
            identity->id = i + 1;
            registry->Register(identity);
        }
        for (const Cell& cell : network.cells)
            indices.push_back(cell.first + cell.second * PathGridEditor::kWidth);
        peerGrid = ScriptRuntime::New<System::Collections::Generic::List<bool>>();
        for (int32_t i = 0; i < PathGridEditor::kCellCount; ++i)
            peerGrid->Add(false);
    }
    void RestoreStore()
    {
        store->cells->Clear();
        for (const int32_t index : indices)
            store->cells->Add(index);
    }
    void LoadStore()
    {
        editor->suppressVisuals = false;
        editor->Load(store);
        editor->Store(store);
    }
};

Scene& TheScene()
{
    static Scene* s_Scene = nullptr;
    if (s_Scene == nullptr)
    {
        s_Scene = new Scene();
        s_Scene->Create();
    }
    return *s_Scene;
}

int32_t PathChildren(Scene& scene)
{
    int32_t count = 0;
    for (int32_t i = 0; i < scene.childrenRoot->get_childCount(); ++i)
    {
        Ref<GameObject> child = scene.childrenRoot->GetChild(i)->get_gameObject();
        count += child->get_activeSelf() ? 1 : 0;
    }
    return count;
}

// What the work must give, found once: a complete path of every stored cell, two path objects.
void CheckOnce()
{
    static bool s_Checked = false;
    if (s_Checked)
        return;
    s_Checked = true;
    Scene& scene = TheScene();
    scene.RestoreStore();
    CheckResult(scene.indices.size() > 4800, "the network has about 5,000 cells");
    CheckResult(scene.editor->CheckPath(scene.store), "the network is a complete path");
    scene.LoadStore();
    CheckResult(scene.store->cells->Count() == static_cast<int32_t>(scene.indices.size()), "every stored cell loads");
    CheckResult(scene.editor->tiles->Count() == static_cast<int32_t>(scene.indices.size()), "one tile per cell");
    CheckResult(PathChildren(scene) == 2, "a path object per branch");
    int32_t points = 0;
    for (int32_t i = 0; i < scene.childrenRoot->get_childCount(); ++i)
        if (scene.childrenRoot->GetChild(i)->get_gameObject()->get_activeSelf())
            points += scene.childrenRoot->GetChild(i)->get_childCount();
    scene.pathPoints = points;
    CheckResult(points > 2 * kSerpentineRows, "a point at every corner");
}

// The plain loops. Opening and closing: the grid emptied and the tiles back to their pool, each cell
// written and its tile taken, the four neighbours of every cell read by each of the walks (the
// revalidation's, the end markers', the store's), the two path objects and their points taken.
void PlainLoadStore(Scene& scene, std::vector<Ref<GameObject>>& taken)
{
    Ref<System::Collections::Generic::List<bool>> cells = scene.peerGrid;
    for (int32_t i = 0; i < PathGridEditor::kCellCount; ++i)
        cells->Set(i, false);
    for (const Ref<GameObject>& object : taken)
        Ostrevan::ObjectPoolController::Destroy(object);
    taken.clear();
    for (const int32_t index : scene.indices)
    {
        cells->Set(index, true);
        Ref<GameObject> tile = Ostrevan::ObjectPoolController::Instantiate(scene.editor->tilePrefab, scene.peerTiles);
        tile->get_transform()->set_position(PathGridEditor::CellCorner(index % PathGridEditor::kWidth, index / PathGridEditor::kWidth));
        taken.push_back(tile);
    }
    int32_t neighbours = 0;
    for (int32_t walk = 0; walk < 3; ++walk)
        for (const int32_t index : scene.indices)
            neighbours += (*cells)[index - 1] + (*cells)[index + 1] + (*cells)[index - PathGridEditor::kWidth] +
                          (*cells)[index + PathGridEditor::kWidth];
    benchmark::DoNotOptimize(neighbours);
    for (int32_t path = 0; path < 2; ++path)
    {
        Ref<GameObject> made = Ostrevan::ObjectPoolController::Instantiate(scene.editor->pathPrefab, scene.peerPaths);
        taken.push_back(made);
        for (int32_t point = 0; point < scene.pathPoints / 2; ++point)
        {
            Ref<GameObject> dot = Ostrevan::ObjectPoolController::Instantiate(scene.editor->pathPointPrefab, made->get_transform());
            dot->get_transform()->set_position(Vector3{static_cast<float>(point), 0.0f, 0.0f});
            taken.push_back(dot);
        }
    }
}

// The check: the grid emptied, each cell written, the neighbours read by the three walks.
bool PlainCheck(Scene& scene)
{
    Ref<System::Collections::Generic::List<bool>> cells = scene.peerGrid;
    for (int32_t i = 0; i < PathGridEditor::kCellCount; ++i)
        cells->Set(i, false);
    for (const int32_t index : scene.indices)
        cells->Set(index, true);
    int32_t neighbours = 0;
    for (int32_t walk = 0; walk < 3; ++walk)
        for (const int32_t index : scene.indices)
            neighbours += (*cells)[index - 1] + (*cells)[index + 1] + (*cells)[index - PathGridEditor::kWidth] +
                          (*cells)[index + PathGridEditor::kWidth];
    return neighbours > 0;
}

// One frame outside the timing: the destroys the work deferred (tiles and path objects back to their
// pools) run, as they do between the tool's opening and closing.
void Settle(benchmark::State& state)
{
    state.PauseTiming();
    PlayerLoop();
    state.ResumeTiming();
}

void BM_LoadStore(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = TheScene();
    for (auto _ : state)
    {
        Settle(state);
        scene.LoadStore();
    }
    CheckResult(PathChildren(scene) >= 2, "the path objects are built");
}
BENCHMARK(BM_LoadStore)->Unit(benchmark::kMillisecond);

void BM_LoadStorePlainLoopPeer(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = TheScene();
    std::vector<Ref<GameObject>> taken;
    for (auto _ : state)
    {
        Settle(state);
        PlainLoadStore(scene, taken);
    }
    CheckResult(taken.size() > scene.indices.size(), "the peer takes a tile per cell and the path objects");
}
BENCHMARK(BM_LoadStorePlainLoopPeer)->Unit(benchmark::kMillisecond);

void BM_CheckPath(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = TheScene();
    bool complete = false;
    for (auto _ : state)
    {
        Settle(state);
        complete = scene.editor->CheckPath(scene.store);
    }
    CheckResult(complete, "the check finds the path complete");
}
BENCHMARK(BM_CheckPath)->Unit(benchmark::kMillisecond);

void BM_CheckPathPlainLoopPeer(benchmark::State& state)
{
    CheckOnce();
    Scene& scene = TheScene();
    bool read = false;
    for (auto _ : state)
    {
        Settle(state);
        read = PlainCheck(scene);
    }
    CheckResult(read, "the peer reads the painted neighbours");
}
BENCHMARK(BM_CheckPathPlainLoopPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    CheckOnce();
    Scene& scene = TheScene();
    std::vector<Ref<GameObject>> taken;
    const bool met = MeetsRatioGoals(
        {{"load and store of a " + std::to_string(scene.indices.size()) + "-cell network / its plain loop", 2.0,
          [&] { scene.LoadStore(); }, [&] { PlainLoadStore(scene, taken); }, [] { PlayerLoop(); }, 16000.0},
         {"check / its plain loop", 2.0, [&] { scene.editor->CheckPath(scene.store); }, [&] { PlainCheck(scene); },
          [] { PlayerLoop(); }, 4000.0}},
        5, kMinimumPairs);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace PathStorageBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return PathStorageBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
