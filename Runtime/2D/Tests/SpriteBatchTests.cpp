// How sprite nodes are grouped into batches and what a batch writes: runs by size, mask interaction
// and batching switch, rebased indices and baked colour, flips and matrices.
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

#include <cstring>
#include <vector>

namespace SpriteBatchTestsLocal
{
// One row entry of a Build list: the two counts go to MakeSpriteTestMesh, and mask is passed on as
// the node's mask interaction, so a table row can say {4, 6, 0}.
struct NodeSpec
{
    uint32_t vertices;
    uint32_t indices;
    int32_t mask;
};

// Plans runs over white, unflipped sprites with identity matrices, so size, mask and the batching
// switch are all that varies between the cases.
class SpriteBatchTest : public testing::Test
{
protected:
    void TearDown() override { m_Queue.Clear(); }
    void Build(const std::vector<NodeSpec>& specs)
    {
        m_Queue.GetNodeArray().resize_initialized(specs.size());
        m_Indices.clear();
        for (size_t i = 0; i < specs.size(); ++i)
        {
            RenderNode& node = m_Queue.GetNode(i);
            node.localToWorld.SetIdentity();
            SetupSpriteRenderNode(m_Queue.GetDataCursor(), node, MakeSpriteTestMesh(specs[i].vertices, specs[i].indices),
                                  ColorRGBAf(1, 1, 1, 1), false, false, specs[i].mask);
            // The index list is the identity, so a run's first is also a position in the spec
            // list.
            m_Indices.push_back(static_cast<uint32_t>(i));
        }
    }
    // Plain vectors let one EXPECT_EQ compare a whole plan, the number and order of its runs
    // included.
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
    // The rows pin the limits from both sides: 301 vertices cannot open a batch, but 300 can, and
    // 301 may join one already open. The index limit is on the sum: 15999 + 15999 = 31998 fits, 6
    // more would make 32004, so the third sprite opens a new batch, which counts as batched even
    // with one sprite in it.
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
        // Build does not clear the queue itself, so this case's nodes and data must go before the
        // next one is built.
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
    entries[1].matrix.Get(0, 3) = 10.0f; // moved 10 to the right
    entries[1].flipX = 1;
    entries[1].packedColor = 0xAABBCCDDu;
    // Room for both meshes: 4 + 4 vertices and 6 + 6 indices.
    std::vector<uint8_t> vertices(8 * kSpriteVertexStride);
    std::vector<uint16_t> indices(12);
    WriteSpriteBatch(entries, 2, 0, vertices.data(), indices.data());
    EXPECT_EQ(indices, (std::vector<uint16_t>{0, 1, 2, 3, 0, 1, 4, 5, 6, 7, 4, 5})) << "the second offset by 4";
    // Reads position at byte 0, colour at 12 and uv at 16; memcpy needs no alignment from the byte
    // buffer. The colour comes back as 1 or 0 for "is the second entry's", because a float cannot
    // hold every 32-bit value exactly.
    auto vertexAt = [&](int i) {
        float position[3];
        uint32_t colour;
        float uv[2];
        std::memcpy(position, vertices.data() + i * kSpriteVertexStride, 12);
        std::memcpy(&colour, vertices.data() + i * kSpriteVertexStride + 12, 4);
        std::memcpy(uv, vertices.data() + i * kSpriteVertexStride + 16, 8);
        return std::vector<float>{position[0], position[1], static_cast<float>(colour == 0xAABBCCDDu), uv[0]};
    };
    // Vertex 3 keeps its mesh position under the identity matrix. Vertex 7 is the same corner of
    // the second mesh: its y and u must match these, since the flip mirrors x but leaves the
    // texture coordinate alone.
    EXPECT_EQ(vertexAt(3), (std::vector<float>{3, 6, 0, 0.75f}));
    // Mirrored about the sprite's own origin, then moved: x = 10 - 3.
    EXPECT_EQ(vertexAt(7), (std::vector<float>{7, 6, 1, 0.75f}));
    first->Release();
    second->Release();
}
