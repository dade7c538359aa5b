/*
 * Drives RenderNodeQueue and the helpers that fill its nodes through whole frames, and checks the
 * state left behind. Most checks read a reference count or page count before and after a clear,
 * because a node holds references to material snapshots and property sheets that the queue must
 * give back when the frame ends. Other tests pin the bit layout of the renderer data block, the
 * light probe rules and the visibility callbacks. The last two follow RenderNodeReferenceBatch,
 * which a cursor uses to collect references and add them in one go. Expected counts depend on the
 * exact order of calls, so moving one call changes the numbers after it.
 */
#include "Runtime/Camera/RenderNodeQueue.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Camera/Tests/RenderNodeTestSupport.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>

TEST(RenderNodeQueue, FillsPagesAndReleasesThemWhenTheFrameEnds)
{
    // One queue serves all three frames, so a page or offset left over from an earlier frame would
    // upset the counts of the next.
    RenderNodeQueue queue(kMemTempJobAlloc);
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        char* first = static_cast<char*>(queue.AllocateNodeData(100));
        char* second = static_cast<char*>(queue.AllocateNodeData(10));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(second, first + 112); // 100 rounded up to 16
        EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % 16, 0u);
        EXPECT_EQ(queue.GetPageCount(), 1);
        // 40 KB of node data spill into a second page.
        for (int i = 0; i < 40; ++i)
            memset(queue.AllocateNodeData(1024), i, 1024);
        // The two small blocks use 112 + 16 = 128 bytes and the loop adds 40 * 1024 = 40960. One
        // page is too small for that sum and two are enough, so a change of page size can break
        // this count.
        EXPECT_EQ(queue.GetPageCount(), 2);
        void* big = queue.AllocateNodeData(100000); // larger than a page: one of its own size
        ASSERT_NE(big, nullptr);
        memset(big, 0, 100000);
        EXPECT_EQ(queue.GetPageCount(), 3);
        // The page of its own size has to go with the ordinary ones, hence zero and not one.
        queue.Clear();
        EXPECT_EQ(queue.GetPageCount(), 0);
    }
}

TEST(RenderNodeQueue, NewRendererDataBlockHoldsTheDefaultsWhenMade)
{
    TestRenderer renderer(RendererType::SpriteRenderer);
    // This is a reference to the live block, so the setters called further down show through it
    // without fetching it again.
    const RendererDataBlock& block = renderer.GetDataBlock();
    // The top 20 bits are the high sorting bits (0xFFFFF), the next 12 the low ones (0x000), and
    // the lower 32 stay 0x80008000. With 0x12345 and 0xABC set below, the same layout gives
    // 0x12345ABC80008000.
    EXPECT_EQ(block.sortingData, 0xFFFFF00080008000ull);
    EXPECT_EQ(renderer.GetSortingHighBits(), 0xFFFFFu);
    EXPECT_EQ(renderer.GetSortingLowBits(), 0u);
    EXPECT_EQ(block.lightmapST, Vector4f(1, 1, 0, 0));
    EXPECT_EQ(block.realtimeLightmapST, Vector4f(1, 1, 0, 0));
    EXPECT_EQ(renderer.GetLightmapIndex(0), -1);
    EXPECT_EQ(renderer.GetLightmapIndex(1), -1);
    EXPECT_EQ(block.rendererFlags, 3u | 0x40540u);
    EXPECT_EQ(block.blockWord1, 1u);
    renderer.SetShadowCastingMode(ShadowCastingMode::ShadowsOnly);
    renderer.SetDynamicOccludee(false);
    // The word was 0x40543 and is now 0x5C3: between them the two setters cleared bit 18 and set
    // bit 7, and left the other bits alone.
    EXPECT_EQ(block.rendererFlags, 3u | 0x400u | 0x100u | 0xC0u) << "the flags word follows the renderer's settings";
    renderer.SetShadowCastingMode(ShadowCastingMode::On);
    renderer.SetDynamicOccludee(true);
    renderer.SetSortingHighBits(0x12345);
    renderer.SetSortingLowBits(0xABC);
    EXPECT_EQ(renderer.GetSortingData(), 0x12345ABC80008000ull);

    RenderNodeQueue queue(kMemRenderer);
    queue.GetNodeArray().resize_uninitialized(1);
    RenderNode& node = queue.GetNode(0);
    // The resize runs no initialisation, so the node is given a known pattern. A field that the
    // fill misses then reads as 0xCD bytes instead of passing as zero by luck.
    std::memset(static_cast<void*>(&node), 0xCD, sizeof(node));
    BaseRenderer::FillRenderNodeTransform(renderer, 0x2ABCDu, node);
    // A node begins with a byte-for-byte copy of the renderer's block, so the two layouts must
    // stay identical over this size.
    EXPECT_EQ(std::memcmp(&node, &block, kRendererDataBlockSize), 0);
    EXPECT_EQ(node.zeroWord, 0u);
    // The fade argument is packed: of 0x2ABCD, the low 16 bits give 0xABCD and the bits above them
    // give mode 2.
    EXPECT_EQ(node.lodFade, 0xABCDu);
    EXPECT_EQ(node.lodFadeMode, 2u);
    EXPECT_EQ(node.lightProbeProxyVolumeIndex, -1);
    EXPECT_EQ(node.probeAnchorIndex, -1);
    EXPECT_EQ(node.renderer, &renderer);
    EXPECT_EQ(node.materials, nullptr);
    EXPECT_EQ(node.drawFlags, 0u);
    // Takes the node out before the queue is destroyed, so that no clean-up there meets a node
    // that had just its transform part filled.
    queue.GetNodeArray().resize_uninitialized(0);
}

