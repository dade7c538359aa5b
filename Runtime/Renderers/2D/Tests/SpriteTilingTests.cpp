// Sliced and tiled sprite geometry: slice layouts and counts, the generated quads of a 6 x 6 sprite
// with borders (2, 2, 2, 2) below, at and above the border sum in every mode against hand-computed
// positions and texture coordinates, the fallback and error paths, and jobs on 1 and 7 workers.
#include "Runtime/Renderers/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/LogSink/LogCapture.h"

#include <vector>

namespace SpriteTilingTestsLocal
{
// One generated quad: its lower-left and upper-right corners and their texture coordinates.
struct Quad
{
    // The order matters: Quads and Grid fill the fields by position, and the span tables below
    // reuse x0, y0 for a span's start and end and u0, v0 for its texture coordinates.
    float x0, y0, x1, y1, u0, v0, u1, v1;
};

// Adds to the sprite fixture a small bordered sprite, a synchronous run of the tiling and a reader
// that turns the mesh back into quads, so that a test compares corners instead of raw vertices.
class SpriteTilingTest : public SpriteTest
{
protected:
    // A 6 x 6 texture drawn whole at 1 pixel a unit, so a unit is a sixth of the texture range.
    Sprite& MakeBorderedSprite(const Vector4f& border = Vector4f(2, 2, 2, 2))
    {
        Texture2D& texture = MakeLoose<Texture2D>();
        EXPECT_TRUE(texture.InitTexture(6, 6, kTexFormatRGBA32, 0, 1, 1));
        return MakeSprite(&texture, Rectf(0, 0, 6, 6), Vector2f(0, 0), 1.0f, border);
    }

    // The tiled mesh of the sprite at the size, generated on this thread.
    SharedMeshData* Tile(const Sprite& sprite, const Vector2f& size, SpriteDrawMode mode, bool adaptive,
                         float threshold = 0.5f)
    {
        // The mesh goes back to the caller, who must Release it after reading. The record lets go
        // of the mesh as soon as the geometry is written; when setup returns false, the mesh is
        // returned as setup left it.
        SharedMeshData* mesh = SharedMeshData::Create(kMemSprites);
        mesh->Acquire();
        SpriteTilingData data;
        if (SetupSpriteTiling(mesh, size, mode, adaptive, sprite, data, threshold))
        {
            GenerateTilingGeometry(data);
            data.ReleaseMesh();
        }
        return mesh;
    }

    // Relies on four vertices in a row forming one quad, with the lower-left corner first and the
    // upper-right one third. The other two corners are not looked at, and an incomplete group at
    // the end is dropped.
    static std::vector<Quad> Quads(const SharedMeshData& mesh)
    {
        const std::vector<SpriteMeshVertex> vertices = ReadSpriteMesh(mesh);
        std::vector<Quad> quads;
        for (size_t i = 0; i + 3 < vertices.size(); i += 4)
        {
            const SpriteMeshVertex& a = vertices[i];
            const SpriteMeshVertex& c = vertices[i + 2];
            quads.push_back(Quad{a.position.x, a.position.y, c.position.x, c.position.y, a.uv.x, a.uv.y, c.uv.x, c.uv.y});
        }
        return quads;
    }
};

// Where the 2-unit borders of the 6-unit sprite end in the texture: 2 / 6 and 4 / 6.
constexpr float kThird = 1.0f / 3.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;

// The quads of a layout from per-axis spans {start, end, 0, 0, coordinate start, coordinate end, 0, 0},
// rows bottom to top.
std::vector<Quad> Grid(const std::vector<Quad>& columns, const std::vector<Quad>& rows)
{
    // Combining the first column and first row of the table for size 3, both {0, 1.5, 0, 0, 0,
    // 1/3, 0, 0}, gives the quad from (0, 0) to (1.5, 1.5) with coordinates (0, 0) to (1/3, 1/3).
    std::vector<Quad> quads;
    for (const Quad& r : rows)
        for (const Quad& c : columns)
            quads.push_back(Quad{c.x0, r.x0, c.y0, r.y0, c.u0, r.u0, c.v0, r.v0});
    return quads;
}
} // namespace SpriteTilingTestsLocal
using namespace SpriteTilingTestsLocal;

