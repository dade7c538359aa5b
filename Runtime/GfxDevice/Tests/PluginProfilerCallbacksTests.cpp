// The plugins' profiler callbacks: four category slots (a freed one reused), category descriptors,
// marker-event callbacks removed by marker or everywhere and freed only two frame steps later, and
// the second version's reserved functions.
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Profiler/ProfilerCategory.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginProfilerCallbacksTestsLocal
{
PluginProfilerCallbacksInterfaceV2& Table()
{
    // The registry hands back an untyped pointer, so the cast holds only while the identifier and
    // the struct type belong together.
    return *static_cast<PluginProfilerCallbacksInterfaceV2*>(
        GetPluginInterfaceRegistry()->FindInterface(kPluginProfilerCallbacksInterfaceV2GUID));
}

// Kept outside the tests because the callbacks are plain functions and cannot capture; a test
// clears it before it counts.
std::vector<PluginProfilerCategoryDesc> s_Categories;
void OnCategory(const PluginProfilerCategoryDesc* desc, void*)
{
    s_Categories.push_back(*desc);
}

std::vector<std::string> s_Events;
// The user data must be a C string, as it becomes the front of the entry: a begin event with "1"
// is kept as "1+", and any other event type as "1-".
void OnMarkerEvent(const ProfilerMarker*, uint16_t eventType, uint16_t, const void*, void* userData)
{
    s_Events.push_back(std::string(static_cast<const char*>(userData)) + (eventType == kProfilerMarkerBegin ? "+" : "-"));
}

TEST(PluginProfilerCallbacks, FourCategorySlotsWithDescriptorsAndAFreedSlotReused)
{
    ASSERT_NE(GetProfilerManager(), nullptr);
    PluginProfilerCallbacksInterfaceV2& table = Table();
    ASSERT_NE(&table, nullptr);
    auto* firstVersion = static_cast<PluginProfilerCallbacksInterface*>(
        GetPluginInterfaceRegistry()->FindInterface(kPluginProfilerCallbacksInterfaceGUID));
    ASSERT_NE(firstVersion, nullptr);
    // Both versions of the table must hold the same function, so registrations made through either
    // share the same slots.
    EXPECT_EQ(firstVersion->AddCategoryCreatedCallback, table.AddCategoryCreatedCallback);
    // Five distinct addresses. A registration is identified by the function and its user data
    // together, so one function can fill several slots.
    int data[5] = {};
    s_Categories.clear();
    EXPECT_EQ(table.AddCategoryCreatedCallback(&OnCategory, &data[0]), 0);
    ASSERT_FALSE(s_Categories.empty()) << "the engine's categories are announced at registration";
    // This refers into s_Categories, which the callback can grow again during the next
    // registrations, so it is read only before them.
    const PluginProfilerCategoryDesc& first = s_Categories.front();
    EXPECT_EQ(first.flags, 0);
    EXPECT_EQ(first.color, GetProfilerCategoryColor(first.id));
    EXPECT_STREQ(first.name, GetProfilerCategoryName(first.id));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(table.AddCategoryCreatedCallback(&OnCategory, &data[i]), 0);
    EXPECT_EQ(table.AddCategoryCreatedCallback(&OnCategory, &data[4]), -1) << "four slots";
    EXPECT_EQ(table.RemoveCategoryCreatedCallback(&OnCategory, &data[4]), -1) << "never registered";
    EXPECT_EQ(table.RemoveCategoryCreatedCallback(&OnCategory, &data[2]), 0);
    EXPECT_EQ(table.AddCategoryCreatedCallback(&OnCategory, &data[4]), 0) << "the freed slot";
    // Index 2 is already gone. Removing the other four leaves every slot used here free, so the
    // test can be repeated.
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(table.RemoveCategoryCreatedCallback(&OnCategory, &data[i]), 0);
    EXPECT_EQ(table.Reserved1(nullptr, nullptr), 0);
    EXPECT_EQ(table.AddThreadCreatedCallback(nullptr, nullptr), -1) << "no thread registry";
}

TEST(PluginProfilerCallbacks, MarkerEventCallbacksLeaveByMarkerOrEverywhereAndAreFreedTwoFrameStepsLater)
{
    ProfilerManager& profiler = *GetProfilerManager();
    ProfilerMarker* a = profiler.CreateMarker(kProfilerCategoryCount - 1, "PluginTest.A", 0);
    ProfilerMarker* b = profiler.CreateMarker(kProfilerCategoryCount - 1, "PluginTest.B", 0);
    PluginProfilerCallbacksInterfaceV2& table = Table();
    // Static, so the user data outlives the test body along with anything that still points to it.
    static char one[] = "1";
    static char two[] = "2";
    ASSERT_EQ(table.AddMarkerEventCallback(a, &OnMarkerEvent, one), 0);
    ASSERT_EQ(table.AddMarkerEventCallback(a, &OnMarkerEvent, two), 0);
    ASSERT_EQ(table.AddMarkerEventCallback(b, &OnMarkerEvent, one), 0);
    s_Events.clear();
    ProfilerMarker::Begin(*a);
    ProfilerMarker::End(*b);
    // Two callbacks on marker a and one on b: begin and end events both reach them.
    EXPECT_EQ(s_Events.size(), 3u);

    // With a marker given, null user data matches any registration of the function but removes
    // just one, so one callback stays on a.
    EXPECT_EQ(table.RemoveMarkerEventCallback(a, &OnMarkerEvent, nullptr), 0) << "the first of marker a";
    s_Events.clear();
    ProfilerMarker::Begin(*a);
    EXPECT_EQ(s_Events.size(), 1u);
    // Taken as a baseline, since records retired earlier in the process may still be waiting.
    const size_t retired = GetRetiredPluginMarkerEventRecordCount();
    EXPECT_GE(retired, 1u);
    EXPECT_EQ(table.RemoveMarkerEventCallback(nullptr, &OnMarkerEvent, nullptr), 0) << "every marker";
    // One record was left on a and one on b, so two more are retired.
    EXPECT_EQ(GetRetiredPluginMarkerEventRecordCount(), retired + 2);
    s_Events.clear();
    ProfilerMarker::Begin(*a);
    ProfilerMarker::Begin(*b);
    EXPECT_TRUE(s_Events.empty());
    EXPECT_EQ(table.RemoveMarkerEventCallback(nullptr, &OnMarkerEvent, nullptr), -1) << "nothing left";

    RunPluginProfilerFrameStep();
    EXPECT_EQ(GetRetiredPluginMarkerEventRecordCount(), retired + 2) << "the first step frees nothing";
    RunPluginProfilerFrameStep();
    EXPECT_EQ(GetRetiredPluginMarkerEventRecordCount(), 0u) << "the second frees them";

    // Null means every marker when removing, but is refused when adding.
    EXPECT_EQ(table.AddMarkerEventCallback(nullptr, &OnMarkerEvent, one), -1);
    // Unlike the category callbacks, where removing an unregistered pair returns -1.
    EXPECT_EQ(table.RemoveMarkerCreatedCallback(nullptr, nullptr), 0) << "removing an absent pair succeeds";
}
} // namespace PluginProfilerCallbacksTestsLocal
