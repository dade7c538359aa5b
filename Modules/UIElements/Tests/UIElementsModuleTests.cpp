// The retained UI module: its load installs the layout nodes' memory functions once, unload and a new
// load install them again; nodes allocated through them come back under the Yoga label; the natives
// read a node that was never laid out as zeros.
#include "Modules/UIElements/UIElementsModule.h"

#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Utilities/ModuleRegistry.h"
#include "ScriptAPI/UIElements/UiLayoutNode.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace UIElementsModuleTests
{
namespace Layout = QuarnEngine::UIElements::UiLayoutNative;

// Unloads after each test, even one that stopped at a failed assertion, so the loaded state does
// not reach the next test.
struct ModuleFixture : testing::Test
{
    ~ModuleFixture() override { UIElementsModule::Unload(); }
};

TEST_F(ModuleFixture, LoadingTwiceInstallsOnceAndUnloadLetsTheNextLoadInstallAgain)
{
    // Something earlier in the program may have loaded the module, and then the first Load below
    // would do nothing.
    UIElementsModule::Unload();
    // The count is not reset by an unload, so the test compares against where it started.
    const int32_t start = UIElementsModule::GetInstallCount();
    UIElementsModule::Load();
    UIElementsModule::Load();
    EXPECT_TRUE(IsModuleLoaded_UIElements());
    EXPECT_EQ(UIElementsModule::GetInstallCount(), start + 1);
    const Layout::MemoryFunctions installed = Layout::GetMemoryFunctions();
    EXPECT_EQ(installed.allocate, &UIElementsModule::Allocate);
    EXPECT_EQ(installed.allocateZeroed, &UIElementsModule::AllocateZeroed);
    EXPECT_EQ(installed.reallocate, &UIElementsModule::Reallocate);
    EXPECT_EQ(installed.free, &UIElementsModule::Free);

    // The functions stay in place after unload.
    UIElementsModule::Unload();
    EXPECT_FALSE(IsModuleLoaded_UIElements());
    // Unload only clears the loaded state, so a node that outlives it can still be freed through
    // the same functions that allocated it.
    EXPECT_EQ(Layout::GetMemoryFunctions().free, &UIElementsModule::Free);
    UIElementsModule::Load();
    // Two installs for three calls of Load: the second call found the module loaded.
    EXPECT_EQ(UIElementsModule::GetInstallCount(), start + 2);
    EXPECT_EQ(Layout::GetMemoryFunctions().allocate, &UIElementsModule::Allocate);
}

TEST_F(ModuleFixture, TheRegistryRunsTheHandlers)
{
    UIElementsModule::Unload();
    const size_t before = GetRegisteredModuleCount();
    RegisterModule_UIElements();
    ASSERT_EQ(GetRegisteredModuleCount(), before + 1);
    // Indices start at 0, so the old count is the index of the module just added. The entry stays
    // registered after the test, which is why the count is compared with its earlier value.
    const ModuleDescription* module = GetRegisteredModule(before);
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->name, "UIElements");
    // Calls the handlers through the stored description, as the registry's users would, to show
    // that they lead to Load and Unload.
    module->initialize();
    EXPECT_TRUE(IsModuleLoaded_UIElements());
    module->cleanup();
    EXPECT_FALSE(IsModuleLoaded_UIElements());
}

TEST_F(ModuleFixture, ANewNodeAnswersZerosAndItsMemoryGoesBackUnderTheYogaLabel)
{
    UIElementsModule::Load();
    const int32_t blocks = UIElementsModule::GetLiveBlockCount();
    // Load has to come first, so that the node's memory is taken through the counting functions;
    // one node is one block.
    const intptr_t node = Layout::NodeNew();
    EXPECT_EQ(UIElementsModule::GetLiveBlockCount(), blocks + 1);
    EXPECT_EQ(node % intptr_t(UIElementsModule::kAlignment), 0);
    EXPECT_EQ(YogaNativeBindings::YGNodeLayoutGetLeft(node), 0.0f);
    EXPECT_EQ(YogaNativeBindings::YGNodeLayoutGetTop(node), 0.0f);
    EXPECT_EQ(YogaNativeBindings::YGNodeLayoutGetWidth(node), 0.0f);
    EXPECT_EQ(YogaNativeBindings::YGNodeLayoutGetHeight(node), 0.0f);
    // Four different values in the order left, top, width, height, so a getter that read its
    // neighbour's field would show.
    Layout::LayoutSet(node, 1.0f, 2.0f, 30.0f, 40.0f);
    EXPECT_EQ(YogaNativeBindings::YGNodeLayoutGetLeft(node), 1.0f);
    EXPECT_EQ(YogaNativeBindings::YGNodeLayoutGetHeight(node), 40.0f);
    YogaNativeBindings::YGNodeFreeInternal(node);
    EXPECT_EQ(UIElementsModule::GetLiveBlockCount(), blocks);
}

// The memory functions are called directly and work without Load, which only hands them to the
// layout nodes.
TEST_F(ModuleFixture, AReallocationKeepsTheBytesAndTheCount)
{
    const int32_t blocks = UIElementsModule::GetLiveBlockCount();
    // A null pointer makes this a plain allocation, which adds one to the count.
    auto* bytes = static_cast<uint8_t*>(UIElementsModule::Reallocate(nullptr, 8));
    ASSERT_NE(bytes, nullptr);
    for (uint8_t i = 0; i < 8; ++i)
        bytes[i] = i;
    // Growing may move the block, so the old pointer is replaced by the result. Only the first 8
    // bytes have known contents afterwards.
    bytes = static_cast<uint8_t*>(UIElementsModule::Reallocate(bytes, 4096));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % UIElementsModule::kAlignment, 0u);
    for (uint8_t i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], i);
    // Still one block: resizing an existing one does not count again.
    EXPECT_EQ(UIElementsModule::GetLiveBlockCount(), blocks + 1);
    UIElementsModule::Free(bytes);
    // Four elements of 8 bytes, hence the 32 bytes checked below.
    auto* zeroed = static_cast<uint8_t*>(UIElementsModule::AllocateZeroed(4, 8));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(zeroed[i], 0);
    UIElementsModule::Free(zeroed);
    EXPECT_EQ(UIElementsModule::GetLiveBlockCount(), blocks);
}

// Needs neither the fixture nor a load, because the markers are made during static initialisation.
TEST(UIElementsMarkers, TheRendererMarkersExistWithNoListener)
{
    const char* const names[] = {"UIR.DrawRanges", "UIR.DrawChain", "UIR.ImmediateRenderer"};
    for (size_t i = 0; i < UIElementsModule::kMarkerCount; ++i)
    {
        const ProfilerMarker* marker = UIElementsModule::GetMarker(i);
        ASSERT_NE(marker, nullptr);
        EXPECT_STREQ(marker->m_Name, names[i]);
        EXPECT_EQ(marker->m_Category, 0);
        EXPECT_EQ(marker->m_Flags, 8);
        // The callback list stays null as long as nothing listens to the marker.
        EXPECT_EQ(marker->m_Callbacks.load(), nullptr);
    }
}
} // namespace UIElementsModuleTests
