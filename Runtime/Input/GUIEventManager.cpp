/*
 * Implements the queue as an array with a head index, so taking an event moves the head instead of
 * shifting the array.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Input/InputStatics.h"

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    switch (event.type)
    {
    case InputEventType::DragUpdated:
    case InputEventType::DragPerform:
    case InputEventType::Ignore:
    case InputEventType::DragExited:
    case InputEventType::ContextClick:
    case InputEventType::MouseEnterWindow:
    case InputEventType::MouseLeaveWindow:
        return;
    default:
        m_Events.push_back(event);
    }
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (GetEventCount() == 0)
        return false;
    // Taken events stay in the array until the last one goes: with three queued, the third pop
    // makes m_Head 3, equal to the size, and both are reset.
    out = m_Events[m_Head++];
    if (m_Head == m_Events.size())
        Clear();
    return true;
}

void GUIEventManager::Clear()
{
    m_Events.clear();
    m_Head = 0;
}

void GUIEventManager::EraseEventAt(size_t index)
{
    if (index >= GetEventCount())
        return;
    // Callers count from the head: with two events taken, index 1 erases element 3.
    m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(m_Head + index));
}

namespace GUIEventManagerCpp
{
template <class Matches> int32_t FindLast(const GUIEventManager& queue, Matches matches)
{
    // The test decrements before the body runs, so the unsigned index goes from count - 1 down to
    // 0 and an empty queue ends at once.
    for (size_t i = queue.GetEventCount(); i-- > 0;)
    {
        if (matches(queue.GetEventAt(i)))
            return static_cast<int32_t>(i);
    }
    return -1;
}
} // namespace GUIEventManagerCpp

int32_t GUIEventManager::FindLastEventWithIdentifier(int32_t identifier) const
{
    return GUIEventManagerCpp::FindLast(*this, [&](const InputEvent& event) { return event.identifier == identifier; });
}

int32_t GUIEventManager::FindLastEventOfDisplay(int32_t display) const
{
    return GUIEventManagerCpp::FindLast(*this, [&](const InputEvent& event) { return event.displayIndex == display; });
}
