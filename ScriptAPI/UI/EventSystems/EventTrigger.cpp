/*
 * Forwards each handler call to Execute with the matching trigger type, and Execute invokes the
 * entries registered for it. The handlers hold no logic of their own, so a new kind needs an enum
 * value, an interface and one more forwarder.
 */
#include "ScriptAPI/UI/EventSystems/EventTrigger.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void EventTriggerEntry::Ctor()
{
    // An entry made in code has a callback to add listeners to from the start.
    callback = ScriptRuntime::New<EventTriggerCallback>();
}

Ref<EventTrigger::EntryList> EventTrigger::get_triggers()
{
    if (m_Delegates.IsNull())
        m_Delegates = ScriptRuntime::New<EntryList>();
    return m_Delegates;
}

void EventTrigger::Execute(EventTriggerType id, Ref<BaseEventData> eventData)
{
    // The count is taken once, so entries a callback appends wait for the next event.
    const int32_t count = get_triggers()->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<EventTriggerEntry> entry = (*get_triggers())[i];
        // With entries for PointerClick, PointerEnter and PointerClick, a click invokes the first
        // and the third. Null entries and entries without a callback are skipped.
        if (entry && entry->eventID == id && entry->callback)
            entry->callback->Invoke(eventData.Get());
    }
}

// The pointer data is passed on as BaseEventData, so a listener that needs its pointer fields has
// to cast it back.
void EventTrigger::OnPointerEnter(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerEnter, eventData);
}
void EventTrigger::OnPointerExit(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerExit, eventData);
}
void EventTrigger::OnDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Drag, eventData);
}
void EventTrigger::OnDrop(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Drop, eventData);
}
void EventTrigger::OnPointerDown(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerDown, eventData);
}
void EventTrigger::OnPointerUp(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerUp, eventData);
}
void EventTrigger::OnPointerClick(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::PointerClick, eventData);
}
void EventTrigger::OnSelect(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Select, eventData);
}
void EventTrigger::OnDeselect(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Deselect, eventData);
}
void EventTrigger::OnScroll(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::Scroll, eventData);
}
// Here the listener receives AxisEventData behind the base type.
void EventTrigger::OnMove(Ref<AxisEventData> eventData)
{
    Execute(EventTriggerType::Move, eventData);
}
void EventTrigger::OnUpdateSelected(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::UpdateSelected, eventData);
}
void EventTrigger::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::InitializePotentialDrag, eventData);
}
void EventTrigger::OnBeginDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::BeginDrag, eventData);
}
void EventTrigger::OnEndDrag(Ref<PointerEventData> eventData)
{
    Execute(EventTriggerType::EndDrag, eventData);
}
void EventTrigger::OnSubmit(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Submit, eventData);
}
void EventTrigger::OnCancel(Ref<BaseEventData> eventData)
{
    Execute(EventTriggerType::Cancel, eventData);
}
} // namespace QuarnEngine::UI
