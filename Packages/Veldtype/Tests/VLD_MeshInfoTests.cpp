// Mesh buffers and text info records: capacities and their clamp, default channels, resizing, quad
// sorting, the growth rule of the record arrays and the line records' start values.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/core/VLD_MeshInfo.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "Packages/Veldtype/core/VLD_TextInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace VeldtypeTests
{
using ScriptRuntime::Ref;
using Veldtype::VLD_MeshInfo;
using Veldtype::VLD_TextInfo;

namespace
{
// Quad q's first position carries q in x, so a sort shows where each quad's content went.
void TagQuads(VLD_MeshInfo& info, int32_t quads)
{
    // All four corners of a quad carry its number in x and their own number in y. Calling this
    // again restores the order 0, 1, 2 after a sort.
    for (int32_t q = 0; q < quads; ++q)
        for (int32_t k = 0; k < 4; ++k)
            (*info.positions)[q * 4 + k] = QuarnEngine::Vector3{static_cast<float>(q), static_cast<float>(k), 0.0f};
    // Sorting goes by the used vertices, so without this the tagged quads would not count as
    // present.
    info.usedVertexCount = quads * 4;
}

// Reads just the first corner of each quad, so a change of order within a quad goes unnoticed.
std::vector<int32_t> QuadOrder(const VLD_MeshInfo& info, int32_t quads)
{
    std::vector<int32_t> order;
    for (int32_t q = 0; q < quads; ++q)
        order.push_back(static_cast<int32_t>((*info.positions)[q * 4].x));
    return order;
}
} // namespace

TEST_F(VeldtypeTest, MeshInfoCapacitiesAreClampedToSixteenBitVertexCounts)
{
    // A flat quad takes 4 vertices and 6 indices, a volumetric one 8 and 36. The clamp to whole
    // quads gives 16383 * 4 = 65532 vertices and 16383 * 6 = 98298 indices, or 8191 * 8 = 65528
    // vertices. One quad more would reach 65536 in either case.
    const struct
    {
        int32_t capacity;
        bool volumetric;
        int32_t positions;
        int32_t indices;
    } cases[] = {
        {20000, false, 65532, 98298},
        {20000, true, 65528, 8191 * 36},
        {3, false, 12, 18},
        {3, true, 24, 108},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.capacity << (c.volumetric ? " volumetric" : ""));
        VLD_MeshInfo info(nullptr, c.capacity, c.volumetric);
        ASSERT_FALSE(info.mesh.IsNull()) << "a null mesh makes one";
        EXPECT_EQ(info.positions->Length(), c.positions);
        EXPECT_EQ(info.triangleIndices->Length(), c.indices);
        EXPECT_EQ(info.colors->Length(), c.positions);
    }
}

