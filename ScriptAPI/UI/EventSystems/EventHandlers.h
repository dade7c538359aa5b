#pragma once
// The handler kinds of the canvas UI's events: one interface each, with one operation. A component
// receives an event by implementing its kind; EventExecution delivers it. Main thread.
#include "ScriptAPI/UI/EventSystems/EventData.h"

namespace QuarnEngine::UI
{

// The pointer entered the object or one below it.
class IPointerEnterHandler
{
    SCRIPT_INTERFACE(IPointerEnterHandler)

public:
    virtual void OnPointerEnter(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// The pointer left; a touch lifted.
class IPointerExitHandler
{
    SCRIPT_INTERFACE(IPointerExitHandler)

public:
    virtual void OnPointerExit(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// A press, sent up to the first object handling it.
class IPointerDownHandler
{
    SCRIPT_INTERFACE(IPointerDownHandler)

public:
    virtual void OnPointerDown(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// The release of a press this object took.
class IPointerUpHandler
{
    SCRIPT_INTERFACE(IPointerUpHandler)

public:
    virtual void OnPointerUp(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// A release on the object that took the press.
class IPointerClickHandler
{
    SCRIPT_INTERFACE(IPointerClickHandler)

public:
    virtual void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// A press, to the object that would be dragged.
class IInitializePotentialDragHandler
{
    SCRIPT_INTERFACE(IInitializePotentialDragHandler)

public:
    virtual void OnInitializePotentialDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// The pointer moved past the drag threshold.
class IBeginDragHandler
{
    SCRIPT_INTERFACE(IBeginDragHandler)

public:
    virtual void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// Every moving frame of a drag.
class IDragHandler
{
    SCRIPT_INTERFACE(IDragHandler)

public:
    virtual void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// The release (or focus loss) ending a drag.
class IEndDragHandler
{
    SCRIPT_INTERFACE(IEndDragHandler)

public:
    virtual void OnEndDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// A drag released over the object.
class IDropHandler
{
    SCRIPT_INTERFACE(IDropHandler)

public:
    virtual void OnDrop(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// A scroll of the mouse wheel.
class IScrollHandler
{
    SCRIPT_INTERFACE(IScrollHandler)

public:
    virtual void OnScroll(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

// Every processed frame, to the selection.
class IUpdateSelectedHandler
{
    SCRIPT_INTERFACE(IUpdateSelectedHandler)

public:
    virtual void OnUpdateSelected(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

// The object became the selection.
class ISelectHandler
{
    SCRIPT_INTERFACE(ISelectHandler)

public:
    virtual void OnSelect(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

// The object stopped being the selection.
class IDeselectHandler
{
    SCRIPT_INTERFACE(IDeselectHandler)

public:
    virtual void OnDeselect(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

// A navigation move, to the selection.
class IMoveHandler
{
    SCRIPT_INTERFACE(IMoveHandler)

public:
    virtual void OnMove(ScriptRuntime::Ref<AxisEventData> eventData) = 0;
};

// The submit button, to the selection.
class ISubmitHandler
{
    SCRIPT_INTERFACE(ISubmitHandler)

public:
    virtual void OnSubmit(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};

// The cancel button, to the selection.
class ICancelHandler
{
    SCRIPT_INTERFACE(ICancelHandler)

public:
    virtual void OnCancel(ScriptRuntime::Ref<BaseEventData> eventData) = 0;
};
} // namespace QuarnEngine::UI
