// The level editor's path tool, each stroke beside its peer in one binary: a plain loop making the same
// cell reads and writes on the grid (Grid<bool>) and the same pool takes and returns of tiles, the work a
// commit cannot avoid. BM_EraseCommit commits an erase rectangle of 100 x 100 cells over a dense network
// (a serpentine of 120 x 120 cells hanging on the edited object: every cell it erases, and the far part
// no object holds any more); BM_DrawCommit commits a 200-cell draw stroke from an open end. Goals: each
// commit at most twice its plain loop and under 8 ms (half a 60 Hz frame: a commit runs inside one
// pointer event). BM_WalkChain walks a 20,000-cell chain (reported). The grid is restored outside the
// timing before every commit. `--check-goals` times the sides by turns and exits 1 when a goal is missed.
#include "Game/PathEditing/PathGridEditor.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "Libraries/StandardScripts/Pooling/Poolable.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Runtime/GameCode/DelayedCallManager.h"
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

namespace PathGridBench
{
using Brenvik::PathGridEditor;
using GameBenchEngine::MakeObject;
using QuarnEngine::GameObject;
using QuarnEngine::Vector2Int;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

// The serpentine: rows 20, 22, ... of columns 40 .. 159, joined at alternating ends, from the edited
// object's connector (39, 20).
constexpr int32_t kLeft = 40;
constexpr int32_t kBottom = 20;
constexpr int32_t kSize = 120;
constexpr int32_t kErase = 100;
constexpr int32_t kDrawCells = 200;
constexpr int32_t kDrawRow = 180;
constexpr int32_t kChainCells = 20000;

std::vector<int32_t> SerpentineCells()
{
    std::vector<int32_t> cells{kBottom * PathGridEditor::kWidth + kLeft - 1};
    for (int32_t r = 0; r < kSize; r += 2)
    {
        for (int32_t step = 0; step < kSize; ++step)
        {
            const int32_t column = (r / 2) % 2 == 0 ? kLeft + step : kLeft + kSize - 1 - step;
            cells.push_back((kBottom + r) * PathGridEditor::kWidth + column);
        }
        if (r + 2 < kSize)
            cells.push_back((kBottom + r + 1) * PathGridEditor::kWidth + ((r / 2) % 2 == 0 ? kLeft + kSize - 1 : kLeft));
    }
    return cells;
}

// One editor and its prefabs; the tiles come from a pool.
struct Scene
{
    Ref<PathGridEditor> editor;
    Ref<GameObject> edited;
    std::vector<int32_t> network;

