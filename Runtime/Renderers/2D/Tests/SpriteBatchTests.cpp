// How sprite nodes are grouped into batches and what a batch writes: runs by size, mask interaction,
// property block and batching switch, rebased indices and baked colour, flips, matrices and deformed
// positions.
#include "Runtime/Renderers/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <vector>

namespace SpriteBatchTestsLocal
{
// Takes sprites through the two steps of batching. Build turns specs into render nodes in the
// queue, Runs asks PlanSpriteDrawRuns which neighbouring nodes go together, and other tests hand
// entries straight to WriteSpriteBatch and read the raw vertices and indices back. Nodes hold
// references on property blocks and deformed records until the queue is cleared, so tests clear it
// before they check the counts or give up their own references.
struct NodeSpec
{
    uint32_t vertices;
    uint32_t indices;
    int32_t mask;
};

class SpriteBatchTest : public testing::Test
{
protected:
    // Lets go of what the nodes hold even when a test returns early.
    void TearDown() override { m_Queue.Clear(); }
    // Makes one node per spec, in order, with indices 0, 1, 2 and so on. The block list may be
    // shorter than the specs; nodes past its end get no block.
    void Build(const std::vector<NodeSpec>& specs, const std::vector<ShaderPropertySheet*>& blocks = {})
    {
        // Sized once before the loop, so the node references taken in it stay valid.
        m_Queue.GetNodeArray().resize_initialized(specs.size());
        m_Indices.clear();
        for (size_t i = 0; i < specs.size(); ++i)
        {
            RenderNode& node = m_Queue.GetNode(i);
            node.localToWorld.SetIdentity();
            SetupSpriteRenderNode(m_Queue.GetDataCursor(), node, MakeSpriteTestMesh(specs[i].vertices, specs[i].indices),
                                  ColorRGBAf(1, 1, 1, 1), false, false, specs[i].mask, nullptr,
                                  i < blocks.size() ? blocks[i] : nullptr);
            m_Indices.push_back(static_cast<uint32_t>(i));
        }
    }
    // A property block holding one float (one reference for the caller).
    static ShaderPropertySheet* MakeBlock(float value)
    {
        void* memory = AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet),
                                         __FILE__, __LINE__);
        auto* sheet = new (memory) ShaderPropertySheet(kMemShader);
        // Zero stands for a sheet without properties, which the batching must treat like no block.
        if (value != 0.0f)
            sheet->SetFloat(17, 0, value);
        // Comes after the float is set, so that the hash covers it.
        sheet->ComputeHash();
        return sheet;
    }
    // Turns each planned run into three plain numbers, which compare directly with the tables in
    // the tests.
    std::vector<std::vector<uint32_t>> Runs(bool batching)
    {
        SpriteDrawSettings settings;
        settings.batching = batching;
        dynamic_array<SpriteDrawRun> runs(kMemTempAlloc);
        PlanSpriteDrawRuns(m_Queue, m_Indices.data(), static_cast<uint32_t>(m_Indices.size()), settings, runs);
        std::vector<std::vector<uint32_t>> out;
        for (const SpriteDrawRun& run : runs)
            out.push_back({run.first, run.count, run.batched ? 1u : 0u});
        return out;
    }

    RenderNodeQueue m_Queue{kMemRenderer};
    std::vector<uint32_t> m_Indices;
};
} // namespace SpriteBatchTestsLocal
using namespace SpriteBatchTestsLocal;

