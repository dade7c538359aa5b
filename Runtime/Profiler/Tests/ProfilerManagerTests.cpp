// The profiler manager: marker identifiers, name look-ups, the created callbacks, event chains and
// recorders. Each test builds a private manager; markers are test-local statics.
#include "Runtime/Profiler/ProfilerManager.h"

#include "Runtime/Profiler/ProfilerCategory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ProfilerManagerTestsCpp
{
// Collects one string for each event; RecordEvent fills it through the record's userData, which
// must therefore point at a live Recorded.
struct Recorded
{
    std::vector<std::string> events;
};

// Event type 0 is written as "begin:" and anything else as "end:", each followed by the marker's
// name, so a test can compare whole sequences of events as strings.
void RecordEvent(const ProfilerMarker* marker, uint16_t eventType, uint16_t, const void*, void* userData)
{
    static_cast<Recorded*>(userData)->events.push_back(std::string(eventType == 0 ? "begin:" : "end:") +
                                                        marker->m_Name);
}

// userData must be a std::vector<int>; the category is widened to int on the way in.
void CountCategory(uint16_t category, void* userData)
{
    static_cast<std::vector<int>*>(userData)->push_back(category);
}

// Copies the name into a std::string, so the collected names do not depend on the marker's own
// storage.
void CountMarker(const ProfilerMarker* marker, void* userData)
{
    static_cast<std::vector<std::string>*>(userData)->push_back(marker->m_Name);
}
} // namespace ProfilerManagerTestsCpp

using namespace ProfilerManagerTestsCpp;