// Frames 0 and 1 clear keeping and freeing the array; frame 2 clears for a refill of the two nodes,
// whose kept records a later clear must not release again.
TEST(RenderNodeQueue, ClearReleasesSheetsMaterialsAndSlotsWhenTheFrameEnds)
{
    Material* material = MakeTestMaterial("Counted", 3000);
    ShaderPropertySheet* single = MakeTestSheet(1.0f);
    ShaderPropertySheet* first = MakeTestSheet(2.0f);
    ShaderPropertySheet* second = MakeTestSheet(3.0f);
    TestRenderer one(RendererType::MeshRenderer);
    // Id 0 is an empty slot and takes the default snapshot. The material is therefore used by
    // three slots in all: one here and two in the other renderer.
    one.m_Materials = {material->GetInstanceID(), 0};
    // The count of 2 checked below is the reference from MakeTestSheet plus the node's, so the
    // renderer adds none of its own.
    one.SetCustomProperties(single);
    TestRenderer two(RendererType::MeshRenderer);
    two.m_Materials = {material->GetInstanceID(), material->GetInstanceID()};

    // Static, so that the lambdas below can reach the counters without a capture.
    static int s_NodeCleanups = 0;
    static int s_SlotCalls = 0;
    RenderNodeQueue queue(kMemRenderer);
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        s_NodeCleanups = 0;
        s_SlotCalls = 0;
        queue.GetNodeArray().resize_uninitialized(2);
        // The array must have its size already: each call writes the node at the index given
        // second in the request and returns that index.
        ASSERT_EQ(one.AddAsRenderNode(queue, RenderNodeRequest{0, 0}), 0);
        ASSERT_EQ(two.AddAsRenderNode(queue, RenderNodeRequest{0, 1}), 1);
        ShaderPropertySheet* sheets[2] = {first, second};
        // Flattening again overwrites the node's records, so the references they hold must go
        // first. Without this line the two slots of the second renderer would be counted twice,
        // and the snapshot would stand at 7 instead of 5.
        ReleaseRenderNodeReferences(queue.GetNode(1)); // replaced by the per-material form below
        BaseRenderer::FlattenSharedMaterials(two, queue.GetDataCursor(), queue.GetNode(1));
        BaseRenderer::FillRenderNodeCustomProperties(sheets, 2, queue.GetDataCursor(), queue.GetNode(1));
        // Adds 1 + index, so the one call for node 1 gives 2. A call with index 0 would give 1,
        // and a second call would give 4.
        queue.GetNode(1).cleanupCallback = [](RenderNodeQueue&, uint32_t index) { s_NodeCleanups += 1 + int(index); };
        // The slot keeps the address of the loop variable, which is still alive when the clear
        // reads it in the same iteration. In frame 2 one run adds 2, and two runs would add 4.
        EXPECT_TRUE(queue.AddCleanupSlot(13, [](void* data) { s_SlotCalls += *static_cast<int*>(data); }, &frame));

        // Acquiring adds a reference, which keeps the snapshot readable after the clear and is
        // given back further down.
        SharedMaterialData* snapshot = material->AcquireSharedMaterialData();
        EXPECT_EQ(snapshot->GetRefCount(), 1 + 3 + 1) << "the material, three slots, this test";
        EXPECT_EQ(queue.GetNode(0).materials[1].sharedMaterialData, GetDefaultSharedMaterialData());
        EXPECT_EQ(queue.GetNode(0).materials[1].customRenderQueue, -1);
        EXPECT_EQ(single->GetRefCount(), 2);
        EXPECT_EQ(first->GetRefCount(), 2);
        EXPECT_NE(queue.GetNode(1).customPropertiesFlags & kRenderNodeSeveralCustomProperties, 0u);
        // Read while node 0 still holds its empty slot's reference; that is the single one the
        // clear takes off the default snapshot.
        const int32_t defaultCount = GetDefaultSharedMaterialData()->GetRefCount();

        if (frame < 2)
            queue.Clear(frame == 0);
        else
            queue.ClearForRefill(2);
        // A clear for a refill leaves both nodes in the array although their pages are gone, so
        // they have to be filled again before their data is read.
        EXPECT_EQ(queue.GetNodeCount(), frame < 2 ? 0u : 2u);
        EXPECT_EQ(queue.GetPageCount(), 0);
        // The three slots have let go: 5 - 3 leaves the material and this test.
        EXPECT_EQ(snapshot->GetRefCount(), 2);
        EXPECT_EQ(GetDefaultSharedMaterialData()->GetRefCount(), defaultCount - 1);
        EXPECT_EQ(single->GetRefCount(), 1);
        EXPECT_EQ(first->GetRefCount(), 1);
        EXPECT_EQ(second->GetRefCount(), 1);
        EXPECT_EQ(s_NodeCleanups, 2);
        EXPECT_EQ(s_SlotCalls, frame);
        snapshot->Release();
        // Another release here would take each sheet from 1 to 0 while this test still needs it.
        queue.Clear();
        EXPECT_EQ(s_SlotCalls, frame) << "a slot runs once";
        EXPECT_EQ(s_NodeCleanups, 2) << "a node's clean-up runs once";
        EXPECT_EQ(single->GetRefCount(), 1);
        EXPECT_EQ(first->GetRefCount(), 1);
    }
    // What remains is the one reference each sheet got when it was made.
    for (ShaderPropertySheet* sheet : {single, first, second})
        sheet->Release();
    DestroyTestMaterial(material);
}