TEST_F(SpriteBatchTest, NodesGroupIntoRunsBySizeMaskAndTheBatchingSwitch)
{
    struct Case
    {
        const char* name;
        std::vector<NodeSpec> nodes;
        bool batching;
        std::vector<std::vector<uint32_t>> runs; // {first, count, batched}
    };
    // A sprite of 301 vertices at the start of a run is drawn alone and unbatched, while 300 still
    // start a batch. A batch of one is still marked as batched. In the last case 15999 + 15999 =
    // 31998 indices fit, but 6 more would make 32004, so the third sprite starts a new run.
    const Case cases[] = {
        {"two quads", {{4, 6, 0}, {4, 6, 0}}, true, {{0, 2, 1}}},
        {"a 301-vertex sprite alone first", {{301, 303, 0}, {4, 6, 0}}, true, {{0, 1, 0}, {1, 1, 1}}},
        {"a 301-vertex sprite joins a batch that starts small", {{4, 6, 0}, {301, 303, 0}, {4, 6, 0}}, true, {{0, 3, 1}}},
        {"mask 1 next to 0 ends a batch", {{4, 6, 0}, {4, 6, 1}, {4, 6, 1}}, true, {{0, 1, 1}, {1, 2, 1}}},
        {"batching off", {{4, 6, 0}, {4, 6, 0}, {4, 6, 0}}, false, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}}},
        {"indices of a batch stay below 32000", {{300, 15999, 0}, {300, 15999, 0}, {300, 6, 0}}, true,
         {{0, 2, 1}, {2, 1, 1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Build(c.nodes);
        EXPECT_EQ(Runs(c.batching), c.runs);
        // Clears the nodes before the next Build sets them up again; otherwise the references they
        // hold would be overwritten.
        m_Queue.Clear();
    }
}

TEST_F(SpriteBatchTest, ABatchRebasesIndicesAndBakesColourFlipsAndMatrices)
{
    SharedMeshData* first = MakeSpriteTestMesh(4, 6);
    SharedMeshData* second = MakeSpriteTestMesh(4, 6);
    SpriteBatchEntry entries[2];
    entries[0].mesh = first;
    entries[0].matrix.SetIdentity();
    entries[0].packedColor = 0x11223344u;
    entries[0].vertexCount = 4;
    entries[0].indexCount = 6;
    entries[1] = entries[0];
    entries[1].mesh = second;
    entries[1].matrix.SetIdentity();
    // Row 0, column 3 is the x translation.
    entries[1].matrix.Get(0, 3) = 10.0f; // moved 10 to the right
    entries[1].flipX = 1;
    entries[1].packedColor = 0xAABBCCDDu;
    // Room for two sprites of 4 vertices and 6 indices; the writer gets bare pointers and no
    // sizes.
    std::vector<uint8_t> vertices(8 * kSpriteVertexStride);
    std::vector<uint16_t> indices(12);
    WriteSpriteBatch(entries, 2, 0, vertices.data(), indices.data());
    // Both meshes have the indices 0, 1, 2, 3, 0, 1. The second set is raised by the 4 vertices
    // written before it.
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 4, 5})) << "the second offset by 4";
    // Reads one vertex out of the bytes: position at offset 0, colour at 12, UV at 16. The third
    // number returned is 1 when the colour is the second entry's and 0 otherwise.
    auto vertexAt = [&](int i) {
        float position[3];
        uint32_t colour;
        float uv[2];
        std::memcpy(position, vertices.data() + i * kSpriteVertexStride, 12);
        std::memcpy(&colour, vertices.data() + i * kSpriteVertexStride + 12, 4);
        std::memcpy(uv, vertices.data() + i * kSpriteVertexStride + 16, 8);
        return std::vector<float>{position[0], position[1], static_cast<float>(colour == 0xAABBCCDDu), uv[0]};
    };
    // The last vertex of the first sprite is neither moved nor mirrored, and its colour is not the
    // second entry's.
    EXPECT_EQ(vertexAt(3), (std::vector<float>{3, 6, 0, 0.75f}));
    // Mirrored about the sprite's own origin, then moved: x = 10 - 3.
    EXPECT_EQ(vertexAt(7), (std::vector<float>{7, 6, 1, 0.75f}));
    first->Release();
    second->Release();
}

