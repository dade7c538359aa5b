#pragma once
// EventTrigger: a component that receives every handler kind of the event dispatch and, for each event,
// invokes the callbacks of its entries whose trigger type names that kind, in list order; scene data
// holds the entries and the callbacks' listeners. It never marks an event used. A callback that raises
// ends that event's loop; the dispatch logs it and goes on with the next handler. Main thread.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"

#include <cstdint>

namespace QuarnEngine::UI
{
// Which handler kind fires an entry. Scene data stores the numbers: they never change.
enum class EventTriggerType : int32_t
{
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    InitializePotentialDrag = 5,
    BeginDrag = 6,
    Drag = 7,
    EndDrag = 8,
    Drop = 9,
    Scroll = 10,
    UpdateSelected = 11,
    Select = 12,
    Deselect = 13,
    Move = 14,
    Submit = 15,
    Cancel = 16,
};

using EventTriggerCallback = Events::QuarnEventOf<BaseEventData*>;

class SCRIPT_ATTR(Serializable) EventTriggerEntry : public System::Object
{
    SCRIPT_CLASS(EventTriggerEntry, System::Object)

public:
    void Ctor();

    EventTriggerType eventID = EventTriggerType::PointerClick;
    ScriptRuntime::Ref<EventTriggerCallback> callback;
};

class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler,
                     public IScrollHandler,
                     public IUpdateSelectedHandler,
                     public ISelectHandler,
                     public IDeselectHandler,
                     public IMoveHandler,
                     public ISubmitHandler,
                     public ICancelHandler
{
    SCRIPT_CLASS(EventTrigger, MonoBehaviour)

public:
    using EntryList = System::Collections::Generic::List<EventTriggerEntry>;

    // The entries; a component loaded without any makes and keeps an empty list on the first read.
    ScriptRuntime::Ref<EntryList> get_triggers();
    void set_triggers(ScriptRuntime::Ref<EntryList> value) { m_Delegates = value; }
    SCRIPT_ATTR(Obsolete("Please use triggers instead", false))
    ScriptRuntime::Ref<EntryList> get_delegates() { return get_triggers(); }
    SCRIPT_ATTR(Obsolete("Please use triggers instead", false))
    void set_delegates(ScriptRuntime::Ref<EntryList> value) { m_Delegates = value; }

    void OnPointerEnter(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerExit(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnDrop(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSelect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnDeselect(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnScroll(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnMove(ScriptRuntime::Ref<AxisEventData> eventData) override;
    void OnUpdateSelected(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnInitializePotentialDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnEndDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) override;
    void OnCancel(ScriptRuntime::Ref<BaseEventData> eventData) override;

private:
    // Every entry of the type, in list order; the list is read again at each index, so one a callback
    // shortened raises ArgumentOutOfRangeException past its new end.
    SCRIPT_HIDDEN void Execute(EventTriggerType id, ScriptRuntime::Ref<BaseEventData> eventData);

    SCRIPT_ATTR(FormerlySerializedAs("delegates")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<EntryList> m_Delegates;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::EventTriggerType)