TEST(RenderNodeQueue, CleanupSlotIsRefusedWhenTheTypesSevenAreTaken)
{
    LogCapture log;
    RenderNodeQueue queue(kMemRenderer);
    auto nothing = [](void*) {};
    for (int i = 0; i < RenderNodeQueue::kCleanupSlotsPerType; ++i)
        EXPECT_TRUE(queue.AddCleanupSlot(13, nothing, nullptr));
    // The limit is counted per renderer type, and this call is the first beyond it. It is refused
    // and logged, and the slots already taken stay.
    EXPECT_FALSE(queue.AddCleanupSlot(13, nothing, nullptr));
    // Type 16 is out of range, which is refused with a message of its own, so the two log counts
    // below stay separate.
    EXPECT_FALSE(queue.AddCleanupSlot(16, nothing, nullptr));
    EXPECT_EQ(CountLogEntries(log, "clean-up slots of the renderer type are all taken"), 1u);
    EXPECT_EQ(CountLogEntries(log, "unknown renderer type"), 1u);
    queue.Clear();
    EXPECT_TRUE(queue.AddCleanupSlot(13, nothing, nullptr)) << "Clear empties the slots";
}

TEST(RenderNodeQueue, ProbeFillFollowsTheLightProbeUsageWhenNoProbesExist)
{
    // The usage and proxy index go in; the other three are the usage stored in the node, the
    // tetrahedron index sampled and the cached index afterwards.
    struct Case
    {
        uint32_t usage;
        int32_t proxyIndex;
        uint32_t storedUsage;
        int32_t sampleIndex;
        int32_t cacheAfter;
    };
    const Case cases[] = {
        {0, -1, 0, -1, 5}, // off: nothing sampled, the cache kept
        {1, -1, 1, -1, -1}, // sampled: no probes, nothing found
        {2, -1, 1, -1, -1}, // proxy volume without a volume: stored and handled as 1
        {2, 3, 2, -1, -1},
        {3, -1, 3, 5, 5}, // the cached index alone
        {5, -1, 5, -1, 5},
    };
    TestRenderer renderer(RendererType::MeshRenderer);
    // Shared by all cases; the transform fill at the start of each one copies the renderer's flags
    // anew, so a usage that was changed or cleared in the node does not carry over.
    RenderNode node;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "usage " << c.usage << " proxy " << c.proxyIndex);
        // Replaces the light probe usage bits and keeps the rest of the word.
        renderer.GetDataBlock().rendererFlags =
            (renderer.GetDataBlock().rendererFlags & ~RendererFlags::kLightProbeUsageMask) |
            (c.usage << RendererFlags::kLightProbeUsageShift);
        BaseRenderer::FillRenderNodeTransform(renderer, 0, node);
        // Starts at 5 each time, so a cache that was kept (5) can be told from one overwritten by
        // a failed search (-1).
        int32_t cache = 5;
        BaseRenderer::FillRenderNodeProbes(0, cache, c.proxyIndex, node);
        // Read from the node and not from the renderer, since the fill may store another usage: 2
        // with proxy index -1 comes back as 1.
        EXPECT_EQ((node.rendererFlags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift,
                  c.storedUsage);
        EXPECT_EQ(node.lightProbeSample.tetrahedronIndex, c.sampleIndex);
        EXPECT_EQ(cache, c.cacheAfter);
        EXPECT_EQ(node.lightProbeProxyVolumeIndex, c.proxyIndex);
        EXPECT_EQ(node.probeAnchorIndex, -1);
        EXPECT_EQ(node.probeAnchorBounds.m_Center, node.worldAABB.m_Center);
        BaseRenderer::ClearRenderNodeProbes(node);
        // 0x1F << 13 covers bits 13 to 17, which is wider than the light probe usage alone: the
        // reflection probe usage must be cleared too.
        EXPECT_EQ(node.rendererFlags & (0x1Fu << 13), 0u);
    }
}