TEST_F(VeldtypeTest, AFreshMeshInfoHasTheDefaultChannelsAndReusesAGivenMesh)
{
    VLD_MeshInfo info(nullptr, 2);
    for (int32_t v = 0; v < 8; ++v)
    {
        EXPECT_EQ((*info.colors)[v].a, 255);
        EXPECT_EQ((*info.normals)[v].z, -1.0f);
        EXPECT_EQ((*info.tangents)[v].x, -1.0f);
        EXPECT_EQ((*info.tangents)[v].w, 1.0f);
    }
    // Skips the first quad's six indices. The second repeats the pattern 0, 1, 2, 2, 3, 0 shifted
    // by its first vertex, 4.
    const std::vector<int32_t> second(info.triangleIndices->begin() + 6, info.triangleIndices->end());
    EXPECT_EQ(second, (std::vector<int32_t>{4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(info.mesh->get_vertexCount(), 8);

    VLD_MeshInfo volumetric(nullptr, 1, true);
    // The last six of the 36 indices, one face made from the corners 4 to 7.
    const std::vector<int32_t> back(volumetric.triangleIndices->begin() + 30, volumetric.triangleIndices->end());
    EXPECT_EQ(back, (std::vector<int32_t>{7, 6, 5, 5, 4, 7}));

    Ref<QuarnEngine::Mesh> mesh = info.mesh;
    VLD_MeshInfo again(mesh, 1);
    EXPECT_EQ(again.mesh.Get(), mesh.Get());
    // The given mesh is resized, not just kept: it had 8 vertices from the first info, which still
    // refers to it.
    EXPECT_EQ(mesh->get_vertexCount(), 4);
}

TEST_F(VeldtypeTest, ResizingKeepsTheKeptQuadsAndDefaultsOnlyNormalsOfNewOnes)
{
    VLD_MeshInfo info(nullptr, 2);
    TagQuads(info, 2);
    info.Resize(4);
    EXPECT_EQ(info.positions->Length(), 16);
    EXPECT_EQ(QuadOrder(info, 2), (std::vector<int32_t>{0, 1}));
    // Vertex 12 opens the fourth quad, the last one added. A resize leaves its colour at zero,
    // whereas a fresh info starts with alpha 255.
    EXPECT_EQ((*info.colors)[12].a, 0) << "new quads have zero colour";
    EXPECT_EQ((*info.normals)[12].z, -1.0f);
    // Index 18 is 3 * 6, the first of the fourth quad, so the triangles are extended along with
    // the vertices.
    EXPECT_EQ((*info.triangleIndices)[18], 12);
    EXPECT_EQ(info.mesh->get_vertexCount(), 16);
    // Shrinking cuts the buffers and the mesh together, so their vertex counts stay equal.
    info.Resize(1);
    EXPECT_EQ(info.positions->Length(), 4);
    EXPECT_EQ(info.mesh->get_vertexCount(), 4);
}

TEST_F(VeldtypeTest, SortQuadsReversesOrFollowsAList)
{
    VLD_MeshInfo info(nullptr, 3);
    TagQuads(info, 3);
    info.SortQuads(Veldtype::VLD_VertexSortingOrder::Reverse);
    EXPECT_EQ(QuadOrder(info, 3), (std::vector<int32_t>{2, 1, 0}));
    // Three vertices make no whole quad. The order 2, 1, 0 from the first sort must stay; another
    // reversal would give 0, 1, 2.
    info.usedVertexCount = 3;
    info.SortQuads(Veldtype::VLD_VertexSortingOrder::Reverse);
    EXPECT_EQ(QuadOrder(info, 3), (std::vector<int32_t>{2, 1, 0})) << "under one quad used: nothing";

    TagQuads(info, 3);
    // Entry i names the quad that moves into place i. Read the other way round, as the place quad
    // i goes to, the list would give 1, 2, 0.
    info.SortQuads(std::vector<int32_t>{2, 0, 1});
    EXPECT_EQ(QuadOrder(info, 3), (std::vector<int32_t>{2, 0, 1}));
    info.SortQuads(std::vector<int32_t>{0, 1, 2, 3});
    EXPECT_EQ(QuadOrder(info, 3), (std::vector<int32_t>{2, 0, 1})) << "a list longer than the buffer: nothing";

    // Starting at 12, the length of the buffer, is allowed and leaves nothing to clear.
    info.ClearUnusedPositions(12);
    info.usedVertexCount = 4;
    info.ClearUnusedPositions();
    EXPECT_EQ((*info.positions)[4].x, 0.0f);
    // Vertex 0 lies inside the one used quad, so it keeps tag 2 from the last sort.
    EXPECT_EQ((*info.positions)[0].x, 2.0f);
}

TEST_F(VeldtypeTest, RecordArraysGrowToPowersOfTwoThenByTwoHundredFiftySix)
{
    // Words round up to a power of two, and an exact power stays: 5 gives 8, 4 gives 4. Line
    // records go to the next power above, so 4 gives 8 and 1024 gives 2048. Past 1024 both add
    // 256: 1025 gives 1281.
    const struct
    {
        int32_t size;
        int32_t length;
        int32_t lineLength;
    } cases[] = {{5, 8, 8}, {2, 2, 4}, {4, 4, 8}, {1024, 1024, 2048}, {1025, 1281, 1281}};
    Ref<Veldtype::VLD_Text> text = Add<Veldtype::VLD_Text>("text");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        std::vector<Veldtype::VLD_WordInfo> words(1);
        VLD_TextInfo::Resize(words, c.size);
        EXPECT_EQ(static_cast<int32_t>(words.size()), c.length);
        // A new text info for each case, so no growth starts from the array the previous case
        // left.
        text->m_textInfo = std::make_shared<VLD_TextInfo>(*text);
        text->ResizeLineInfo(c.size);
        EXPECT_EQ(static_cast<int32_t>(text->m_textInfo->lineInfo.size()), c.lineLength);
        const Veldtype::VLD_LineInfo& grown = text->m_textInfo->lineInfo.back();
        EXPECT_EQ(grown.ascender, -32767.0f);
        // This is 2 to the power 31, which a float holds exactly, so comparing for equality is
        // sound.
        EXPECT_EQ(grown.lineExtents.min.x, 2147483648.0f);
    }
    std::vector<Veldtype::VLD_PageInfo> pages(5);
    // With false the array gets exactly the size asked for; with true the same 5 is rounded up to
    // 8.
    VLD_TextInfo::Resize(pages, 5, false);
    EXPECT_EQ(pages.size(), 5u);
    VLD_TextInfo::Resize(pages, 5, true);
    EXPECT_EQ(pages.size(), 8u);
}

TEST_F(VeldtypeTest, ClearLineInfoResetsEveryRecordAndLinkIdsNeverShrink)
{
    VLD_TextInfo info;
    EXPECT_EQ(info.wordInfo.size(), 16u);
    // Four records with a line count of 1 put record 3 outside the counted range.
    info.lineInfo.resize(4);
    info.lineCount = 1;
    info.lineInfo[3].characterCount = 7;
    info.lineInfo[3].visibleCharacterCount = 5;
    info.ClearLineInfo();
    EXPECT_EQ(info.lineInfo[3].characterCount, 0) << "also past the count";
    // Clearing is not a full reset: the visible character count survives, so code reusing a record
    // must not take it for zero.
    EXPECT_EQ(info.lineInfo[3].visibleCharacterCount, 5);
    EXPECT_EQ(info.lineInfo[3].descender, 32767.0f);
    EXPECT_EQ(info.lineInfo[3].lineExtents.max.x, -32767.0f);

    Ref<Veldtype::VLD_Text> text = Add<Veldtype::VLD_Text>("text");
    Veldtype::VLD_LinkInfo link;
    link.textComponent = text.Get();
    const std::u16string tag = u"<link=\"longer\">";
    // The id starts at offset 7 of the tag, after the opening quote, and is 6 characters long.
    link.SetLinkId(tag, 7, 6);
    link.SetLinkId(u"ab", 0, 2);
    // The length is set by hand, since GetLinkId relies on it to leave out what remains of the
    // longer id.
    link.linkIdLength = 2;
    EXPECT_EQ(link.GetLinkId(), u"ab");
    EXPECT_EQ(link.linkId.size(), 6u);
}

TEST_F(VeldtypeTest, CopyMeshInfoVertexDataKeepsOneSnapshotPerMeshOfItsOwnSize)
{
    VLD_TextInfo info;
    // A new text info already has a first mesh entry, so replacing it and pushing another makes
    // two, of 1 and 3 quads.
    info.meshInfo[0] = VLD_MeshInfo(nullptr, 1);
    info.meshInfo.push_back(VLD_MeshInfo(nullptr, 3));
    (*info.meshInfo[1].positions)[11].x = 4.0f;
    info.CopyMeshInfoVertexData();
    ASSERT_EQ(info.cachedMeshInfo.size(), 2u);
    EXPECT_EQ(info.cachedMeshInfo[0].positions->Length(), 4);
    EXPECT_EQ(info.cachedMeshInfo[1].positions->Length(), 12);
    // Position 11 is the last of the 3 * 4 vertices, so the copy reaches the end of the larger
    // buffer.
    EXPECT_EQ((*info.cachedMeshInfo[1].positions)[11].x, 4.0f);
    EXPECT_NE(info.cachedMeshInfo[1].positions.Get(), info.meshInfo[1].positions.Get()) << "a copy";
}
} // namespace VeldtypeTests
