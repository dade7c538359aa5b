// The plugins' interface registry and the graphics interface: tables found by identifier (the
// first kept), event IDs reserved from the counter, device events delivered to registered
// callbacks, which may remove themselves while an event runs.
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace PluginInterfaceTestsLocal
{
std::vector<int> s_Events;
void First(int32_t eventType)
{
    s_Events.push_back(100 + eventType);
}
void RemovesItself(int32_t eventType)
{
    s_Events.push_back(200 + eventType);
    static_cast<PluginGraphicsInterface*>(GetPluginInterfaceRegistry()->FindInterface(kPluginGraphicsInterfaceGUID))
        ->RemoveDeviceEventCallback(&RemovesItself);
}
void Last(int32_t eventType)
{
    s_Events.push_back(300 + eventType);
}

TEST(PluginInterface, FindsTablesByIdentifierAndKeepsTheFirstOfTwo)
{
    PluginInterfaceRegistry& registry = *GetPluginInterfaceRegistry();
    void* graphics = registry.FindInterface(kPluginGraphicsInterfaceGUID);
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(registry.FindInterfaceByParts(kPluginGraphicsInterfaceGUID.high, kPluginGraphicsInterfaceGUID.low),
              graphics);
    EXPECT_EQ(registry.FindInterface(PluginInterfaceGUID{1, 2}), nullptr);
    static int first = 0;
    static int second = 0;
    registry.AddInterfaceByParts(0x1234, 0x5678, &first);
    registry.AddInterface(PluginInterfaceGUID{0x1234, 0x5678}, &second);
    EXPECT_EQ(registry.FindInterface(PluginInterfaceGUID{0x1234, 0x5678}), &first);
    EXPECT_EQ(registry.FindInterface(PluginInterfaceGUID{0x1234, 0x5679}), nullptr) << "both words count";
}

PluginGraphicsInterface& Graphics()
{
    return *static_cast<PluginGraphicsInterface*>(
        GetPluginInterfaceRegistry()->FindInterface(kPluginGraphicsInterfaceGUID));
}

// In a child of its own, a fresh process whose counter is untouched: the first reservations.
[[noreturn]] void ReserveTheFirstIdsAndExit()
{
    const int32_t five = Graphics().ReserveEventIds(5);
    const int32_t one = Graphics().ReserveEventIds(1);
    std::_Exit(five == 16 && one == 17 ? 0 : 1);
}

TEST(PluginInterface, ReservesEventIdsFromElevenAndDeliversDeviceEventsToCallbacks)
{
    PluginGraphicsInterface& graphics = Graphics();
    // The counter is the process's: its first reservations are checked in a fresh process, so the test
    // holds in any order and when repeated.
    EXPECT_EXIT(ReserveTheFirstIdsAndExit(), testing::ExitedWithCode(0), "");
    const int32_t five = graphics.ReserveEventIds(5);
    EXPECT_GE(five, 16);
    EXPECT_EQ(graphics.ReserveEventIds(1), five + 1) << "each reservation follows the last";

    s_Events.clear();
    graphics.AddDeviceEventCallback(&First);
    graphics.AddDeviceEventCallback(&RemovesItself);
    graphics.AddDeviceEventCallback(&Last);
    DispatchPluginDeviceEvent(11, kGfxDevicePluginEventInitialize);
    EXPECT_EQ(graphics.GetRendererKind(), 11);
    EXPECT_EQ(s_Events, (std::vector<int>{100, 200, 300})) << "the rest of the event still runs";
    DispatchPluginDeviceEvent(11, kGfxDevicePluginEventShutdown);
    EXPECT_EQ(s_Events, (std::vector<int>{100, 200, 300, 101, 301})) << "compacted after the event";
    EXPECT_EQ(graphics.GetRendererKind(), 11) << "only an initialisation records the kind";
    graphics.RemoveDeviceEventCallback(&First);
    graphics.RemoveDeviceEventCallback(&Last);
    EXPECT_EQ(GetGlobalCallbacks().gfxDeviceEvent.GetCount(), 0u);
}
} // namespace PluginInterfaceTestsLocal