namespace
{
using RenderNodeCameraTest = CameraTest;
} // namespace

TEST_F(RenderNodeCameraTest, VisibilityCallbacksSeeTheRendererAloneWhenACameraIsCurrent)
{
    static int s_Calls = 0;
    static BaseRenderer* s_Seen = nullptr;
    static float s_Far = 0.0f;
    auto callback = [](BaseRenderer* const* renderers, size_t count, const RendererTypeVisibilityView& view) {
        ++s_Calls;
        // Stays null unless the callback gets exactly one renderer, so the pointer check below
        // also proves the count.
        s_Seen = count == 1 ? renderers[0] : nullptr;
        s_Far = view.farClip;
    };
    RendererTypeVisibilityCallbacks& callbacks = GetRendererTypeVisibilityCallbacks(RendererType::SpriteRenderer);
    callbacks.Register(callback);
    TestRenderer renderer(RendererType::SpriteRenderer);
    RenderManager& manager = *GetRenderManagerPtr();
    // The current camera belongs to the shared manager, so it is put back after the call for the
    // tests that follow.
    Camera* previous = manager.GetCurrentCamera();
    manager.SetCurrentCamera(nullptr);
    renderer.InvokeVisibilityCallbacksForCurrentCamera();
    EXPECT_EQ(s_Calls, 0) << "no current camera";
    Camera& camera = MakeCamera("Current");
    manager.SetCurrentCamera(&camera);
    renderer.InvokeVisibilityCallbacksForCurrentCamera();
    manager.SetCurrentCamera(previous);
    // The callback list outlives this test; left registered, the callback would run again for
    // later sprite renderers.
    callbacks.Unregister(callback);
    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(s_Seen, &renderer);
    EXPECT_EQ(s_Far, camera.GetFar());
}

