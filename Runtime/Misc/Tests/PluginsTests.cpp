// Native plugins: libraries opened with every symbol bound, the loader's error passed on, and
// device and render events dispatched to registered plugins in order.
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Misc/Plugins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PluginsTestsLocal
{
// The callbacks below are plain functions with no state of their own, so they record into this
// shared list. SetUp empties it before a test.
std::vector<std::string> g_Calls;
void DeviceA(int32_t device, int32_t event, void*) { g_Calls.push_back("A:" + std::to_string(device) + ":" + std::to_string(event)); }
void DeviceB(int32_t device, int32_t event, void*) { g_Calls.push_back("B:" + std::to_string(device) + ":" + std::to_string(event)); }
void RenderB(int32_t device, int32_t argument) { g_Calls.push_back("render:" + std::to_string(device) + ":" + std::to_string(argument)); }
void Entry(void* argument) { g_Calls.push_back(std::string("entry:") + static_cast<const char*>(argument)); }

class PluginsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The plugin registry is reached through free functions and outlives a test, and plugins
        // are addressed by index, so one left behind would shift the indices and the count
        // expected below. Clearing here also covers leftovers from outside this fixture.
        ClearPlugins();
        g_Calls.clear();
    }
    void TearDown() override { ClearPlugins(); }
    LogCapture m_Log;
};
} // namespace PluginsTestsLocal

using PluginsTestsLocal::PluginsTest;

TEST_F(PluginsTest, OpeningAMissingLibraryReportsTheLoaderErrorWhenAsked)
{
    EXPECT_EQ(LoadPluginLibrary("/nonexistent/libQuarnNoSuchPlugin.so", true), nullptr);
    const auto entries = m_Log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(m_Log.HasEntryContaining("Plugins: Couldn't open /nonexistent/libQuarnNoSuchPlugin.so, error: "));
    EXPECT_TRUE(m_Log.HasEntryContaining("libQuarnNoSuchPlugin.so: cannot open shared object file"));

    // Emptied so that the last check speaks for the second call alone: the same failing path, with
    // reporting off, must log nothing.
    m_Log.Clear();
    EXPECT_EQ(LoadPluginLibrary("/nonexistent/libQuarnNoSuchPlugin.so", false), nullptr);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(PluginsTest, SymbolsResolveWhenTheLibraryOpens)
{
    void* library = LoadPluginLibrary("libm.so.6");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(LookupPluginSymbol(library, "cos"), nullptr);
    // An unknown symbol and a null library both come back as null, and the log check at the end
    // shows that neither is reported.
    EXPECT_EQ(LookupPluginSymbol(library, "QuarnNoSuchSymbol"), nullptr);
    EXPECT_EQ(LookupPluginSymbol(nullptr, "cos"), nullptr);
    UnloadPluginLibrary(library);
    EXPECT_TRUE(m_Log.GetEntries().empty());
}

TEST_F(PluginsTest, EventsReachPluginsInRegistrationOrderWhenPresent)
{
    using namespace PluginsTestsLocal;
    RegisterPlugin(PluginRecord{"a", nullptr, &DeviceA, nullptr});
    RegisterPlugin(PluginRecord{"none", nullptr, nullptr, nullptr});
    RegisterPlugin(PluginRecord{"b", &Entry, &DeviceB, &RenderB});
    EXPECT_EQ(GetPluginCount(), 3u);

    // Without a device render events go nowhere.
    InvokePluginRenderEvent(7);
    EXPECT_TRUE(g_Calls.empty());

    // Event 0 brings device type 11 up and event 1 takes it down. In between, a render event is
    // passed on with the current type first, giving render:11:7.
    SendGfxDeviceEventToPlugins(11, 0, nullptr);
    EXPECT_EQ(GetLastPluginDeviceType(), 11);
    InvokePluginRenderEvent(7);
    char text[] = "x";
    // Indices follow registration from zero, so 2 is the record named b.
    InvokePluginEntry(2, text);
    InvokePluginEntry(0, text); // no entry function
    InvokePluginEntry(9, text); // out of range
    SendGfxDeviceEventToPlugins(11, 1, nullptr);
    InvokePluginRenderEvent(8); // device shut down
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A:11:0", "B:11:0", "render:11:7", "entry:x", "A:11:1", "B:11:1"}));
}
