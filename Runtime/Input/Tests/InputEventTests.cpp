// The GUI input event record: a copy duplicates the command name, so either copy can change or die
// alone, and the queue finds the newest event of a display.
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

TEST(InputEvent, ANewEventIsIgnoredForItsDisplayAndCopiesOwnTheirCommandName)
{
    InputEvent event(3);
    EXPECT_EQ(event.type, InputEventType::Ignore);
    EXPECT_EQ(event.displayIndex, 3);
    EXPECT_EQ(event.GetCommandName(), nullptr);
    event.type = InputEventType::ExecuteCommand;
    event.SetCommandName("Copy");
    InputEvent copy = event;
    ASSERT_NE(copy.GetCommandName(), nullptr);
    // Both arguments are char pointers, so this compares addresses rather than text: it fails if
    // the copy shares the source's buffer.
    EXPECT_NE(copy.GetCommandName(), event.GetCommandName());
    event.SetCommandName("Paste");
    EXPECT_EQ(std::string(copy.GetCommandName()), "Copy");
    InputEvent assigned(1);
    // Gives the target a name of its own first, so the assignment has to replace an existing name
    // and not just fill an empty one.
    assigned.SetCommandName("Old");
    assigned = event;
    EXPECT_EQ(std::string(assigned.GetCommandName()), "Paste");
    EXPECT_EQ(assigned.type, InputEventType::ExecuteCommand);
    InputEvent moved = std::move(assigned);
    EXPECT_EQ(std::string(moved.GetCommandName()), "Paste");
    event.SetCommandName(nullptr);
    EXPECT_EQ(event.GetCommandName(), nullptr);
    InputEvent& same = moved;
    moved = same; // assigning an event to itself keeps its name
    EXPECT_EQ(std::string(moved.GetCommandName()), "Paste");
    // Pins the record's size; a new field that makes it grow fails here.
    EXPECT_EQ(sizeof(InputEvent), 64u);
}

TEST(InputEvent, TheQueueKeepsCommandNamesAndFindsTheNewestEventOfADisplay)
{
    GUIEventManager queue(kMemInput);
    // The events land at indices 0 to 3. Display 0 is at 0 and 2, so its newest is 2; display 2 is
    // at 1 only; display 5 has none and gives -1.
    for (int32_t display : {0, 2, 0, 1})
    {
        InputEvent event(display);
        event.type = InputEventType::ValidateCommand;
        event.SetCommandName(display == 2 ? "SelectAll" : "Copy");
        // The local event dies at the end of each pass, so the names read below must belong to the
        // queue.
        queue.QueueEvent(event);
    }
    EXPECT_EQ(queue.FindLastEventOfDisplay(0), 2);
    EXPECT_EQ(queue.FindLastEventOfDisplay(2), 1);
    EXPECT_EQ(queue.FindLastEventOfDisplay(5), -1);
    // Erasing the front moves the others down one place, which brings the event of display 2 from
    // index 1 to 0.
    queue.EraseEventAt(0);
    EXPECT_EQ(std::string(queue.GetEventAt(0).GetCommandName()), "SelectAll");
    InputEvent popped;
    ASSERT_TRUE(queue.PopEvent(popped));
    EXPECT_EQ(std::string(popped.GetCommandName()), "SelectAll");
    queue.Clear();
    EXPECT_FALSE(queue.PopEvent(popped));
}
