// The level editor's terrain work on a full 92 x 52 grid, each beside its peer in one binary: the same work
// with the partners of the outline corners found by scanning the sorted corner lists (a plain reading of
// the tracing), where the subject looks them up by id. BM_TraceCheckerboard traces a checkerboard (every
// vertex a split corner: about 10,000 corners, 2,392 outlines); BM_PaintRectangle paints a 10 x 10
// rectangle on a grid full of pieces (the cells, the 2 x 2 refill around it, every shape). Goals: the trace
// under 5 ms, the paint under 8 ms (half a 60 Hz frame). `--check-goals` times the sides interleaved,
// reports the shape rebuild's share of the paint and exits 1 when a goal is missed.
#include "Game/Decoration/Palettes/PaletteEntry.h"
#include "Game/Decoration/Palettes/PaletteSpriteSelector.h"
#include "Game/Decoration/Palettes/SpritePalette.h"
#include "Game/Decoration/Palettes/SpriteSize.h"
#include "Game/EditorTerrain/LevelArea.h"
#include "Game/EditorTerrain/TerrainCells.h"
#include "Game/EditorTerrain/TerrainGrid.h"
#include "Game/EditorTerrain/TerrainOutline.h"
#include "Game/EditorTerrain/TerrainOutlineBuilder.h"
#include "Game/EditorTools/Brush/TerrainBrush.h"
#include "Game/PhysicsComponents/TerrainShape.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/Transform.h"
#include "bench/CheckResult.h"
#include "bench/GameBenchEngine.h"
#include "bench/InterleavedRepetitions.h"
#include "bench/MedianTime.h"
#include "bench/PinToOneCore.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace TerrainBench
{
using GameBenchEngine::MakeObject;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;

constexpr int32_t kColumns = Brenvik::LevelArea::kColumns;
constexpr int32_t kRows = Brenvik::LevelArea::kRows;
constexpr int32_t kPaintCells = 10;

// Returns the builder with its corners collected but not yet traced, so that callers can time
// Trace alone. The partner search mode is chosen by the argument; the cells are the same for both
// sides.
Ref<Brenvik::TerrainOutlineBuilder> Checkerboard(bool linear)
{
    Ref<Brenvik::TerrainCells> cells = ScriptRuntime::New<Brenvik::TerrainCells>(kColumns, kRows);
    // Cells with an even r + c are solid, the rest stay empty: 92 * 52 / 2 = 2,392 solid cells.
    // They touch one another only at their corners, which is why CheckTrace expects one outline
    // for each.
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
            if ((r + c) % 2 == 0)
                cells->set_Item(c, r, Brenvik::TerrainCell{{}, 1});
    Ref<Brenvik::TerrainOutlineBuilder> builder = ScriptRuntime::New<Brenvik::TerrainOutlineBuilder>(cells);
    builder->UseLinearPartnerSearch(linear);
    builder->CollectCorners();
    return builder;
}

// A grid full of type 1 under 2 x 2 pieces, and a brush painting on it, once per side.
struct PaintScene
{
    Ref<Brenvik::TerrainGrid> grid;
    Ref<Brenvik::TerrainBrush> brush;
    // Counts the paints made on this scene. It carries over from checks to timed loops, so the
    // type that a paint lays depends on how many came before it.
    int32_t turn = 0;

    void Create(bool linear)
    {
        Ref<QuarnEngine::GameObject> piecePrefab = MakeObject("piece prefab");
        Ref<Brenvik::PaletteSpriteSelector> catalogue = piecePrefab->AddComponent<Brenvik::PaletteSpriteSelector>();
        Ref<Brenvik::SpritePalette> group = ScriptRuntime::New<Brenvik::SpritePalette>();
        group->name = System::String::FromUtf8("Rock");
        // One entry of 1 x 1 and one of 2 x 2 go under the same palette name that the fill rules
        // below give for types 1 and 2.
        for (float size : {1.0f, 2.0f})
        {
            Ref<Brenvik::PaletteEntry> item = ScriptRuntime::New<Brenvik::PaletteEntry>();
            item->prefab = MakeObject("rock item");
            Ref<Brenvik::SpriteSize> footprint = item->prefab->AddComponent<Brenvik::SpriteSize>();
            footprint->size = QuarnEngine::Vector2{size, size};
            group->entries->Add(item);
        }
        catalogue->palettes->Add(group);
        Ref<QuarnEngine::GameObject> shapePrefab = MakeObject("shape prefab");
        shapePrefab->AddComponent<Brenvik::TerrainShape>();
        shapePrefab->AddComponent<QuarnEngine::MeshFilter>();

        Ref<QuarnEngine::GameObject> owner = MakeObject(linear ? "peer grid" : "grid");
        grid = owner->AddComponent<Brenvik::TerrainGrid>();
        grid->piecePrefab = piecePrefab;
        grid->shapePrefab = shapePrefab;
        grid->pieceContainer = MakeObject("pieces")->get_transform();
        grid->shapeContainer = MakeObject("shapes")->get_transform();
        grid->fillRules->Add(Brenvik::TerrainFillRule{1, System::String::FromUtf8("Rock")});
        grid->fillRules->Add(Brenvik::TerrainFillRule{2, System::String::FromUtf8("Rock")});
        // This comes before the lines below, which reach through the grid's outlineBuilder and
        // cells.
        grid->BuildFromChildren();
        grid->outlineBuilder->UseLinearPartnerSearch(linear);
        // The types are written straight into the cell array instead of being painted. The corners
        // are therefore collected explicitly afterwards, and the whole grid is refilled once the
        // types are in place.
        for (int32_t i = 0; i < grid->cells->cells->Length(); ++i)
            (*grid->cells->cells)[i].type = 1;
        grid->outlineBuilder->CollectCorners();
        grid->RefillRegion(0, 0, kColumns, kRows);
        brush = MakeObject(linear ? "peer brush" : "brush")->AddComponent<Brenvik::TerrainBrush>();
        brush->grid = grid;
    }
    // Alternates the second solid type and the first over the same rectangle.
    void Paint()
    {
        // Turn 0 takes index 1, turn 1 takes index 2, turn 2 takes index 1 again; index 0 is not
        // used. Two paints in a row thus never select the same entry, so a timed paint does not
        // just repeat the one before it.
        brush->selectedType = (*Brenvik::TerrainBrush::get_Types())[1 + (turn++ & 1)];
        const Vector2 origin = Brenvik::TerrainCells::get_Origin();
        // Cells are 3 units apart here. The drag starts at cell (40, 20), offset (120, 60) from
        // the origin, and ends at cell (49, 29), offset (147, 87), which covers 10 x 10 cells with
        // both ends included.
        brush->BeginDrag(Vector2{origin.x + 3.0f * 40, origin.y + 3.0f * 20});
        brush->Apply(Vector2{origin.x + 3.0f * (40 + kPaintCells - 1), origin.y + 3.0f * (20 + kPaintCells - 1)});
    }
};

// Builds each side's scene on first use and keeps it until the process ends. The benchmark library
// may call a benchmark function several times, and those calls share the scene, its painted cells
// and its turn count. The engine is started before the scene makes its first object.
PaintScene& Scene(bool linear)
{
    static PaintScene* s_Scenes[2] = {};
    PaintScene*& scene = s_Scenes[linear ? 1 : 0];
    if (scene == nullptr)
    {
        GameBenchEngine::Start();
        scene = new PaintScene();
        scene->Create(linear);
    }
    return *scene;
}

// Both builders must have traced before this is called. Outlines and points are compared by index,
// so the two searches must give the same order as well as the same shapes.
void CheckTrace(const Ref<Brenvik::TerrainOutlineBuilder>& subject, const Ref<Brenvik::TerrainOutlineBuilder>& peer)
{
    CheckResult(subject->outlines->Count() == kColumns * kRows / 2, "one outline per checkerboard cell");
    CheckResult(peer->outlines->Count() == subject->outlines->Count(), "the peer traces as many outlines");
    // A step of 97 samples outlines 0, 97, and so on up to 2,328: 25 of the 2,392.
    for (int32_t i = 0; i < subject->outlines->Count(); i += 97)
    {
        const Ref<Brenvik::TerrainOutline> a = (*subject->outlines)[i];
        const Ref<Brenvik::TerrainOutline> b = (*peer->outlines)[i];
        CheckResult(a->points->Count() == 4 && b->points->Count() == 4, "every checkerboard outline has four points");
        for (int32_t p = 0; p < 4; ++p)
            CheckResult((*a->points)[p] == (*b->points)[p], "the peer traces the same points");
    }
}

void CheckPaint(PaintScene& scene)
{
    // Two paints check both types and leave the parity of turn as it was.
    for (int k = 0; k < 2; ++k)
    {
        scene.Paint();
        const int32_t type = scene.brush->selectedType->id;
        // Cells (40, 20) and (49, 29) are opposite corners of the rectangle. Cell (50, 30) lies
        // diagonally just past it and must still have the type 1 that Create gave it.
        CheckResult(scene.grid->GetCellType(40, 20) == type && scene.grid->GetCellType(49, 29) == type &&
                        scene.grid->GetCellType(50, 30) == 1,
                    "the rectangle is painted and nothing past it");
        CheckResult(static_cast<bool>(scene.grid->cells->get_Item(40, 20).instance), "the refill laid a piece");
        // This must hold whichever of the two types was painted last.
        CheckResult(scene.grid->shapeContainer->get_childCount() == 1, "one shape over the full grid");
    }
}

void BM_TraceCheckerboard(benchmark::State& state)
{
    GameBenchEngine::Start();
    Ref<Brenvik::TerrainOutlineBuilder> subject = Checkerboard(false);
    for (auto _ : state)
        subject->Trace();
    // The peer traces once, outside the timed loop. The subject has by then traced many times over
    // the same corners, so outlines left over from earlier passes would show up as a different
    // count.
    Ref<Brenvik::TerrainOutlineBuilder> peer = Checkerboard(true);
    peer->Trace();
    CheckTrace(subject, peer);
}
BENCHMARK(BM_TraceCheckerboard)->Unit(benchmark::kMillisecond);

void BM_TraceCheckerboardLinearPeer(benchmark::State& state)
{
    GameBenchEngine::Start();
    Ref<Brenvik::TerrainOutlineBuilder> peer = Checkerboard(true);
    for (auto _ : state)
        peer->Trace();
    Ref<Brenvik::TerrainOutlineBuilder> subject = Checkerboard(false);
    subject->Trace();
    CheckTrace(subject, peer);
}
BENCHMARK(BM_TraceCheckerboardLinearPeer)->Unit(benchmark::kMillisecond);

void BM_PaintRectangle(benchmark::State& state)
{
    PaintScene& scene = Scene(false);
    // The check also builds the scene and paints it twice, which keeps the setup out of the timed
    // loop.
    CheckPaint(scene);
    for (auto _ : state)
        scene.Paint();
    CheckPaint(scene);
}
BENCHMARK(BM_PaintRectangle)->Unit(benchmark::kMillisecond);

void BM_PaintRectangleLinearPeer(benchmark::State& state)
{
    PaintScene& scene = Scene(true);
    CheckPaint(scene);
    for (auto _ : state)
        scene.Paint();
    CheckPaint(scene);
}
BENCHMARK(BM_PaintRectangleLinearPeer)->Unit(benchmark::kMillisecond);

int CheckGoals()
{
    GameBenchEngine::Start();
    Ref<Brenvik::TerrainOutlineBuilder> subject = Checkerboard(false);
    Ref<Brenvik::TerrainOutlineBuilder> peer = Checkerboard(true);
    subject->Trace();
    peer->Trace();
    CheckTrace(subject, peer);
    // The ratio to the peer is reported without a bound. What decides is the limit of 5000.0 on
    // the subject's own time, the 5 ms goal in microseconds.
    const bool traced = MeetsRatioGoals({{"checkerboard trace / its linear-search peer", kNoBound,
                                          [&] { subject->Trace(); }, [&] { peer->Trace(); }, nullptr, 5000.0}},
                                        5, kMinimumPairs);
    PaintScene& paint = Scene(false);
    PaintScene& paintPeer = Scene(true);
    CheckPaint(paint);
    CheckPaint(paintPeer);
    // The first pair carries the 8 ms limit. The second has neither a bound nor a limit: it only
    // reports how much of a paint the shape rebuild takes, and both of its sides work on the
    // subject's scene.
    const bool painted = MeetsRatioGoals(
        {{"10 x 10 paint / its peer", kNoBound, [&] { paint.Paint(); }, [&] { paintPeer.Paint(); }, nullptr, 8000.0},
         {"shape rebuild / the paint", kNoBound, [&] { paint.grid->RebuildShapes(); }, [&] { paint.Paint(); }}},
        20, kMinimumPairs);
    // Both results are already computed here, so a missed trace goal does not keep the paint from
    // being measured and reported.
    return traced && painted ? 0 : kGoalMissedStatus;
}
} // namespace TerrainBench

int main(int argc, char** argv)
{
    // Pinning comes first, so the engine start and both modes run after it. The goal check runs
    // only when its flag is the sole argument; otherwise the arguments go to the benchmark runner.
    PinToOneCore();
    if (argc == 2 && std::strcmp(argv[1], "--check-goals") == 0)
        return TerrainBench::CheckGoals();
    return RunInterleavedRepetitions(argc, argv, 5);
}