// A cursor with a batch holds back each object's references until the batch flushes them, for as many
// objects as the batch holds (taken in turns, as interleaved materials are); one object more flushes them
// all first; without a batch every reference is added at once.
TEST(RenderNodeReferenceBatch, AddsEachObjectsCountOnceAtFlushOrWhenOneObjectMoreThanItHoldsComes)
{
    constexpr int kHeld = RenderNodeReferenceBatch::kMaxObjects;
    // The first kHeld sheets fill the batch, the next is the one too many, and the last is used
    // without a batch.
    ShaderPropertySheet* sheets[kHeld + 2];
    for (int i = 0; i < kHeld + 2; ++i)
        sheets[i] = MakeTestSheet(static_cast<float>(i));
    ShaderPropertySheet* unbatched = sheets[kHeld + 1];
    RenderNodeDataCursor cursor;
    cursor.TakeSharedReference(unbatched);
    EXPECT_EQ(unbatched->GetRefCount(), 2) << "no batch: at once";
    // Null is accepted and does nothing. The type is spelled out because it cannot be deduced from
    // nullptr.
    cursor.TakeSharedReference<ShaderPropertySheet>(nullptr);
    {
        RenderNodeReferenceBatch batch;
        cursor.SetReferenceBatch(&batch);
        // The sheets take turns, so the batch must find an object it already holds, not just
        // compare with the last one. After three rounds each has 3 pending and still counts 1.
        for (int round = 0; round < 3; ++round)
            for (int s = 0; s < kHeld; ++s)
                cursor.TakeSharedReference(sheets[s]);
        for (int s = 0; s < kHeld; ++s)
            EXPECT_EQ(sheets[s]->GetRefCount(), 1) << "held back: sheet " << s;
        // With no room for another object, all pending counts are added first (1 + 3 = 4), and
        // then this sheet takes a place in the emptied batch.
        cursor.TakeSharedReference(sheets[kHeld]);
        for (int s = 0; s < kHeld; ++s)
            EXPECT_EQ(sheets[s]->GetRefCount(), 4) << "flushed by the one more: sheet " << s;
        EXPECT_EQ(sheets[kHeld]->GetRefCount(), 1) << "the one more is held back";
        cursor.TakeSharedReference(sheets[0]);
        cursor.TakeSharedReference(sheets[kHeld]);
        EXPECT_EQ(sheets[0]->GetRefCount(), 4) << "counted again after the flush";
        // Sheet 0 had one pending since the last flush (4 + 1), and the extra sheet two (1 + 2).
        batch.Flush();
        EXPECT_EQ(sheets[0]->GetRefCount(), 5);
        EXPECT_EQ(sheets[kHeld]->GetRefCount(), 3);
        cursor.TakeSharedReference(sheets[1]);
        EXPECT_EQ(sheets[1]->GetRefCount(), 4) << "held back after the flush";
        // Detached while the batch still exists, so the cursor is not left pointing at a destroyed
        // one.
        cursor.SetReferenceBatch(nullptr);
    }
    EXPECT_EQ(sheets[1]->GetRefCount(), 5) << "the batch flushes when it goes";
    for (int s = 0; s < kHeld + 2; ++s)
    {
        // Read once before the loop, because the last Release may destroy the sheet. The counts
        // differ: 5 for the first two, 3 for the extra one and 2 for the unbatched one.
        const int32_t references = sheets[s]->GetRefCount();
        for (int32_t r = 0; r < references; ++r)
            sheets[s]->Release();
    }
}

// A batch that takes each object's first reference at once holds the object itself, so an owner may
// let it go before the flush; the others wait for the flush, and after it the next one is first again.
TEST(RenderNodeReferenceBatch, TakingTheFirstAtOnceHoldsEachObjectAndCountsTheRestAtFlush)
{
    ShaderPropertySheet* shared = MakeTestSheet(1.0f);
    ShaderPropertySheet* once = MakeTestSheet(2.0f);
    RenderNodeDataCursor cursor;
    {
        RenderNodeReferenceBatch batch(RenderNodeReferenceBatch::FirstReference::AtOnce);
        cursor.SetReferenceBatch(&batch);
        for (int i = 0; i < 3; ++i)
            cursor.TakeSharedReference(shared);
        cursor.TakeSharedReference(once);
        // Of the three taken, one is added now (1 + 1) and two wait; the flush brings the count to
        // 4.
        EXPECT_EQ(shared->GetRefCount(), 2) << "the first of three at once";
        EXPECT_EQ(once->GetRefCount(), 2);
        // Gives up this test's own reference. Had the batch held everything back, the count would
        // reach 0 here and the flush would touch a destroyed sheet.
        once->Release();
        EXPECT_EQ(once->GetRefCount(), 1) << "its owner let go: the batch's reference holds it";
        batch.Flush();
        EXPECT_EQ(shared->GetRefCount(), 4);
        EXPECT_EQ(once->GetRefCount(), 1) << "nothing was pending";
        cursor.TakeSharedReference(shared);
        EXPECT_EQ(shared->GetRefCount(), 5) << "first again after the flush";
        cursor.SetReferenceBatch(nullptr);
    }
    EXPECT_EQ(shared->GetRefCount(), 5) << "nothing pending when the batch goes";
    // One reference from making the sheet, three from the first round and one after the flush.
    for (int r = 0; r < 5; ++r)
        shared->Release();
    // This is the reference taken through the cursor, as the test's own went earlier.
    once->Release();
}
