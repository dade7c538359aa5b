#pragma once
// Delivers one kind of canvas UI event with its data to the live handlers of that kind on a game object
// (enabled behaviours on an active object, in component order), or to the first object up the hierarchy
// that has such handlers, and finds the nearest object able to handle a kind. All handlers are collected
// before the first is called; a handler that throws is logged and the next one still runs. Data of the
// wrong type for a pointer or navigation kind is logged per handler, and that handler is not called.
// The lists come from pools: an event allocates none. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/Utility/ListStash.h"

namespace QuarnEngine::UI
{
// How a kind's operation is called with the data it takes: specialised once per kind below.
template <class Kind> struct HandlerCall;

class EventExecution
{
public:
    // The handler components themselves: the kinds share no base.
    using HandlerList = System::Collections::Generic::List<Component>;
    using TransformList = System::Collections::Generic::List<Transform>;

    // The data as Data; a null-reference error for null data, an argument error naming both types for
    // data of another type.
    template <class Data> static ScriptRuntime::Ref<Data> RequireEventData(const ScriptRuntime::Ref<BaseEventData>& data)
    {
        if (!data)
            ScriptRuntime::ThrowNullReference("the event has no data");
        ScriptRuntime::Ref<Data> typed = ScriptRuntime::As<Data>(data);
        if (!typed)
            ThrowWrongData(data, ScriptRuntime::ClassOf<Data>());
        return typed;
    }

    // The component implements the kind and, when it is a behaviour, is enabled on an active object.
    template <class Kind> static bool IsLiveHandler(const ScriptRuntime::Ref<Component>& component)
    {
        return ScriptRuntime::Is<Kind>(component) && IsLiveComponent(component);
    }

    // Appends the live handlers of the kind on the object (none on a dead or inactive object).
    template <class Kind>
    static void CollectHandlers(const ScriptRuntime::Ref<GameObject>& object, const ScriptRuntime::Ref<HandlerList>& results)
    {
        if (!results)
            ScriptRuntime::ThrowArgumentNull("results");
        if (!object || !object->get_activeInHierarchy())
            return;
        StashedList<Component> components;
        object->GetComponents<Component>(components.Get());
        for (int32_t i = 0; i < components.Get()->Count(); ++i)
            if (const ScriptRuntime::Ref<Component>& component = (*components.Get())[i]; IsLiveHandler<Kind>(component))
                results->Add(component);
    }

    template <class Kind> static bool HasHandler(const ScriptRuntime::Ref<GameObject>& object)
    {
        StashedList<Component> handlers;
        CollectHandlers<Kind>(object, handlers.Get());
        return handlers.Get()->Count() > 0;
    }

    // Sends the event to every live handler of the kind on the target; true when there was one (also
    // when it threw).
    template <class Kind>
    static bool Execute(const ScriptRuntime::Ref<GameObject>& target, const ScriptRuntime::Ref<BaseEventData>& data)
    {
        StashedList<Component> handlers;
        CollectHandlers<Kind>(target, handlers.Get());
        const int32_t count = handlers.Get()->Count();
        for (int32_t i = 0; i < count; ++i)
        {
            const ScriptRuntime::Ref<Component>& handler = (*handlers.Get())[i];
            ScriptRuntime::Ref<Kind> typed = ScriptRuntime::As<Kind>(handler);
            if (!typed)
            {
                LogWrongHandler(handler, ScriptRuntime::ClassOf<Kind>());
                continue;
            }
            try
            {
                HandlerCall<Kind>::Call(*typed.Get(), data);
            }
            catch (const ScriptRuntime::ManagedException& exception)
            {
                Debug::LogException(exception.GetRef(), ScriptRuntime::Ref<QuarnEngine::Object>(handler));
            }
        }
        return count > 0;
    }

