// Batched draws on the Metal device over the stand-in: stream sets carried between items, shared
// constants and instance data bound as slices of one block each, flips sent only when they change,
// textures re-sent only for items that change them, and items whose pipeline fails passed over.
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/GfxDevice/GpuProgramParams.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/GfxDeviceMetal/BufferMetal.h"
#include "Runtime/GfxDeviceMetal/MetalBatchedDraws.h"
#include "Runtime/GfxDeviceMetal/MetalConstantBufferState.h"
#include "Runtime/GfxDeviceMetal/Tests/MetalProgramTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace MetalBatchedDrawsTests
{
// A binding word holds the stage bit and, from bit 4 up, the buffer index. The tests look for the
// results at indices 5 and 6 of the vertex stage.
constexpr uint32_t kVertexIndex5 = MetalBatchDesc::kVertexBit | (5u << 4);
constexpr uint32_t kVertexIndex6 = MetalBatchDesc::kVertexBit | (6u << 4);

// Supplies the geometry, layouts and render target for a batch, small builders for its parts, and
// readers that pick out of the recorded calls those made since the last Draw.
class MetalBatchedDrawTest : public MetalDrawFixture
{
protected:
    void SetUp() override
    {
        MetalDrawFixture::SetUp();
        VertexChannelsInfo channels{};
        channels.channels[0] = ChannelInfo{0, 0, 0, 3};
        declaration = device->GetVertexDeclaration(channels);
        // The channel info is reused, so the second declaration has both channels. Being a
        // different layout, it needs a pipeline of its own, which the failure test depends on.
        channels.channels[1] = ChannelInfo{0, 12, 0, 2};
        otherDeclaration = device->GetVertexDeclaration(channels);
        vertices = MakeBuffer(kGfxBufferTargetVertex, 20, 400);
        indicesA = MakeBuffer(kGfxBufferTargetIndex, 2, 64);
        indicesB = MakeBuffer(kGfxBufferTargetIndex, 2, 64);
        RenderSurfaceMetal* color = MakeSurface("C", true);
        device->SetRenderTargets(Set(color, nullptr));
        // Whatever this sends is recorded before Draw sets its mark, so it is not counted as part
        // of a batch.
        device->BeforeDrawCall();
    }
    void TearDown() override
    {
        // The failure setting lies outside the fixture and would otherwise carry over into the
        // next test.
        MTLSetPipelineFailure("", "");
        MetalDrawFixture::TearDown();
    }
    // Sets share the vertex buffer and differ only in index buffer and layout; a null layout
    // stands for the first declaration.
    MetalBatchStreamSet Streams(GfxBuffer* indices, VertexDeclaration* layout = nullptr)
    {
        MetalBatchStreamSet set;
        set.declaration = layout != nullptr ? layout : declaration;
        set.indexBuffer = indices;
        set.streamCount = 1;
        set.vertexBuffers[0] = vertices;
        return set;
    }
    static DrawBuffersRange Record(uint32_t indexCount, uint32_t instances = 1)
    {
        DrawBuffersRange range;
        range.indexCount = indexCount;
        range.vertexCount = 4;
        range.instanceCount = instances;
        return range;
    }
    // The items array as the batch renderer hands it over: the device frees it.
    static MetalBatchItem* Items(const std::vector<MetalBatchItem>& items)
    {
        // The device frees the array, so it has to come from the job temp allocator and can serve
        // one Draw only. A test that draws in a loop builds a new array each time.
        auto* array = static_cast<MetalBatchItem*>(QUARN_MALLOC(kMemTempJobAlloc, sizeof(MetalBatchItem) * items.size()));
        std::memcpy(static_cast<void*>(array), items.data(), sizeof(MetalBatchItem) * items.size());
        return array;
    }
    // The counts say how many entries the item takes from the batch's running lists: records draw
    // ranges and fragmentTextures texture bindings.
    static MetalBatchItem Item(uint8_t flags, uint8_t records = 1, uint8_t fragmentTextures = 0)
    {
        MetalBatchItem item;
        item.flags = flags;
        item.recordCount = records;
        item.fragmentTextures = fragmentTextures;
        return item;
    }
    void Draw(MetalBatchDesc& batch)
    {
        GfxDrawBuffersBatchDesc setup;
        // The Metal description travels inside the generic one as raw bytes. The copy reads
        // sizeof(setup) bytes from the batch, so MetalBatchDesc must not be smaller than
        // GfxDrawBuffersBatchDesc.
        std::memcpy(static_cast<void*>(&setup), &batch, sizeof(setup));
        // The mark must be taken before the device call, or the readers below would miss the
        // batch's own calls.
        m_Seen = Calls().size();
        device->DrawBuffersBatched(setup);
    }
    // The mark in m_Seen is a position in this list, so it holds only while the same command
    // buffer stays current.
    const std::vector<MTLRecordedCall>& Calls() { return Context().GetCommandBuffer(false)->record(); }
    // The draws since the batch began: index buffer ("A", "B") and counts.
    std::vector<std::string> Draws()
    {
        std::vector<std::string> draws;
        const std::vector<MTLRecordedCall>& calls = Calls();
        for (size_t i = m_Seen; i < calls.size(); ++i)
        {
            const MTLRecordedCall& call = calls[i];
            if (call.name != "drawIndexedPrimitives")
                continue;
            // A buffer that is neither of the two index buffers, or none at all, shows up as "?"
            // and fails the comparison instead of being skipped.
            const MTLObject* buffer = call.objects.empty() ? nullptr : call.objects[0];
            const char* name = buffer == Metal(indicesA) ? "A" : buffer == Metal(indicesB) ? "B" : "?";
            // Number 1 of the call is the index count and number 4 the instance count, so three
            // indices from the first buffer drawn once read "A 3 x1".
            draws.push_back(std::string(name) + " " + std::to_string(static_cast<int>(call.numbers[1])) + " x" +
                            std::to_string(static_cast<int>(call.numbers[4])));
        }
        return draws;
    }
    // The calls of the name since the batch began, with their numbers.
    std::vector<std::vector<double>> Since(const char* name)
    {
        std::vector<std::vector<double>> found;
        const std::vector<MTLRecordedCall>& calls = Calls();
        for (size_t i = m_Seen; i < calls.size(); ++i)
            if (calls[i].name == name)
                found.push_back(calls[i].numbers);
        return found;
    }
    // The offsets the vertex stage's buffer index was given since the batch began, in call order:
    // single calls (offset, index), offset-only calls (offset, index) and ranges (first, count,
    // offsets...).
    std::vector<double> IndexOffsets(int32_t index)
    {
        std::vector<double> offsets;
        const std::vector<MTLRecordedCall>& calls = Calls();
        for (size_t i = m_Seen; i < calls.size(); ++i)
        {
            // The number layout depends on the call: single and offset-only calls have the offset
            // first and the index second, while a range starts with its first index.
            const std::vector<double>& n = calls[i].numbers;
            if ((calls[i].name == "setVertexBuffer" || calls[i].name == "setVertexBufferOffset") && n[1] == index)
                offsets.push_back(n[0]);
            else if (calls[i].name == "setVertexBuffers" && index >= n[0] && index < n[0] + n[1])
                offsets.push_back(n[2 + static_cast<size_t>(index - n[0])]);
        }
        return offsets;
    }
    static const MTLBuffer* Metal(GfxBuffer* buffer) { return static_cast<BufferMetal*>(buffer)->GetAllocation().buffer; }
    // The bindings as the constant buffer state keeps them, which after a batch are those of the
    // last item drawn. IndexOffsets shows the calls that led there.
    const MetalConstantBufferState::StageBuffers& VertexStage()
    {
        return Context().GetConstantBuffers()->GetStageBuffers(MetalStage::Vertex);
    }

    VertexDeclaration* declaration = nullptr;
    VertexDeclaration* otherDeclaration = nullptr;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indicesA = nullptr;
    GfxBuffer* indicesB = nullptr;

private:
    // Length of the call record when the last Draw began.
    size_t m_Seen = 0;
};

TEST_F(MetalBatchedDrawTest, ItemsTakeTheNextStreamSetOnlyWithFlagsBitOne)
{
    const MetalBatchStreamSet sets[] = {Streams(indicesA), Streams(indicesB)};
    const DrawBuffersRange records[] = {Record(3), Record(6), Record(9), Record(12)};
    MetalBatchDesc batch;
    batch.itemCount = 3;
    // The first two items draw from set 0, since the second has no flag and inherits it. The third
    // moves on to set 1 and takes two records, so the records are used up in order as 1 + 1 + 2.
    batch.items = Items({Item(MetalBatchItem::kNextStreamSet), Item(0), Item(MetalBatchItem::kNextStreamSet, 2)});
    batch.records = records;
    batch.streamSets = sets;
    Draw(batch);
    EXPECT_EQ(Draws(), (std::vector<std::string>{"A 3 x1", "A 6 x1", "B 9 x1", "B 12 x1"}));
}

TEST_F(MetalBatchedDrawTest, SharedConstantsAreSlicesOfOneBlockAtTheRoundedStride)
{
    constexpr int32_t kItems = 3, kSize = 100;
    // 100 bytes are rounded up to 128, so the slices start at 0, 128 and 256 within the block
    // while the source stays packed at 0, 100 and 200.
    EXPECT_EQ(GetMetalBatchConstantStride(kSize), 128u);
    std::vector<uint8_t> constants(kItems * kSize);
    // The pattern makes the slices differ: they begin with 0, 188 (700 mod 256) and 120 (1400 mod
    // 256), so a wrong offset would show in the comparison.
    for (size_t i = 0; i < constants.size(); ++i)
        constants[i] = static_cast<uint8_t>(i * 7);
    const MetalBatchStreamSet sets[] = {Streams(indicesA)};
    const DrawBuffersRange records[] = {Record(3), Record(3), Record(3)};
    MetalBatchDesc batch;
    batch.itemCount = kItems;
    batch.items = Items({Item(MetalBatchItem::kNextStreamSet), Item(0), Item(0)});
    batch.records = records;
    batch.streamSets = sets;
    batch.sharedConstants = constants.data();
    batch.sharedConstantsWord = kVertexIndex5;
    batch.sharedConstantSize = kSize;
    Draw(batch);

    // The first item binds the block, the others move the offset only.
    const std::vector<double> offsets = IndexOffsets(5);
    ASSERT_EQ(offsets.size(), 3u);
    // Three offsets with two offset-only calls leave exactly one full bind.
    EXPECT_EQ(Since("setVertexBufferOffset").size(), 2u);
    MTLBuffer* block = VertexStage().buffers[5];
    ASSERT_NE(block, nullptr);
    for (int32_t i = 0; i < kItems; ++i)
    {
        SCOPED_TRACE(i);
        // Compared with the first offset because the block need not start at 0 in its buffer.
        EXPECT_EQ(offsets[i], offsets[0] + 128 * i);
        const auto* bytes = static_cast<const uint8_t*>(block->contents()) + static_cast<size_t>(offsets[i]);
        EXPECT_EQ(std::memcmp(bytes, constants.data() + i * kSize, kSize), 0);
    }
    EXPECT_EQ(Draws().size(), 3u);
}

TEST_F(MetalBatchedDrawTest, FlipsAreSentWhenTheyChange)
{
    RasterStateDesc desc;
    device->SetRasterState(device->CreateRasterState(desc));
    device->BeforeDrawCall();
    struct Case
    {
        const char* label;
        std::vector<uint8_t> flips;
        size_t windings; // winding changes the items' flips give
    };
    // Counted from an unflipped start: 1, 0, 1, 0 changes at every item, while 1, 1, 1, 1 changes
    // at the first only.
    const Case cases[] = {
        {"alternating", {1, 0, 1, 0}, 4},
        {"equal after the first", {1, 1, 1, 1}, 1},
    };
    const MetalBatchStreamSet sets[] = {Streams(indicesA)};
    const DrawBuffersRange records[] = {Record(3), Record(3), Record(3), Record(3)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // The second call sends the unflipped winding now, ahead of the mark, so each case starts
        // from the same state and the first flip counts as a change.
        device->SetNegativeScaleFlip(false);
        device->BeforeDrawCall();
        std::vector<MetalBatchItem> items;
        // Only the first item moves to a stream set, as the batch has just one.
        for (uint8_t flip : c.flips)
            items.push_back(Item(static_cast<uint8_t>((items.empty() ? MetalBatchItem::kNextStreamSet : 0) |
                                                      (flip != 0 ? MetalBatchItem::kNegativeScale : 0))));
        MetalBatchDesc batch;
        batch.itemCount = static_cast<int32_t>(items.size());
        batch.items = Items(items);
        batch.records = records;
        batch.streamSets = sets;
        Draw(batch);
        EXPECT_EQ(Since("setFrontFacingWinding").size(), c.windings);
        EXPECT_EQ(Draws().size(), c.flips.size());
    }
}

TEST_F(MetalBatchedDrawTest, TexturesAreSentOnlyForItemsThatChangeThem)
{
    const uint8_t pixels[16 * 4] = {};
    for (uint32_t id : {31u, 32u})
        device->UploadTexture2D(TextureID(id), kTexDim2D, pixels, sizeof(pixels), 4, 4, 8, 1, 0, 0);
    GfxTextureBinding bindings[2];
    // Both bindings use name index 0, so the second texture takes the place of the first and is
    // not a second slot.
    bindings[0].texture = TextureID(31);
    bindings[0].nameIndex = 0;
    bindings[1].texture = TextureID(32);
    bindings[1].nameIndex = 0;
    const MetalBatchStreamSet sets[] = {Streams(indicesA)};
    const DrawBuffersRange records[] = {Record(3), Record(3), Record(3)};
    MetalBatchDesc batch;
    batch.itemCount = 3;
    // The first item takes binding 0, the second takes none and keeps that texture, and the third
    // takes binding 1. Sending for every item would give three calls.
    batch.items = Items({Item(MetalBatchItem::kNextStreamSet, 1, 1), Item(0), Item(0, 1, 1)});
    batch.records = records;
    batch.textures = bindings;
    batch.streamSets = sets;
    Draw(batch);
    EXPECT_EQ(Since("setFragmentTexture").size(), 2u); // the first and the third item
    EXPECT_EQ(Draws().size(), 3u);
    device->DeleteTexture(TextureID(31));
    device->DeleteTexture(TextureID(32));
}

TEST_F(MetalBatchedDrawTest, InstanceDataAsATable)
{
    struct Block
    {
        int32_t count;
        uint32_t size;
    };
    struct Case
    {
        const char* label;
        // Each entry is one item's instance data; the lists below hold what is expected for the
        // same item.
        std::vector<Block> blocks;
        std::vector<double> sizes;   // bound per item
        std::vector<double> offsets; // relative to the first item's
        std::vector<std::string> draws;
    };
    // 3 * 48 = 144 bytes are followed by the next slice at 192, not directly at 144. A block with
    // count 0 takes no room, so the second slice starts where the first did.
    const Case cases[] = {
        {"3 instances of 48 bytes, then 2 of 16", {{3, 48}, {2, 16}}, {144, 32}, {0, 192}, {"A 3 x3", "A 3 x2"}},
        {"an instance count of 0 draws once", {{0, 48}, {1, 16}}, {0, 16}, {0, 0}, {"A 3 x1", "A 3 x1"}},
    };
    const MetalBatchStreamSet sets[] = {Streams(indicesA)};
    // The records ask for 9 instances, a number no case expects, so the draws show that the count
    // comes from the instance data.
    const DrawBuffersRange records[] = {Record(3, 9), Record(3, 9)};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Blocks point into the inner vectors. Growing the outer vector moves those vectors but
        // keeps their storage, so the pointers taken earlier stay valid.
        std::vector<std::vector<uint8_t>> data;
        std::vector<MetalBatchInstanceData*> blocks;
        for (const Block& b : c.blocks)
        {
            data.emplace_back(static_cast<size_t>(b.count) * b.size);
            // The second block's bytes start at 3 instead of 0, which tells the two slices apart.
            for (size_t i = 0; i < data.back().size(); ++i)
                data.back()[i] = static_cast<uint8_t>(i + 3 * blocks.size());
            void* memory = QUARN_MALLOC(kMemDefault, sizeof(MetalBatchInstanceData));
            // Constructed in raw memory, so the end of the test has to call the destructor and
            // free the memory under the same label.
            auto* block = new (memory) MetalBatchInstanceData();
            block->label = kMemDefaultId;
            block->references.store(2); // the producer keeps one
            block->instanceCount = b.count;
            block->instanceSize = b.size;
            block->data = data.back().data();
            blocks.push_back(block);
        }
        MetalBatchDesc batch;
        batch.itemCount = 2;
        batch.items = Items({Item(MetalBatchItem::kNextStreamSet), Item(0)});
        batch.records = records;
        batch.streamSets = sets;
        batch.instanceData = blocks.data();
        batch.instanceDataWord = kVertexIndex6;
        Draw(batch);
        EXPECT_EQ(Draws(), c.draws);

        const std::vector<double> offsets = IndexOffsets(6);
        // The first offset is the base for all that follows, so there must be one.
        ASSERT_FALSE(offsets.empty());
        MTLBuffer* block = VertexStage().buffers[6];
        ASSERT_NE(block, nullptr);
        // The last item's slice is where the table says, holding its bytes.
        const double last = offsets[0] + c.offsets.back();
        EXPECT_EQ(VertexStage().offsets[6], last);
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(block->contents()) + static_cast<size_t>(last),
                              data.back().data(), data.back().size()),
                  0);
        // A block of zero instances has no bytes to compare.
        if (!data.front().empty())
        {
            EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(block->contents()) + static_cast<size_t>(offsets[0]),
                                  data.front().data(), data.front().size()),
                      0);
        }
        // Finds the constant buffer state's entry bound at index 6, or -1 when there is none; the
        // ASSERT stops the test before -1 is used as an index.
        const int32_t binding = [&]
        {
            for (size_t i = 0; i < Context().GetConstantBuffers()->GetBindingCount(); ++i)
                if (Context().GetConstantBuffers()->GetBinding(static_cast<int32_t>(i)).bindIndex[1] == 6)
                    return static_cast<int32_t>(i);
            return -1;
        }();
        ASSERT_GE(binding, 0);
        // The entry has the size of the last item's slice, 2 * 16 = 32 in the first case, not that
        // of the whole block.
        EXPECT_EQ(Context().GetConstantBuffers()->GetBinding(binding).size, c.sizes.back());
        for (MetalBatchInstanceData* b : blocks)
        {
            // Going from two references to one shows that the batch gave up one per block. The one
            // left is the test's, so the memory is still its own to free.
            EXPECT_EQ(b->references.load(), 1);
            b->~MetalBatchInstanceData();
            QUARN_FREE(kMemDefault, b);
        }
    }
}

