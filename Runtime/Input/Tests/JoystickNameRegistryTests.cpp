// The joystick name registry and the GUI event queue, the two runtime statics of the input module.
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/JoystickNameRegistry.h"

#include <gtest/gtest.h>

// Indices are handed out in the order names are first requested, starting at 0, and a repeated
// request returns the index already given.
TEST(JoystickNameRegistry, GivesEachNameAStableIndexWhenRegistered)
{
    JoystickNameRegistry registry(kMemInput);
    EXPECT_EQ(registry.GetJoystickIndex("Pad A"), 0);
    EXPECT_EQ(registry.GetJoystickIndex("Pad B"), 1);
    EXPECT_EQ(registry.GetJoystickIndex("Pad A"), 0);
    EXPECT_EQ(registry.GetJoystickIndex("pad a"), 2) << "names are case-sensitive";
    // The second argument decides whether an unknown name is added. With false, the answer for a
    // missing name is -1 and no entry appears.
    EXPECT_EQ(registry.GetOrAddIndex("Pad C", false), -1);
    EXPECT_EQ(registry.GetCount(), 3u) << "asking without adding changes nothing";
    // A null name is refused even when adding is requested, so the count stays at 3.
    EXPECT_EQ(registry.GetOrAddIndex(nullptr, true), -1);
    EXPECT_EQ(registry.GetCount(), 3u);
}

TEST(JoystickNameRegistry, KeepsPositionsWhenADeviceDisconnects)
{
    JoystickNameRegistry registry(kMemInput);
    registry.GetJoystickIndex("Pad A");
    registry.GetJoystickIndex("Pad B");
    // Disconnecting blanks the reported name but keeps the entry. Removing it would shift "Pad B"
    // from index 1 to 0.
    registry.SetConnected("Pad A", false);
    registry.SetConnected(nullptr, false);
    dynamic_array<core::string> names(kMemTempAlloc);
    // The leftover entry shows that GetNames replaces the list: the result has 2 names, where
    // appending would give 3.
    names.push_back(core::string("stale"));
    registry.GetNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_STREQ(names[0].c_str(), "");
    EXPECT_STREQ(names[1].c_str(), "Pad B");
    registry.SetConnected("Pad A", true);
    registry.GetNames(names);
    EXPECT_STREQ(names[0].c_str(), "Pad A");
    EXPECT_EQ(registry.GetJoystickIndex("Pad A"), 0);
}

TEST(JoystickNameRegistry, ExistsAsARuntimeStaticOfTheInputModule)
{
    // This registry is shared by the whole process and may already hold names from other tests, so
    // the exact index can't be predicted. The test checks that it is valid and that a lookup
    // without adding finds it again.
    const int32_t index = GetJoystickNameRegistry().GetJoystickIndex("a device only this test names");
    EXPECT_GE(index, 0);
    EXPECT_EQ(GetJoystickNameRegistry().GetOrAddIndex("a device only this test names", false), index);
}

namespace JoystickNameRegistryTests
{
// The query is installed as a bare function pointer and can't carry state, so the test changes the
// number of controllers through this global.
size_t g_ControllerCount = 0;
void TwoControllers(dynamic_array<core::string>& out)
{
    out.clear();
    for (size_t i = 0; i < g_ControllerCount; ++i)
        out.push_back(core::string(i == 0 ? "first controller" : "second controller"));
}
} // namespace JoystickNameRegistryTests

TEST(JoystickNameRegistry, ThePlatformsControllersNameTheFirstJoysticksAndTheRegistryTheRest)
{
    using namespace JoystickNameRegistryTests;
    // The baseline is read at run time because the shared registry's size depends on which tests
    // ran earlier.
    dynamic_array<core::string> registered(kMemTempAlloc);
    GetJoystickNameRegistry().GetNames(registered);
    dynamic_array<core::string> names(kMemTempAlloc);
    CollectJoystickNames(names);
    ASSERT_EQ(names.size(), registered.size()) << "no query: the registry's names";

    SetControllerNamesQuery(&TwoControllers);
    g_ControllerCount = 2;
    CollectJoystickNames(names);
    // With 1 registered name the list grows to 2. With 5 it stays at 5, and positions 2 to 4 still
    // come from the registry.
    ASSERT_EQ(names.size(), registered.size() > 2 ? registered.size() : 2u) << "the list grows to the controllers";
    EXPECT_STREQ(names[0].c_str(), "first controller");
    EXPECT_STREQ(names[1].c_str(), "second controller");
    for (size_t i = 2; i < names.size(); ++i)
        EXPECT_STREQ(names[i].c_str(), registered[i].c_str());

    g_ControllerCount = 0;
    CollectJoystickNames(names);
    EXPECT_EQ(names.size(), registered.size()) << "no controllers connected: the registry's names";
    // The query is process-wide, so it has to be removed before another test expects the
    // registry's names alone.
    SetControllerNamesQuery(nullptr);
}

TEST(GUIEventManager, QueuesEventsInOrderAndDropsThoseTheGUINeverSees)
{
    GUIEventManager queue(kMemManager);
    // Three of these ten types reach the queue: MouseDown, KeyDown and MouseUp. The dropped ones
    // sit between them, so the pops below also show that order survives the gaps.
    const InputEventType types[] = {InputEventType::MouseDown,   InputEventType::DragUpdated,
                                    InputEventType::KeyDown,     InputEventType::DragPerform,
                                    InputEventType::Ignore,      InputEventType::DragExited,
                                    InputEventType::ContextClick, InputEventType::MouseEnterWindow,
                                    InputEventType::MouseLeaveWindow, InputEventType::MouseUp};
    for (InputEventType type : types)
    {
        InputEvent event(0);
        event.type = type;
        queue.QueueEvent(event);
    }
    ASSERT_EQ(queue.GetEventCount(), 3u);
    InputEvent out;
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEventType::MouseDown);
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEventType::KeyDown);
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEventType::MouseUp);
    EXPECT_FALSE(queue.PopEvent(out));
}

TEST(GUIEventManager, FindsAndErasesEventsByPositionFromTheFront)
{
    GUIEventManager queue(kMemManager);
    for (int32_t id : {7, 8, 7, 9})
    {
        InputEvent event(1);
        event.type = InputEventType::KeyDown;
        event.identifier = id;
        queue.QueueEvent(event);
    }
    InputEvent first;
    queue.PopEvent(first);
    // Popping the front leaves 8, 7, 9, so the remaining 7 is at position 1. Positions count from
    // the current front, not from the first event ever queued.
    EXPECT_EQ(queue.FindLastEventWithIdentifier(7), 1);
    EXPECT_EQ(queue.FindLastEventWithIdentifier(5), -1);
    // Erasing position 1 removes the 7 and closes the gap: 9 moves from position 2 to 1.
    queue.EraseEventAt(1);
    queue.EraseEventAt(10); // out of range: nothing
    ASSERT_EQ(queue.GetEventCount(), 2u);
    EXPECT_EQ(queue.GetEventAt(0).identifier, 8);
    EXPECT_EQ(queue.GetEventAt(1).identifier, 9);
    EXPECT_EQ(queue.GetEventAt(1).displayIndex, 1);
    queue.Clear();
    EXPECT_EQ(queue.GetEventCount(), 0u);
}