    // Execute on the root, then on each ancestor, up to the first that had a handler; that object, or null.
    template <class Kind>
    static ScriptRuntime::Ref<GameObject> ExecuteUpwards(const ScriptRuntime::Ref<GameObject>& root,
                                                         const ScriptRuntime::Ref<BaseEventData>& data)
    {
        // A list per walk: a handler may start a walk of its own.
        StashedList<Transform> chain;
        CollectAncestors(root, chain.Get());
        for (int32_t i = 0; i < chain.Get()->Count(); ++i)
        {
            ScriptRuntime::Ref<GameObject> object = (*chain.Get())[i]->get_gameObject();
            if (Execute<Kind>(object, data))
                return object;
        }
        return nullptr;
    }

    // The root or its nearest ancestor with a live handler of the kind; nothing is sent.
    template <class Kind> static ScriptRuntime::Ref<GameObject> FindHandlerObject(const ScriptRuntime::Ref<GameObject>& root)
    {
        if (!root)
            return nullptr;
        for (ScriptRuntime::Ref<Transform> at = root->get_transform(); at; at = at->get_parent())
            if (ScriptRuntime::Ref<GameObject> object = at->get_gameObject(); HasHandler<Kind>(object))
                return object;
        return nullptr;
    }

    // The object's transform and its ancestors, nearest first; empty for a dead object.
    static void CollectAncestors(const ScriptRuntime::Ref<GameObject>& object, const ScriptRuntime::Ref<TransformList>& chain);

private:
    static bool IsLiveComponent(const ScriptRuntime::Ref<Component>& component);
    [[noreturn]] static void ThrowWrongData(const ScriptRuntime::Ref<BaseEventData>& data, ScriptRuntime::Class* expected);
    static void LogWrongHandler(const ScriptRuntime::Ref<Component>& handler, ScriptRuntime::Class* kind);
};

#define QUARN_UI_HANDLER_CALL(Kind, Operation, Data)                                                                   \
    template <> struct HandlerCall<Kind>                                                                               \
    {                                                                                                                  \
        static void Call(Kind& handler, const ScriptRuntime::Ref<BaseEventData>& data)                                 \
        {                                                                                                              \
            handler.Operation(EventExecution::RequireEventData<Data>(data));                                           \
        }                                                                                                              \
    };
QUARN_UI_HANDLER_CALL(IPointerEnterHandler, OnPointerEnter, PointerEventData)
QUARN_UI_HANDLER_CALL(IPointerExitHandler, OnPointerExit, PointerEventData)
QUARN_UI_HANDLER_CALL(IPointerDownHandler, OnPointerDown, PointerEventData)
QUARN_UI_HANDLER_CALL(IPointerUpHandler, OnPointerUp, PointerEventData)
QUARN_UI_HANDLER_CALL(IPointerClickHandler, OnPointerClick, PointerEventData)
QUARN_UI_HANDLER_CALL(IInitializePotentialDragHandler, OnInitializePotentialDrag, PointerEventData)
QUARN_UI_HANDLER_CALL(IBeginDragHandler, OnBeginDrag, PointerEventData)
QUARN_UI_HANDLER_CALL(IDragHandler, OnDrag, PointerEventData)
QUARN_UI_HANDLER_CALL(IEndDragHandler, OnEndDrag, PointerEventData)
QUARN_UI_HANDLER_CALL(IDropHandler, OnDrop, PointerEventData)
QUARN_UI_HANDLER_CALL(IScrollHandler, OnScroll, PointerEventData)
QUARN_UI_HANDLER_CALL(IUpdateSelectedHandler, OnUpdateSelected, BaseEventData)
QUARN_UI_HANDLER_CALL(ISelectHandler, OnSelect, BaseEventData)
QUARN_UI_HANDLER_CALL(IDeselectHandler, OnDeselect, BaseEventData)
QUARN_UI_HANDLER_CALL(IMoveHandler, OnMove, AxisEventData)
QUARN_UI_HANDLER_CALL(ISubmitHandler, OnSubmit, BaseEventData)
QUARN_UI_HANDLER_CALL(ICancelHandler, OnCancel, BaseEventData)
#undef QUARN_UI_HANDLER_CALL
} // namespace QuarnEngine::UI
