// The deferred release queue: each pass releases what the GPU passed and lets a list go once it is
// abandoned or down to its current version; the last pass lets every list go. The one-frame
// renderer pools hand out their fixed elements 16 to a block.
#include "Runtime/GfxDevice/DeferredFenceRelease.h"
#include "Runtime/GfxDevice/FenceReleaseList.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <gtest/gtest.h>

#include <vector>

namespace DeferredFenceReleaseTestsLocal
{
// Records its fence on release, so a test can compare which versions went and in what order. The
// vector is held by reference and must outlive every version.
class CountedVersion : public FenceReleaseVersion
{
public:
    CountedVersion(uint64_t fence, std::vector<uint64_t>& released) : FenceReleaseVersion(fence), m_Released(released)
    {
    }
    void Release() override
    {
        // Recorded before the delete, which ends the life of m_Fence.
        m_Released.push_back(m_Fence);
        delete this;
    }

private:
    std::vector<uint64_t>& m_Released;
};

TEST(DeferredFenceRelease, ReleasesPassedVersionsAndLetsListsGoWhenDoneOrAbandoned)
{
    std::vector<uint64_t> released;
    FenceReleaseList* waiting = FenceReleaseList::Create();
    // Pushed oldest first, so the version with fence 9 is the current one.
    for (uint64_t fence : {1u, 5u, 9u})
        waiting->PushVersion(new CountedVersion(fence, released));
    FenceReleaseList* abandoned = FenceReleaseList::Create();
    abandoned->PushVersion(new CountedVersion(2, released));
    abandoned->PushVersion(new CountedVersion(20, released));
    QueueFenceReleaseList(waiting);
    QueueFenceReleaseList(abandoned);
    QueueFenceReleaseList(nullptr);
    EXPECT_EQ(waiting->GetReferenceCount(), 2) << "the queue holds its own";
    EXPECT_EQ(GetQueuedFenceReleaseListCount(), 2u);

    abandoned->Abandon();
    abandoned->DropReference(); // the owner lets go: the queue's reference is the last
    // The abandoned list gives up both versions, although 20 lies above 4, because its last
    // reference goes. The waiting list releases nothing yet, not even the version with fence 1.
    ProcessDeferredReleases(4);
    EXPECT_EQ(GetQueuedFenceReleaseListCount(), 1u) << "the abandoned list went, its versions with it";
    EXPECT_EQ(released, (std::vector<uint64_t>{2, 20})) << "the current version last";
    EXPECT_EQ(waiting->GetReferenceCount(), 2) << "fences 5 and 9 not passed yet";

    released.clear();
    ProcessDeferredReleases(9);
    // At fence 9 the two superseded versions go, newer first, and 9 stays as the current one.
    EXPECT_EQ(released, (std::vector<uint64_t>{5, 1}));
    EXPECT_EQ(GetQueuedFenceReleaseListCount(), 0u) << "down to its current version";
    EXPECT_EQ(waiting->GetReferenceCount(), 1);

    // A list that left the queue can be queued again. It holds 9 and then 12, and once the owner
    // lets go only the queue keeps it alive.
    QueueFenceReleaseList(waiting);
    waiting->PushVersion(new CountedVersion(12, released));
    waiting->DropReference();
    released.clear();
    ShutdownDeferredReleases();
    EXPECT_EQ(GetQueuedFenceReleaseListCount(), 0u);
    EXPECT_EQ(released, (std::vector<uint64_t>{9, 12})) << "the last pass lets every list go";
}

TEST(DeferredFenceRelease, TheOneFrameRendererPoolsHandOutFixedElementsSixteenToABlockOrMore)
{
    MemoryPool& pool = GetInstancedMeshIntermediateRendererPool();
    EXPECT_EQ(pool.GetBlockSize(), kIntermediateRendererSize);
    EXPECT_GE(pool.GetBlocksPerBubble(), kIntermediateRenderersPerBlock);
    // The two renderer kinds have separate pools, so an element must go back to the one it came
    // from.
    EXPECT_NE(&pool, &GetIndirectMeshIntermediateRendererPool());
    void* element = pool.Allocate();
    ASSERT_NE(element, nullptr);
    // Has to exist before the oversized request, whose message it checks.
    LogCapture capture;
    // One byte above the block size is refused with null and a log entry.
    EXPECT_EQ(pool.Allocate(kIntermediateRendererSize + 1), nullptr);
    EXPECT_TRUE(capture.HasEntryContaining("larger amount than block size"));
    pool.Deallocate(element);
}
} // namespace DeferredFenceReleaseTestsLocal
