#pragma once
// The pointer handler interfaces: a component implementing one is told by whatever delivers pointer
// events (no input module here: tests and the game's own raycasters) when the pointer enters or exits
// it, clicks it, and begins, continues and ends a drag on it. Main thread.
#include "ScriptAPI/UI/EventSystems/EventData.h"

namespace QuarnEngine::UI
{
class IPointerEnterHandler
{
    SCRIPT_INTERFACE(IPointerEnterHandler)

public:
    virtual void OnPointerEnter(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IPointerExitHandler
{
    SCRIPT_INTERFACE(IPointerExitHandler)

public:
    virtual void OnPointerExit(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IPointerClickHandler
{
    SCRIPT_INTERFACE(IPointerClickHandler)

public:
    virtual void OnPointerClick(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IBeginDragHandler
{
    SCRIPT_INTERFACE(IBeginDragHandler)

public:
    virtual void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IDragHandler
{
    SCRIPT_INTERFACE(IDragHandler)

public:
    virtual void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};

class IEndDragHandler
{
    SCRIPT_INTERFACE(IEndDragHandler)

public:
    virtual void OnEndDrag(ScriptRuntime::Ref<PointerEventData> eventData) = 0;
};
} // namespace QuarnEngine::UI
