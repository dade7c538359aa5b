/*
 * Checks which versions a fence-ordered list releases, and in what order, when it is given a
 * fence, when it is destroyed and when its last reference goes. The list is linked from the newest
 * version to the oldest. Each test version writes its fence to a vector owned by the test and then
 * deletes itself, so the order can be read without touching freed objects. That vector must
 * outlive the list and is therefore declared before it.
 */
#include "Runtime/GfxDevice/FenceReleaseList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace FenceReleaseListTests
{
// A version that records its release into a shared log.
class LoggedVersion : public FenceReleaseVersion
{
public:
    LoggedVersion(uint64_t fence, std::vector<uint64_t>& released) : FenceReleaseVersion(fence), m_Released(released) {}
    void Release() override
    {
        EXPECT_EQ(m_Next, nullptr); // unlinked before its release
        m_Released.push_back(m_Fence);
        // The version frees itself, so it has to come from new, as in PushVersions. Its fence is
        // logged first because no member may be read after this.
        delete this;
    }

private:
    std::vector<uint64_t>& m_Released;
};

// Versions pushed oldest first, so the head is the last fence given.
void PushVersions(FenceReleaseList& list, std::vector<uint64_t> fences, std::vector<uint64_t>& released)
{
    for (uint64_t fence : fences)
        list.PushVersion(new LoggedVersion(fence, released));
}

std::vector<uint64_t> Fences(const FenceReleaseList& list)
{
    std::vector<uint64_t> fences;
    for (const FenceReleaseVersion* v = list.GetHead(); v != nullptr; v = v->m_Next)
        fences.push_back(v->m_Fence);
    return fences;
}

TEST(FenceReleaseList, ReleaseUpToKeepsTheNewestVersionAtOrBelowTheFence)
{
    struct Case
    {
        const char* name;
        std::vector<uint64_t> pushed; // oldest first
        uint64_t upTo;
        std::vector<uint64_t> kept;     // newest first
        std::vector<uint64_t> released; // in release order
        bool onlyHeadLeft;
    };
    // With 9, 7, 5, 3 and fence 6, version 5 is the newest one not above the fence and stays,
    // while the older 3 goes. The head stays even when the fence has passed it.
    const Case cases[] = {
        {"9, 7, 5, 3 up to 6", {3, 5, 7, 9}, 6, {9, 7, 5}, {3}, false},
        {"up to 7", {3, 5, 7, 9}, 7, {9, 7}, {5, 3}, false},
        {"past every fence", {3, 5, 7, 9}, 100, {9}, {7, 5, 3}, true},
        {"below every fence: the oldest stays", {3, 5, 7, 9}, 1, {9, 7, 5, 3}, {}, false},
        {"one version", {4}, 10, {4}, {}, true},
        {"empty", {}, 10, {}, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint64_t> released;
        {
            FenceReleaseList list;
            PushVersions(list, c.pushed, released);
            // The result is true when nothing is left behind the head, which holds for an empty
            // list too.
            EXPECT_EQ(list.ReleaseUpTo(c.upTo), c.onlyHeadLeft);
            EXPECT_EQ(Fences(list), c.kept);
            EXPECT_EQ(released, c.released);
            // Emptied before the list leaves its scope, so that only the destructor's releases are
            // compared below.
            released.clear();
        }
        // The destructor releases what was kept: the older versions newest first, the head last.
        std::vector<uint64_t> rest = c.kept.empty() ? std::vector<uint64_t>{}
                                                    : std::vector<uint64_t>(c.kept.begin() + 1, c.kept.end());
        // A kept list of 9, 7, 5 is thus expected as 7, 5, 9.
        if (!c.kept.empty())
            rest.push_back(c.kept.front());
        EXPECT_EQ(released, rest);
    }
}

TEST(FenceReleaseList, HeadFlagStaysWithNewHeadsAndReleases)
{
    std::vector<uint64_t> released;
    FenceReleaseList list;
    EXPECT_FALSE(list.GetHeadFlag());
    // Set while the list is still empty: the flag belongs to the list and not to the version at
    // its head.
    list.SetHeadFlag(true);
    PushVersions(list, {1, 2}, released);
    EXPECT_TRUE(list.GetHeadFlag());
    EXPECT_EQ(list.GetHead()->m_Fence, 2u);
    EXPECT_TRUE(list.ReleaseUpTo(5));
    EXPECT_TRUE(list.GetHeadFlag());
    list.SetHeadFlag(false);
    EXPECT_FALSE(list.GetHeadFlag());
    EXPECT_EQ(list.GetHead()->m_Fence, 2u);
}

TEST(FenceReleaseList, LastReferenceDestroysTheListAndItsVersions)
{
    std::vector<uint64_t> released;
    FenceReleaseList* list = FenceReleaseList::Create();
    PushVersions(*list, {1, 2, 3}, released);
    list->AddReference(); // the release queue's
    EXPECT_EQ(list->GetReferenceCount(), 2);
    // Abandoning only marks the list; both references still have to be dropped.
    list->Abandon();
    EXPECT_TRUE(list->IsAbandoned());
    list->DropReference(); // the owner's
    EXPECT_TRUE(released.empty());
    // This was the last reference, so the list pointer is dangling from here on.
    list->DropReference();
    EXPECT_EQ(released, (std::vector<uint64_t>{2, 1, 3}));
}
} // namespace FenceReleaseListTests
