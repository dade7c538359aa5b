// The visual-effect declarations: the markers with their category and flags, never begun; the two
// event names resolved as property names at start; the unresolved ids and the empty defaults.
#include "Modules/VFX/VFXDeclarations.h"

#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"

#include <gtest/gtest.h>

#include <cstring>

namespace VFXDeclarationsTests
{
// Walks the global marker list from its head and compares names by content, skipping markers that
// have no name. The first match wins, and null means that no listed marker carries the name.
const ProfilerMarker* FindMarker(const char* name)
{
    for (const ProfilerMarker* marker = GetProfilerMarkerListHead(); marker != nullptr; marker = marker->m_Next)
        if (marker->m_Name != nullptr && std::strcmp(marker->m_Name, name) == 0)
            return marker;
    return nullptr;
}

TEST(VFXDeclarations, MarkersAreListedWithTheirCategoryAndNoListener)
{
    for (size_t i = 0; i < VFXDeclarations::kMarkerCount; ++i)
    {
        const char* name = VFXDeclarations::GetMarkerName(i);
        // Ends the test on null, because FindMarker hands the name straight to strcmp.
        ASSERT_NE(name, nullptr);
        const ProfilerMarker* marker = FindMarker(name);
        // Comparing addresses shows that the listed marker is the module's own object and not
        // another one with the same name. GetMarker is non-null for these indices, so passing also
        // makes the reads below valid.
        ASSERT_EQ(marker, VFXDeclarations::GetMarker(i)) << name;
        EXPECT_EQ(marker->m_Category, 28) << name;
        EXPECT_EQ(marker->m_Flags, 8) << name;
        // Nothing listens, so beginning one would record nothing; no code here begins them.
        EXPECT_EQ(marker->m_Callbacks.load(), nullptr) << name;
    }
    EXPECT_STREQ(VFXDeclarations::GetMarkerName(0), "VFX.Update");
    EXPECT_STREQ(VFXDeclarations::GetMarkerName(26), "VFX.ParticleSystem.RenderMeshIndirect");
    // The last valid index is 26, so 27 tests the bound itself.
    EXPECT_EQ(VFXDeclarations::GetMarker(27), nullptr);
}

TEST(VFXDeclarations, EventNamesResolveAsPropertyNamesAtStart)
{
    // Remembers whether this test did the initialising, so that it cleans up only what it started
    // and leaves names set up earlier in the process alone.
    const bool started = !AreFastPropertyNamesInitialized();
    if (started)
        InitializeFastPropertyNames();
    const FastPropertyName& onPlay = VFXDeclarations::GetOnPlayEventName();
    const FastPropertyName& onStop = VFXDeclarations::GetOnStopEventName();
    EXPECT_TRUE(onPlay.IsValid());
    EXPECT_TRUE(onStop.IsValid());
    EXPECT_NE(onPlay.index, onStop.index);
    // Looking the text up again must give the index the static object already holds, so one name
    // maps to one index.
    EXPECT_EQ(onPlay.index, FastPropertyName::ToID("OnPlay"));
    EXPECT_EQ(onStop.index, FastPropertyName::ToID("OnStop"));
    EXPECT_STREQ(onPlay.GetName(), "OnPlay");
    if (started)
        CleanupFastPropertyNames();
}

TEST(VFXDeclarations, PropertyIdsStayUnresolvedAndDefaultsEmpty)
{
    struct Table
    {
        const int32_t* ids;
        size_t count;
    };
    // Pairs each table with its length so that one loop covers all three: 18 + 13 + 6 = 37 ids.
    const Table tables[] = {{VFXDeclarations::GetFirstPropertyTable(), VFXDeclarations::kFirstPropertyTableSize},
                            {VFXDeclarations::GetSecondPropertyTable(), VFXDeclarations::kSecondPropertyTableSize},
                            {VFXDeclarations::GetSingleProperties(), VFXDeclarations::kSinglePropertyCount}};
    for (const Table& table : tables)
        for (size_t i = 0; i < table.count; ++i)
            EXPECT_EQ(table.ids[i], -1);
    const VFXCPUBufferDesc& desc = VFXDeclarations::GetDefaultCPUBufferDesc();
    EXPECT_TRUE(desc.m_Layout.empty());
    EXPECT_TRUE(desc.m_Initial.empty());
    EXPECT_EQ(desc.m_Capacity, 0u);
    const VFXDefaultArrays& arrays = VFXDeclarations::GetDefaultArrays();
    EXPECT_TRUE(arrays.first.empty() && arrays.second.empty() && arrays.third.empty());
}
} // namespace VFXDeclarationsTests