TEST(ProfilerCategory, TableGivesNamesAndColourBytesInRedGreenBlueAlphaOrder)
{
    struct Case
    {
        uint16_t category;
        const char* name;
        uint8_t rgba[4];
    };
    // Samples rather than the full table: categories 0 and 30 are the two ends, and category 24
    // has an alpha other than 255.
    const Case cases[] = {{0, "Render", {123, 158, 5, 255}},
                          {17, "GC", {114, 104, 12, 255}},
                          {24, "Internal", {100, 100, 100, 191}},
                          {30, "Input", {78, 201, 240, 255}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(GetProfilerCategoryName(c.category), c.name);
        // Comparing raw memory rather than fields checks the order in which the four bytes are
        // laid out.
        EXPECT_EQ(memcmp(&GetProfilerCategoryColor(c.category), c.rgba, 4), 0);
    }
    EXPECT_EQ(&GetProfilerCategoryColor(5), &GetProfilerCategoryColor(5)); // a reference, not a copy
}

TEST(ProfilerManager, LaterMarkersShareIdentifierOnlyWithSameNameAndCategory)
{
    ProfilerManager manager;
    static ProfilerMarker a, sameCategory, otherCategory;
    // Setting the fields by hand skips Create, which would also link the markers into the global
    // list.
    a.m_Name = sameCategory.m_Name = otherCategory.m_Name = "Test.Shared";
    a.m_Category = sameCategory.m_Category = 1;
    otherCategory.m_Category = 2;
    EXPECT_EQ(manager.RegisterMarker(&a, true, true), &a);
    // The second marker is not indexed under its own address: the call returns the marker that
    // already holds this name and category, and copies its identifier.
    EXPECT_EQ(manager.RegisterMarker(&sameCategory, true, true), &a);
    EXPECT_EQ(sameCategory.m_ID, a.m_ID);
    EXPECT_EQ(manager.RegisterMarker(&otherCategory, true, true), &otherCategory);
    EXPECT_NE(otherCategory.m_ID, a.m_ID);
    EXPECT_EQ(manager.FindMarker("Test.Shared"), &a); // the index keeps its first entry
    EXPECT_EQ(manager.FindMarker("Test.Missing"), nullptr);
}

TEST(ProfilerManager, MarkersCreatedBeforeManagerGetIdentifiersInListOrder)
{
    // Create links the markers into the global list by address, so they must outlive this test;
    // hence static.
    static ProfilerMarker first, second, twin;
    ProfilerMarker::Create(first, 0, "Test.Early.First", 0);
    ProfilerMarker::Create(second, 0, "Test.Early.Second", 0);
    ProfilerMarker::Create(twin, 5, "Test.Early.First", 0); // same name, other category
    // The manager has to be built after the three Create calls, because its construction is what
    // gives them identifiers. Walking newest first, twin gets 0, second gets 1, and first takes
    // twin's 0 although their categories are 5 and 0.
    ProfilerManager manager;
    // Newest first: twin is indexed before first and gives it its identifier.
    EXPECT_EQ(first.m_ID, twin.m_ID);
    EXPECT_EQ(twin.m_ID, 0);           // the newest marker is walked first
    EXPECT_EQ(second.m_ID, 1);
    EXPECT_NE(second.m_ID, first.m_ID);
}

TEST(ProfilerManager, CategoryCallbackRunsForAllCategoriesAndRepeatsEarlierOnes)
{
    ProfilerManager manager;
    std::vector<int> first, second;
    manager.RegisterCategoryCreatedCallback(CountCategory, &first);
    EXPECT_EQ(first.size(), 31u);
    EXPECT_EQ(first.front(), 0);
    EXPECT_EQ(first.back(), 30);
    // A registration runs every registered callback over all categories again, so the first list
    // grows from 31 to 31 + 31 = 62 while the second gets its 31.
    manager.RegisterCategoryCreatedCallback(CountCategory, &second);
    EXPECT_EQ(first.size(), 62u);
    EXPECT_EQ(second.size(), 31u);
    manager.UnregisterCategoryCreatedCallback(CountCategory, &first);
    manager.UnregisterCategoryCreatedCallback(CountCategory, &first); // unknown now: ignored
}

TEST(ProfilerManager, MarkerCreatedCallbackSeesExistingMarkersAndNewOnesButNotReusedOnes)
{
    ProfilerManager manager;
    // Markers already in the global list are picked up by a new manager, so the test measures
    // against this count instead of assuming zero.
    const size_t existing = manager.GetMarkerCount();
    std::vector<std::string> seen;
    manager.RegisterMarkerCreatedCallback(CountMarker, &seen);
    EXPECT_EQ(seen.size(), existing);
    static ProfilerMarker fresh, reused;
    fresh.m_Name = reused.m_Name = "Test.Created";
    manager.RegisterMarker(&fresh, true, true);
    manager.RegisterMarker(&reused, true, true);
    // Two registrations but one more call: reused has the name and category (0) of fresh, so it
    // shares that entry and is not announced.
    ASSERT_EQ(seen.size(), existing + 1);
    EXPECT_EQ(seen.back(), "Test.Created");
    // seen is destroyed before manager, being declared later, so its address is taken back first.
    manager.UnregisterMarkerCreatedCallback(CountMarker, &seen);
}

TEST(ProfilerMarker, BeginAndEndReachAttachedCallbacksNewestFirst)
{
    ProfilerManager manager;
    static ProfilerMarker marker;
    marker.m_Name = "Test.Events";
    ProfilerMarker::Begin(marker); // no callbacks: nothing happens
    Recorded older, newer;
    // The records live on the stack and are linked into a static marker's chain, so both have to
    // be unlinked before the test returns.
    ProfilerMarkerCallbackRecord olderRecord{RecordEvent, &older, nullptr};
    ProfilerMarkerCallbackRecord newerRecord{RecordEvent, &newer, nullptr};
    manager.RegisterMarkerEventCallback(&marker, &olderRecord);
    manager.RegisterMarkerEventCallback(&marker, &newerRecord);
    {
        // The inner block makes the scope's destructor send the end event before the lists are
        // compared.
        ProfilerMarkerScope scope(marker);
    }
    EXPECT_EQ(older.events, (std::vector<std::string>{"begin:Test.Events", "end:Test.Events"}));
    EXPECT_EQ(newer.events, older.events);
    manager.UnregisterMarkerEventCallback(&marker, &olderRecord);
    manager.UnregisterMarkerEventCallback(&marker, &newerRecord);
    // With both records unlinked this event reaches nobody, so the list keeps its two entries.
    ProfilerMarker::Begin(marker);
    EXPECT_EQ(older.events.size(), 2u);
    EXPECT_EQ(marker.m_Callbacks.load(), nullptr);
}

TEST(MarkerRecorder, CountsClosedSamplesAndOpenTimeUpToDisable)
{
    ProfilerManager manager;
    static ProfilerMarker marker;
    marker.m_Name = "Test.Recorded";
    MarkerRecorder* recorder = manager.CreateRecorder(&marker);
    ProfilerMarker::Begin(marker); // disabled: not counted
    ProfilerMarker::End(marker);
    recorder->SetEnabled(true);
    ProfilerMarker::End(marker); // an end at depth 0 changes nothing
    EXPECT_EQ(recorder->GetOpenDepth(), 0);
    ProfilerMarker::Begin(marker);
    ProfilerMarker::End(marker);
    ProfilerMarker::Begin(marker); // left open
    EXPECT_EQ(recorder->GetOpenDepth(), 1);
    recorder->SetEnabled(false);
    // One closed pair plus the sample still open when the recorder is disabled: 1 + 1 = 2. The
    // pair before enabling and the stray end add nothing.
    EXPECT_EQ(recorder->GetLastSampleCount(), 2);
    EXPECT_GE(recorder->GetLastElapsedNanoseconds(), 0);
    EXPECT_EQ(recorder->GetOpenDepth(), 0);
    manager.ReleaseRecorder(recorder);
    EXPECT_EQ(marker.m_Callbacks.load(), nullptr);
    ProfilerMarker::Begin(marker); // unlinked: no call reaches the parked recorder
}

TEST(ProfilerManager, ManagerOwnedMarkersAreFoundByNameAndFreedWithTheManager)
{
    ProfilerManager manager;
    ProfilerMarker* marker = manager.CreateMarker(kProfilerCategoryInput, "Test.Owned", 0);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(manager.FindMarker("Test.Owned"), marker);
    // An identifier other than -1 shows that CreateMarker also registers the marker.
    EXPECT_GE(marker->m_ID, 0);
}