TEST_F(SpriteTilingTest, QuadsMatchHandComputedTablesBelowAtAndAboveTheBorderSum)
{
    // Size 3 is under the border sum of 4, so both borders shrink by 3 / 4 to 1.5 units and no
    // centre is left: two spans an axis, four quads. Stretching still shows each border's whole
    // third of the texture.
    const std::vector<Quad> below = {{0, 1.5f, 0, 0, 0, kThird, 0, 0}, {1.5f, 3, 0, 0, kTwoThirds, 1, 0, 0}};
    // Continuous tiling keeps tiles at their source size: a shrunk corner is cut, three quarters of it shown.
    const std::vector<Quad> belowCut = {{0, 1.5f, 0, 0, 0, 0.25f, 0, 0}, {1.5f, 3, 0, 0, kTwoThirds, 11.0f / 12.0f, 0, 0}};
    // At exactly 4 units the borders keep their size and the centre has no width, so it must give
    // no quad.
    const std::vector<Quad> at = {{0, 2, 0, 0, 0, kThird, 0, 0}, {2, 4, 0, 0, kTwoThirds, 1, 0, 0}};
    // One unit remains between the borders, and the whole middle third of the texture is squeezed
    // into it.
    const std::vector<Quad> above = {
        {0, 2, 0, 0, 0, kThird, 0, 0}, {2, 3, 0, 0, kThird, kTwoThirds, 0, 0}, {3, 5, 0, 0, kTwoThirds, 1, 0, 0}};
    // Continuous tiling cuts the centre's one half tile short: half the texture range.
    const std::vector<Quad> aboveCut = {
        {0, 2, 0, 0, 0, kThird, 0, 0}, {2, 3, 0, 0, kThird, 0.5f, 0, 0}, {3, 5, 0, 0, kTwoThirds, 1, 0, 0}};
    // Width 7: the centre spans 3 units, one and a half tiles of 2.
    const std::vector<Quad> wideCut = {{0, 2, 0, 0, 0, kThird, 0, 0},
                                       {2, 4, 0, 0, kThird, kTwoThirds, 0, 0},
                                       {4, 5, 0, 0, kThird, 0.5f, 0, 0},
                                       {5, 7, 0, 0, kTwoThirds, 1, 0, 0}};
    // The centre's 3 units are one and a half tiles of 2. The half left over does not pass the
    // default threshold of 0.5, so adaptive tiling keeps one tile and stretches it to 3 units.
    const std::vector<Quad> wideStretched = {
        {0, 2, 0, 0, 0, kThird, 0, 0}, {2, 5, 0, 0, kThird, kTwoThirds, 0, 0}, {5, 7, 0, 0, kTwoThirds, 1, 0, 0}};
    struct Case
    {
        const char* name;
        Vector2f size;
        SpriteDrawMode mode;
        bool adaptive;
        std::vector<Quad> expected;
    };
    // The width picks the column table and the height the row table. At a height of 5 the centre
    // is one tile high, so the wide continuous case expects 4 x 3 = 12 quads and the wide adaptive
    // one 3 x 3 = 9.
    const Case cases[] = {
        {"sliced below", {3, 3}, SpriteDrawMode::Sliced, false, Grid(below, below)},
        {"sliced at", {4, 4}, SpriteDrawMode::Sliced, false, Grid(at, at)},
        {"sliced above", {5, 5}, SpriteDrawMode::Sliced, false, Grid(above, above)},
        {"continuous below", {3, 3}, SpriteDrawMode::Tiled, false, Grid(belowCut, belowCut)},
        {"continuous at", {4, 4}, SpriteDrawMode::Tiled, false, Grid(at, at)},
        {"continuous above", {5, 5}, SpriteDrawMode::Tiled, false, Grid(aboveCut, aboveCut)},
        {"continuous wide", {7, 5}, SpriteDrawMode::Tiled, false, Grid(wideCut, aboveCut)},
        {"adaptive below", {3, 3}, SpriteDrawMode::Tiled, true, Grid(below, below)},
        {"adaptive at", {4, 4}, SpriteDrawMode::Tiled, true, Grid(at, at)},
        {"adaptive above", {5, 5}, SpriteDrawMode::Tiled, true, Grid(above, above)},
        {"adaptive wide", {7, 5}, SpriteDrawMode::Tiled, true, Grid(wideStretched, above)},
    };
    Sprite& sprite = MakeBorderedSprite();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SharedMeshData* mesh = Tile(sprite, c.size, c.mode, c.adaptive);
        const std::vector<Quad> quads = Quads(*mesh);
        // Stops the test on a wrong count, since the loop below indexes both lists together. Quads
        // are matched by place, so the generator's order must be that of Grid: left to right, then
        // bottom to top.
        ASSERT_EQ(quads.size(), c.expected.size());
        for (size_t i = 0; i < quads.size(); ++i)
        {
            const Quad& q = quads[i];
            const Quad& e = c.expected[i];
            SCOPED_TRACE(testing::Message() << "quad " << i);
            EXPECT_FLOAT_EQ(q.x0, e.x0);
            EXPECT_FLOAT_EQ(q.y0, e.y0);
            EXPECT_FLOAT_EQ(q.x1, e.x1);
            EXPECT_FLOAT_EQ(q.y1, e.y1);
            // Thirds have no exact float value, so texture coordinates get an absolute tolerance.
            EXPECT_NEAR(q.u0, e.u0, 1e-6f);
            EXPECT_NEAR(q.v0, e.v0, 1e-6f);
            EXPECT_NEAR(q.u1, e.u1, 1e-6f);
            EXPECT_NEAR(q.v1, e.v1, 1e-6f);
        }
        const std::vector<uint16_t> indices = ReadSpriteIndices(*mesh);
        ASSERT_EQ(indices.size(), quads.size() * 6);
        // Both triangles share the diagonal from corner 0 to corner 2. The fallback quad is split
        // along the other one, so this also shows that the mesh came from the tiling path.
        EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 6), (std::vector<uint16_t>{0, 2, 1, 0, 3, 2}));
        ASSERT_EQ(mesh->m_SubMeshes.size(), 1u);
        EXPECT_EQ(mesh->m_SubMeshes[0].indexCount, indices.size());
        mesh->Release();
    }
}