    void Create()
    {
        GameBenchEngine::Start();
        Ref<GameObject> holder = MakeObject("path grid");
        holder->SetActive(false);
        editor = holder->AddComponent<PathGridEditor>();
        editor->tilePrefab = MakeObject("tile prefab");
        editor->tilePrefab->AddComponent<Ostrevan::PoolableObject>();
        editor->markerPrefab = MakeObject("marker prefab");
        editor->markerPrefab->AddComponent<Ostrevan::PoolableObject>();
        editor->tileParent = MakeObject("tiles")->get_transform();
        editor->markerParent = MakeObject("markers")->get_transform();
        edited = MakeObject("edited");
        network = SerpentineCells();
    }
    // The network painted with its tiles, the edited object owning the first cell.
    void RestoreNetwork()
    {
        Reset();
        Ref<PathGridEditor::Cells> own = ScriptRuntime::New<PathGridEditor::Cells>();
        own->Add(network[0]);
        editor->objectCells->set_Item(edited, own);
        editor->editedObject = edited;
        editor->blockedCells->Add(network[0]);
        for (int32_t index : network)
            editor->PaintCell(index);
        editor->FillGaps(Vector2Int{kLeft - 1, kBottom}, Vector2Int{kLeft + kSize - 1, kBottom + kSize - 1});
        editor->RefreshTiles(kLeft - 1, kBottom, kLeft + kSize - 1, kBottom + kSize - 1);
        editor->set_CurrentMode((*PathGridEditor::get_Modes())[PathGridEditor::kEraseModeIndex]);
    }
    // One open end on an empty grid (no object).
    void RestoreOpenEnd()
    {
        Reset();
        editor->PaintCellAt(10, kDrawRow);
        editor->CreateMarkerAt(10, kDrawRow, {}, true);
        editor->RefreshTiles(10, kDrawRow, 10, kDrawRow);
        editor->set_CurrentMode((*PathGridEditor::get_Modes())[PathGridEditor::kDrawModeIndex]);
    }
    void Reset()
    {
        // Deferred pool returns and destroys run from the refresh queue and the delayed calls, which
        // only frames empty: without this, every repetition's cut-off tiles would pile up.
        Ostrevan::RefreshScheduler::RunDue();
        GetDelayedCallManager().Update(DelayedCallManager::kDelayedFrame);
        editor->Clear();
        editor->paintedCells = ScriptRuntime::New<PathGridEditor::Cells>();
    }
    bool Erase()
    {
        const Vector3 a = PathGridEditor::CellCorner(kLeft + 10, kBottom + 10);
        const Vector3 b = PathGridEditor::CellCorner(kLeft + 10 + kErase - 1, kBottom + 10 + kErase - 1);
        editor->BeginStroke(a.x, a.y);
        return editor->CommitStroke(b.x, b.y);
    }
    bool Draw()
    {
        const Vector3 a = PathGridEditor::CellCorner(10, kDrawRow);
        const Vector3 b = PathGridEditor::CellCorner(10 + kDrawCells, kDrawRow);
        editor->BeginStroke(a.x, a.y);
        return editor->CommitStroke(b.x, b.y);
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

std::vector<int32_t> PaintedNow(const Scene& scene)
{
    std::vector<int32_t> painted;
    for (int32_t index = 0; index < PathGridEditor::kCellCount; ++index)
        if (scene.editor->IsPainted(index))
            painted.push_back(index);
    return painted;
}

// What the commits must do, found once: the cells the erase unpaints (the rectangle's and the cut-off
// far part), and that the draw paints its 200 cells.
struct Expected
{
    std::vector<int32_t> erased;
    std::vector<int32_t> rectangle;
    std::vector<int32_t> drawn;
    std::vector<bool> inRectangle = std::vector<bool>(PathGridEditor::kCellCount, false);
};

const Expected& TheExpected()
{
    static Expected* s_Expected = nullptr;
    if (s_Expected != nullptr)
        return *s_Expected;
    s_Expected = new Expected();
    Scene& scene = TheScene();
    scene.RestoreNetwork();
    const std::vector<int32_t> before = PaintedNow(scene);
    CheckResult(static_cast<int32_t>(before.size()) == static_cast<int32_t>(scene.network.size()), "the network is painted");
    CheckResult(scene.Erase(), "the erase changes the network");
    std::vector<bool> after(PathGridEditor::kCellCount, false);
    for (int32_t index : PaintedNow(scene))
        after[index] = true;
    for (int32_t index : before)
        if (!after[index])
            s_Expected->erased.push_back(index);
    for (int32_t row = kBottom + 10; row < kBottom + 10 + kErase; ++row)
        for (int32_t column = kLeft + 10; column < kLeft + 10 + kErase; ++column)
        {
            s_Expected->rectangle.push_back(row * PathGridEditor::kWidth + column);
            s_Expected->inRectangle[row * PathGridEditor::kWidth + column] = true;
        }
    CheckResult(s_Expected->erased.size() > static_cast<size_t>(kErase * kErase / 2), "the erase takes the rectangle's cells");
    CheckResult(scene.editor->tiles->Count() == scene.editor->paintedCells->Count(), "one tile per painted cell after the erase");
    scene.RestoreOpenEnd();
    CheckResult(scene.Draw(), "the draw paints");
    for (int32_t column = 11; column <= 10 + kDrawCells; ++column)
    {
        const int32_t index = kDrawRow * PathGridEditor::kWidth + column;
        CheckResult(scene.editor->IsPainted(index), "the draw paints every cell of its run");
        s_Expected->drawn.push_back(index);
    }
    CheckResult(scene.editor->paintedCells->Count() == kDrawCells + 1, "the draw paints nothing else");
    CheckResult(scene.editor->tiles->Count() == kDrawCells + 1, "one tile per drawn cell");
    return *s_Expected;
}

// The plain loops: the same reads and writes on the grid and the same pool returns and takes.
void PlainErase(Scene& scene, const Expected& expected)
{
    const Ref<System::Collections::Generic::List<bool>> cells = scene.editor->grid->get_Cells();
    int32_t painted = 0;
    for (int32_t index : expected.rectangle)
        painted += (*cells)[index] ? 1 : 0;
    benchmark::DoNotOptimize(painted);
    for (int32_t index : expected.erased)
    {
        cells->Set(index, false);
        // As the commit: the rectangle's tiles go back at once, the cut-off part's deferred.
        if (Ref<GameObject>* tile = scene.editor->tiles->Find(index))
        {
            if (expected.inRectangle[index])
                Ostrevan::ObjectPoolController::DestroyImmediate(*tile);
            else
                Ostrevan::ObjectPoolController::Destroy(*tile);
            scene.editor->tiles->Remove(index);
        }
    }
}

void PlainDraw(Scene& scene, const Expected& expected)
{
    const Ref<System::Collections::Generic::List<bool>> cells = scene.editor->grid->get_Cells();
    for (int32_t index : expected.drawn)
    {
        if ((*cells)[index])
            continue;
        cells->Set(index, true);
        scene.editor->paintedCells->Add(index);
        Ref<GameObject> tile = Ostrevan::ObjectPoolController::Instantiate(scene.editor->tilePrefab, scene.editor->tileParent);
        tile->get_transform()->set_position(PathGridEditor::CellCorner(index % PathGridEditor::kWidth, index / PathGridEditor::kWidth));
        scene.editor->tiles->set_Item(index, tile);
    }
}

void CheckErased(Scene& scene, const Expected& expected)
{
    for (int32_t index : expected.erased)
        CheckResult(!scene.editor->IsPainted(index) && !scene.editor->tiles->ContainsKey(index), "every erased cell and its tile are gone");
}

void CheckDrawn(Scene& scene, const Expected& expected)
{
    for (int32_t index : expected.drawn)
        CheckResult(scene.editor->IsPainted(index) && scene.editor->tiles->ContainsKey(index), "every drawn cell has its tile");
}

template <class Restore, class Work> void TimedWithRestore(benchmark::State& state, Restore restore, Work work)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        restore();
        state.ResumeTiming();
        work();
    }
}

void BM_EraseCommit(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Expected& expected = TheExpected();
    TimedWithRestore(state, [&] { scene.RestoreNetwork(); }, [&] { benchmark::DoNotOptimize(scene.Erase()); });
    CheckErased(scene, expected);
}
BENCHMARK(BM_EraseCommit)->Unit(benchmark::kMillisecond);

void BM_EraseCommitPlainLoopPeer(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Expected& expected = TheExpected();
    TimedWithRestore(state, [&] { scene.RestoreNetwork(); }, [&] { PlainErase(scene, expected); });
    CheckErased(scene, expected);
}
BENCHMARK(BM_EraseCommitPlainLoopPeer)->Unit(benchmark::kMillisecond);

void BM_DrawCommit(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Expected& expected = TheExpected();
    TimedWithRestore(state, [&] { scene.RestoreOpenEnd(); }, [&] { benchmark::DoNotOptimize(scene.Draw()); });
    CheckDrawn(scene, expected);
}
BENCHMARK(BM_DrawCommit)->Unit(benchmark::kMillisecond);

void BM_DrawCommitPlainLoopPeer(benchmark::State& state)
{
    Scene& scene = TheScene();
    const Expected& expected = TheExpected();
    TimedWithRestore(state, [&] { scene.RestoreOpenEnd(); }, [&] { PlainDraw(scene, expected); });
    CheckDrawn(scene, expected);
}
BENCHMARK(BM_DrawCommitPlainLoopPeer)->Unit(benchmark::kMillisecond);

// A chain of 20,000 cells: rows of 200 joined at alternating ends.
void PaintChain(Scene& scene)
{
    scene.Reset();
    int32_t cells = 0;
    for (int32_t row = 0; row < 199 && cells < kChainCells; row += 2)
    {
        for (int32_t step = 0; step < 200 && cells < kChainCells; ++step, ++cells)
            scene.editor->PaintCellAt(row % 4 == 0 ? step : 199 - step, row);
        if (cells < kChainCells)
        {
            scene.editor->PaintCellAt(row % 4 == 0 ? 199 : 0, row + 1);
            ++cells;
        }
    }
}

void BM_WalkChain(benchmark::State& state)
{
    Scene& scene = TheScene();
    PaintChain(scene);
    int32_t visited = 0;
    for (auto _ : state)
    {
        Ref<PathGridEditor::CellSet> set = ScriptRuntime::New<PathGridEditor::CellSet>();
        scene.editor->WalkFrom(Vector2Int{0, 0}, Vector2Int{0, 0}, set, Ref<PathGridEditor::CellVisitor>(), 0);
        visited = set->Count();
    }
    CheckResult(visited == kChainCells, "the walk visits the whole chain");
}
BENCHMARK(BM_WalkChain)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    Scene& scene = TheScene();
    const Expected& expected = TheExpected();
    const bool met = MeetsRatioGoals({{"erase 100 x 100 commit / its plain loop", 2.0, [&] { scene.Erase(); },
                                       [&] { PlainErase(scene, expected); }, [&] { scene.RestoreNetwork(); }, 8000.0},
                                      {"200-cell draw commit / its plain loop", 2.0, [&] { scene.Draw(); },
                                       [&] { PlainDraw(scene, expected); }, [&] { scene.RestoreOpenEnd(); }, 8000.0}},
                                     5, kMinimumPairs);
    PaintChain(scene);
    const double walk = MedianMicroseconds(
        [&] {
            scene.editor->WalkFrom(Vector2Int{0, 0}, Vector2Int{0, 0}, ScriptRuntime::New<PathGridEditor::CellSet>(),
                                   Ref<PathGridEditor::CellVisitor>(), 0);
        },
        3);
    std::fprintf(stderr, "walk of a 20,000-cell chain %.3f ms\n", walk / 1000.0);
    return met ? 0 : kGoalMissedStatus;
}
} // namespace PathGridBench

int main(int argc, char** argv)
{
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return PathGridBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