TEST_F(SpriteBatchTest, NodesWithDifferentPropertyBlocksNeverShareABatch)
{
    ShaderPropertySheet* red = MakeBlock(1.0f);
    ShaderPropertySheet* alsoRed = MakeBlock(1.0f); // another sheet, the same textures
    ShaderPropertySheet* green = MakeBlock(2.0f);
    ShaderPropertySheet* empty = MakeBlock(0.0f); // holds nothing: no block
    const std::vector<NodeSpec> quads(5, NodeSpec{4, 6, 0});
    Build(quads, {red, alsoRed, green, empty, nullptr});
    // Nodes 0 and 1 join because their sheets have equal contents, though they are different
    // objects. Node 2 has another value and stays alone. Nodes 3 and 4 join, as an empty sheet
    // counts as none.
    EXPECT_EQ(Runs(true), (std::vector<std::vector<uint32_t>>{{0, 2, 1}, {2, 1, 1}, {3, 2, 1}}));
    const auto& first = *static_cast<const SpriteNodeData*>(m_Queue.GetNode(0).customData);
    EXPECT_EQ(first.propertyBlock, red);
    // One reference from MakeBlock and one from the node.
    EXPECT_EQ(red->GetRefCount(), 2) << "the node holds the block";
    // The empty sheet is dropped at setup, so the node has no block at all.
    EXPECT_EQ(static_cast<const SpriteNodeData*>(m_Queue.GetNode(3).customData)->propertyBlock, nullptr);
    m_Queue.Clear();
    EXPECT_EQ(red->GetRefCount(), 1) << "the node's clean-up dropped it";
    // Gives up the references from MakeBlock, after the nodes have dropped theirs.
    for (ShaderPropertySheet* sheet : {red, alsoRed, green, empty})
        sheet->Release();
}

TEST_F(SpriteBatchTest, ABatchWritesADeformedSpritesPositionsAndKeepsItsRecordForTheJobs)
{
    SharedMeshData* mesh = MakeSpriteTestMesh(4, 6);
    // The positions differ from the mesh's, whose vertex i has x = i, so the output shows which
    // source was used.
    const Vector3f bent[4] = {{0.5f, 0, 0}, {1, 1.5f, 0}, {2, 4, 1}, {3, 6.5f, 0}};
    SpriteDeformedVertices* deformed = SpriteDeformedVertices::Create(bent, 4);
    SpriteBatchEntry entries[2];
    for (SpriteBatchEntry& entry : entries)
    {
        entry.mesh = mesh;
        entry.matrix.SetIdentity();
        entry.vertexCount = 4;
        entry.indexCount = 6;
    }
    // Only the second entry is deformed and mirrored, though both use the same mesh; the first
    // serves as the comparison.
    entries[1].deformed = deformed;
    entries[1].flipY = 1;
    std::vector<uint8_t> vertices(8 * kSpriteVertexStride);
    std::vector<uint16_t> indices(12);
    WriteSpriteBatch(entries, 2, 0, vertices.data(), indices.data());
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        float own[3];
        float moved[3];
        std::memcpy(own, vertices.data() + i * kSpriteVertexStride, 12);
        // The second sprite's vertices follow the first's four, so its vertex i is at 4 + i.
        std::memcpy(moved, vertices.data() + (4 + i) * kSpriteVertexStride, 12);
        EXPECT_EQ(own[0], static_cast<float>(i)) << "the undeformed sprite keeps its mesh's positions";
        EXPECT_EQ(moved[0], bent[i].x);
        // The mirroring applies to the deformed position: vertex 1 has y = 1.5 and is written as
        // -1.5.
        EXPECT_EQ(moved[1], -bent[i].y) << "mirrored in y";
        EXPECT_EQ(moved[2], bent[i].z);
    }
    // A record of another count is not the mesh's: its own positions are written.
    SpriteDeformedVertices* short3 = SpriteDeformedVertices::Create(bent, 3);
    // Three positions against four mesh vertices: taking them would read past the record's end, so
    // the counts must match before it is used.
    WriteSpriteVertices(vertices.data(), *mesh, entries[0].matrix, 0, false, false, short3);
    float first[3];
    std::memcpy(first, vertices.data() + kSpriteVertexStride, 12);
    EXPECT_EQ(first[0], 1.0f);
    short3->Release();

    // Nodes: a deformed node's draw kind and reference.
    m_Queue.GetNodeArray().resize_initialized(1);
    SetupSpriteRenderNode(m_Queue.GetDataCursor(), m_Queue.GetNode(0), MakeSpriteTestMesh(4, 6), ColorRGBAf(1, 1, 1, 1),
                          false, false, 0, deformed);
    EXPECT_EQ(m_Queue.GetNode(0).drawFlags, kSpriteNodeDeformedDrawKind);
    // One reference from Create and one held by the node, which keeps the record alive until the
    // queue is cleared.
    EXPECT_EQ(deformed->GetRefCount(), 2);
    m_Queue.Clear();
    EXPECT_EQ(deformed->GetRefCount(), 1);
    deformed->Release();
    mesh->Release();
}