// Calls the layout and counting functions directly, with no sprite or mesh. The source is 1 x 1,
// so a border of 0.25 on each side leaves a centre tile of 0.5.
TEST_F(SpriteTilingTest, SliceLayoutsAndCountsOfAQuarterUnitBorder)
{
    const Vector4f border(0.25f, 0.25f, 0.25f, 0.25f);
    struct Case
    {
        Vector2f size;
        SpriteDrawMode mode;
        bool adaptive;
        float threshold;
        int32_t slices;
        uint32_t vertices;
        Vector2f firstSize; // target size of the first slice
        Vector2f firstPosition;
    };
    // In the second case 0.3 is under the border sum of 0.5, so the borders shrink to 0.25 * 0.6 =
    // 0.15 and only the four corners remain. The tiled case adds up to 4 + 10 + 6 + 15 = 35 quads,
    // hence 140 vertices and 210 indices.
    const Case cases[] = {
        {{3, 2}, SpriteDrawMode::Sliced, false, 0.5f, 9, 36, {0.25f, 0.25f}, {0, 0}},
        {{0.3f, 0.3f}, SpriteDrawMode::Sliced, false, 0.5f, 4, 16, {0.15f, 0.15f}, {0, 0}},
        // Centre 2.5 / 0.5 = 5 tiles across, 1.5 / 0.5 = 3 up; edges follow.
        {{3, 2}, SpriteDrawMode::Tiled, false, 0.5f, 9, (4 + 2 * 5 + 2 * 3 + 15) * 4, {0.25f, 0.25f}, {0, 0}},
        // A negative width mirrors the layout: the first slice starts a whole width to the left.
        {{-3, 2}, SpriteDrawMode::Sliced, false, 0.5f, 9, 36, {0.25f, 0.25f}, {-3, 0}},
        {{0, 0}, SpriteDrawMode::Sliced, false, 0.5f, 0, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
    {
        SpriteSlice slices[9];
        // Starts at a value no layout has, so the empty case passes only if the function itself
        // writes 0.
        int32_t count = -1;
        ComputeNineSlices(border, Vector2f(0, 0), c.size, Vector2f(1, 1), slices, count);
        EXPECT_EQ(count, c.slices);
        uint32_t indices = 0;
        uint32_t vertices = 0;
        CountTilingGeometry(c.threshold, c.mode, c.adaptive, slices, count, indices, vertices);
        EXPECT_EQ(vertices, c.vertices);
        EXPECT_EQ(indices, c.vertices / 4 * 6);
        // An empty layout has no first slice to check.
        if (count > 0)
        {
            EXPECT_FLOAT_EQ(slices[0].targetSize.x, c.firstSize.x);
            EXPECT_FLOAT_EQ(slices[0].targetSize.y, c.firstSize.y);
            EXPECT_FLOAT_EQ(slices[0].targetPosition.x, c.firstPosition.x);
            EXPECT_FLOAT_EQ(slices[0].targetPosition.y, c.firstPosition.y);
        }
        if (count == 9)
        {
            // In a full layout slot 4 is the centre, as wide as the size without its two borders.
            // A width of -3 still gives 3 - 0.5 = 2.5, because slice sizes stay positive when the
            // layout is mirrored.
            EXPECT_EQ(slices[4].index, 4);
            EXPECT_FLOAT_EQ(slices[4].targetSize.x, std::fabs(c.size.x) - 0.5f);
        }
    }
}

TEST_F(SpriteTilingTest, AdaptiveTilesStretchUntilTheRemainderPassesTheThreshold)
{
    // Source 1 per tile (a borderless 1-unit sprite), threshold 0.5.
    Sprite& sprite = MakeSprite(&MakeSheet(), Rectf(0, 0, 32, 32), Vector2f(0, 0), 32.0f);
    struct Case
    {
        float width;
        size_t tiles;
        float tileWidth;
    };
    // At 2.3 the remainder of 0.3 is within the threshold, so two tiles stretch to 1.15 each. At
    // 2.6 the remainder of 0.6 passes it and a third tile is added, each 2.6 / 3 wide. At 0.4 one
    // tile is still drawn, squeezed to the width. The height of 1 keeps a single row, so the quad
    // count is the tile count.
    for (const Case& c : {Case{2.3f, 2, 1.15f}, Case{2.6f, 3, 2.6f / 3.0f}, Case{0.4f, 1, 0.4f}})
    {
        SharedMeshData* mesh = Tile(sprite, Vector2f(c.width, 1), SpriteDrawMode::Tiled, true);
        const std::vector<Quad> quads = Quads(*mesh);
        ASSERT_EQ(quads.size(), c.tiles) << c.width;
        EXPECT_NEAR(quads[0].x1 - quads[0].x0, c.tileWidth, 1e-5f);
        // The last tile must end at the requested width, with neither a gap nor an overhang.
        EXPECT_NEAR(quads.back().x1, c.width, 1e-5f);
        mesh->Release();
    }
}

TEST_F(SpriteTilingTest, BadSizesAndBordersFallBackOrShrinkWithTheirMessages)
{
    Sprite& sprite = MakeBorderedSprite();
    {
        // Too much geometry: the fallback quad over the whole rectangle, one error.
        LogCapture capture;
        // The centre alone would take 1996 / 2 = 998 tiles an axis, close to a million quads and
        // four million vertices, while a 16-bit index reaches 65,536 vertices.
        SharedMeshData* mesh = Tile(sprite, Vector2f(2000, 2000), SpriteDrawMode::Tiled, false);
        EXPECT_TRUE(capture.HasEntryContaining("Cannot generate 9 slice most likely because the size is too big"));
        const std::vector<Quad> quads = Quads(*mesh);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_FLOAT_EQ(quads[0].x1, 2000.0f);
        // This split along the diagonal from corner 1 to corner 3 is the mark of the fallback
        // quad; generated quads use 0, 2, 1, 0, 3, 2.
        EXPECT_EQ(ReadSpriteIndices(*mesh), (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
        mesh->Release();
    }
    {
        // Nothing to tile: the fallback quad of size 0 and no message.
        LogCapture capture;
        SharedMeshData* mesh = Tile(sprite, Vector2f(0, 0), SpriteDrawMode::Sliced, false);
        EXPECT_TRUE(capture.GetEntries().empty());
        EXPECT_EQ(mesh->m_VertexData.GetVertexCount(), 4u);
        mesh->Release();
    }
    {
        // A border wider than the sprite is shrunk to fit, logged with the sprite's instance ID.
        Sprite& wide = MakeBorderedSprite(Vector4f(6, 0, 6, 0));
        // Capturing starts after the sprite is made, so the single entry expected below has to
        // come from the tiling. The two borders of 6 add up to 12 on a sprite 6 units wide.
        LogCapture capture;
        SharedMeshData* mesh = Tile(wide, Vector2f(12, 6), SpriteDrawMode::Sliced, false);
        const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].instanceID, wide.GetInstanceID());
        for (const Quad& q : Quads(*mesh))
        {
            EXPECT_GE(q.u0, 0.0f);
            EXPECT_LE(q.u1, 1.0f) << "never samples outside the sprite";
        }
        mesh->Release();
    }
}

// Builds the same 24 meshes with no job queue, with one worker and with seven, and takes the first
// run as the reference for the others.
TEST_F(SpriteTilingTest, JobsOnOneAndSevenWorkersBuildTheSameMeshes)
{
    Sprite& sprite = MakeBorderedSprite();
    auto build = [&](int workers) {
        if (workers > 0)
            CreateJobQueue("SpriteTiling", "SpriteTilingWorker", workers);
        std::vector<SharedMeshData*> meshes;
        // Fences and records get their full size before the first job is scheduled, so no record
        // moves in memory while jobs may be running.
        std::vector<JobFence> fences(24);
        std::vector<SpriteTilingData> records(24);
        for (int i = 0; i < 24; ++i)
        {
            SharedMeshData* mesh = SharedMeshData::Create(kMemSprites);
            mesh->Acquire();
            meshes.push_back(mesh);
            // Sizes run from 3 x 2 to 19.1 x 8.9, so they fall on both sides of the border sum of
            // 4. Even entries tile adaptively and odd ones continuously.
            const Vector2f size(3.0f + 0.7f * i, 2.0f + 0.3f * i);
            if (SetupSpriteTiling(mesh, size, SpriteDrawMode::Tiled, i % 2 == 0, sprite, records[i], 0.5f))
                ScheduleSpriteTilingJob(fences[i], records[i]);
        }
        std::vector<std::vector<SpriteMeshVertex>> result;
        for (int i = 0; i < 24; ++i)
        {
            // The fence must be waited on before the record lets go of the mesh and before the
            // vertices are read, since the job may still be writing them. The vertices are copied
            // out because the last reference is dropped right after.
            SyncFence(fences[i]);
            records[i].ReleaseMesh();
            EXPECT_EQ(meshes[i]->GetRefCount(), 1) << "the job dropped its reference";
            result.push_back(ReadSpriteMesh(*meshes[i]));
            meshes[i]->Release();
        }
        // By now every fence has been waited on, so no job of this run is left, and the next run
        // can create its own queue.
        if (workers > 0)
            DestroyJobQueue();
        return result;
    };
    const auto inline0 = build(0);
    const auto one = build(1);
    const auto seven = build(7);
    ASSERT_EQ(one.size(), inline0.size());
    for (size_t i = 0; i < inline0.size(); ++i)
    {
        ASSERT_EQ(one[i].size(), inline0[i].size());
        ASSERT_EQ(seven[i].size(), inline0[i].size());
        for (size_t v = 0; v < inline0[i].size(); ++v)
        {
            // Compared without tolerance: each mesh is computed from its own record, so the number
            // of workers and the order in which jobs finish must not change a single value.
            EXPECT_EQ(one[i][v].position, inline0[i][v].position);
            EXPECT_EQ(seven[i][v].position, inline0[i][v].position);
            EXPECT_EQ(seven[i][v].uv, inline0[i][v].uv);
        }
    }
}
