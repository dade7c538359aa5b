#pragma once
// The queue of input events from the platform layer and the input manager to the immediate-mode
// GUI, oldest first. A runtime static of the input module (RegisterInputStatics).
//
// Threads: main thread.
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class GUIEventManager
{
public:
    explicit GUIEventManager(MemLabelId label) : m_Events(label) {}

    // Appends a copy, except drag-and-drop, ignored, context-click and window enter/leave events,
    // which the player never delivers to the GUI.
    void QueueEvent(const InputEvent& event);
    // Takes the oldest event; false when the queue is empty.
    bool PopEvent(InputEvent& out);
    void Clear();
    size_t GetEventCount() const { return m_Events.size() - m_Head; }
    // The event at an index from the front (below GetEventCount).
    const InputEvent& GetEventAt(size_t index) const { return m_Events[m_Head + index]; }
    // Out-of-range indexes do nothing.
    void EraseEventAt(size_t index);
    // Index from the front of the newest event with the identifier; -1 when none.
    int32_t FindLastEventWithIdentifier(int32_t identifier) const;
    // Index from the front of the newest event of the display; -1 when none.
    int32_t FindLastEventOfDisplay(int32_t display) const;

private:
    dynamic_array<InputEvent> m_Events;
    size_t m_Head = 0; // events before it were taken; dropped in bulk when the queue empties
};

GUIEventManager& GetGUIEventManager();