TEST_F(MetalBatchedDrawTest, AnItemWhosePipelineFailsIsPassedOverAndTheBatchGoesOn)
{
    constexpr int32_t kSize = 16;
    std::vector<uint8_t> constants(3 * kSize);
    // The bytes run from 1 to 48 without repeats, so each 16-byte slice can be recognised: the
    // third starts with 33.
    for (size_t i = 0; i < constants.size(); ++i)
        constants[i] = static_cast<uint8_t>(i + 1);
    // The first layout's pipeline exists before creation starts failing; the second's cannot be made.
    const DrawBuffersRange warm = Record(3);
    GfxBuffer* streams[] = {vertices};
    // This draw happens before the mark that Draw sets, so it does not appear in Draws() although
    // it would also read "A 3 x1".
    device->DrawBuffers(indicesA, GfxPrimitiveType::Triangles, streams, nullptr, 1, &warm, 1, declaration);
    MTLSetPipelineFailure("refused", "test");
    // Only the middle set uses the other layout. Its index buffer differs too, so a draw that
    // slipped through would read "B 6 x1".
    const MetalBatchStreamSet sets[] = {Streams(indicesA), Streams(indicesB, otherDeclaration), Streams(indicesA)};
    const DrawBuffersRange records[] = {Record(3), Record(6), Record(9)};
    MetalBatchDesc batch;
    batch.itemCount = 3;
    batch.items = Items({Item(MetalBatchItem::kNextStreamSet), Item(MetalBatchItem::kNextStreamSet),
                         Item(MetalBatchItem::kNextStreamSet)});
    batch.records = records;
    batch.streamSets = sets;
    batch.sharedConstants = constants.data();
    batch.sharedConstantsWord = kVertexIndex5;
    batch.sharedConstantSize = kSize;
    Draw(batch);
    // The failed item still uses up its record and its stream set: the third item draws 9 indices
    // from the third set, not 6 from the second.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"A 3 x1", "A 9 x1"}));
    // The third item's slice is the third: the failed item's was passed over.
    MTLBuffer* block = VertexStage().buffers[5];
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(block->contents()) + VertexStage().offsets[5],
                          constants.data() + 2 * kSize, kSize),
              0);
}
} // namespace MetalBatchedDrawsTests
