#pragma once
// The typed half of the toolkit's events and callbacks. A pooled event class E takes its type ID and its
// pool (at most 100 idle events) on first use; an event taken from the pool is marked pooled, and its last
// Dispose gives it back re-initialised and unmarked. Callbacks of E register on an element once per
// phase: capture flag 1 selects the capture phase, any other value the bubble phase; a null callback
// raises ArgumentException. Style reads check a value's kind and index against the sheet's arrays.
// Main thread.
#include "ScriptAPI/UIElements/ElementObjectPool.h"
#include "ScriptAPI/UIElements/UiEventRecord.h"
#include "ScriptAPI/UIElements/VisualElement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QuarnEngine::UIElements
{
class PooledElementEvent : public UiEventRecord
{
    SCRIPT_CLASS(PooledElementEvent, UiEventRecord)

public:
    void Ctor();
    int64_t EventTypeId() { return m_EventTypeId; }
    // Re-initialises the event; an event still referenced logs and drops its references.
    void Init() override;
    void Acquire() { ++m_RefCount; }
    // One reference less; at none the event goes back to its pool.
    void Dispose();
    // A pooled event is re-initialised, given back to its class's pool and unmarked; others stay.
    static void ReturnToPool(ScriptRuntime::Ref<PooledElementEvent> event);
    int32_t get_refCount() { return m_RefCount; }

    int32_t m_RefCount = 0;
    int64_t m_EventTypeId = 0;
    // Gives the event back to its class's pool (set by PooledEvents<E>::Take).
    SCRIPT_HIDDEN void (*m_GiveBack)(const ScriptRuntime::Ref<PooledElementEvent>& event) = nullptr;
};

class PanelChangeEvent : public PooledElementEvent
{
    SCRIPT_CLASS(PanelChangeEvent, PooledElementEvent)

public:
    // Clears both panels after the event's own initialisation.
    void Init() override;
    ScriptRuntime::Ref<Panel> get_originPanel() { return m_OriginPanel; }
    void set_originPanel(ScriptRuntime::Ref<Panel> panel) { m_OriginPanel = panel; }
    ScriptRuntime::Ref<Panel> get_destinationPanel() { return m_DestinationPanel; }
    void set_destinationPanel(ScriptRuntime::Ref<Panel> panel) { m_DestinationPanel = panel; }

    ScriptRuntime::Ref<Panel> m_OriginPanel;
    ScriptRuntime::Ref<Panel> m_DestinationPanel;
};

// Sent to an element when it joins a panel, and when it leaves one.
class AttachToPanelEvent : public PanelChangeEvent
{
    SCRIPT_CLASS(AttachToPanelEvent, PanelChangeEvent)
};

class DetachFromPanelEvent : public PanelChangeEvent
{
    SCRIPT_CLASS(DetachFromPanelEvent, PanelChangeEvent)
};

// The per-class state of pooled event class E.
template <class E> struct PooledEvents
{
    static constexpr int32_t kPoolMaximum = 100;

    static int64_t TypeId() { return UiEventRecord::TypeId<E>(); }
    static ElementObjectPool<E>& Pool()
    {
        static ElementObjectPool<E> s_Pool(kPoolMaximum);
        return s_Pool;
    }
    static ScriptRuntime::Ref<E> Take()
    {
        ScriptRuntime::Ref<E> event = Pool().Take();
        event->m_EventTypeId = TypeId();
        event->m_GiveBack = &GiveBack;
        event->SetPooled(true);
        return event;
    }
    static void GiveBack(const ScriptRuntime::Ref<PooledElementEvent>& event)
    {
        Pool().Give(ScriptRuntime::Cast<E>(event.Get()));
    }
};

// A typed callback: the event type ID it answers beside its callback and phase.
class ElementCallbackEntry : public UiCallbackEntry
{
    SCRIPT_CLASS(ElementCallbackEntry, UiCallbackEntry)

public:
    void Ctor(ScriptRuntime::Ref<System::Object> callback, int32_t phase, int64_t eventTypeId);
    int64_t get_eventTypeId() override { return m_EventTypeId; }
    bool Matches(int64_t eventTypeId, ScriptRuntime::Ref<System::Object> callback, int32_t phase);

    int64_t m_EventTypeId = 0;
};

namespace ElementCallbacks
{
template <class E> using Callback = System::Action<ScriptRuntime::Ref<E>>;

inline int32_t PhaseOf(int32_t captureFlag)
{
    return captureFlag == 1 ? UiCallbackPhase::kCapture : UiCallbackPhase::kBubble;
}

// Registers on the registry (see the file comment).
void Add(UiCallbackRegistry& registry, int64_t eventTypeId, ScriptRuntime::Ref<System::Object> callback,
         int32_t captureFlag);

template <class E>
void AddElementCallback(VisualElement& host, ScriptRuntime::Ref<Callback<E>> callback, int32_t captureFlag)
{
    Add(*host.get_callbackRegistry(), PooledEvents<E>::TypeId(), callback, captureFlag);
}

template <class E>
bool RemoveElementCallback(VisualElement& host, ScriptRuntime::Ref<Callback<E>> callback, int32_t captureFlag)
{
    if (!host.m_CallbackRegistry)
        return false;
    return host.m_CallbackRegistry->UnregisterTyped(PooledEvents<E>::TypeId(), callback, captureFlag);
}
} // namespace ElementCallbacks

// A style value: its kind (UiStyleValueType) and its index into the sheet's array of that kind.
struct StyleValueRef
{
    int32_t kind = 0;
    int32_t index = 0;
};

namespace StyleValues
{
void LogKindMismatch(int32_t expectedKind, int32_t foundKind);
void LogIndexOutOfRange();

// The value a ref names in values (null: no array); a wrong kind or index logs and answers T's default.
template <class T> T ReadStyleValue(const std::vector<T>* values, int32_t expectedKind, StyleValueRef ref)
{
    if (ref.kind != expectedKind)
    {
        LogKindMismatch(expectedKind, ref.kind);
        return T{};
    }
    if (values == nullptr || ref.index < 0 || static_cast<size_t>(ref.index) >= values->size())
    {
        LogIndexOutOfRange();
        return T{};
    }
    return (*values)[static_cast<size_t>(ref.index)];
}

// The value of refs[index]: false without a log past the refs; false with the kind-mismatch log for a
// wrong kind or value index. No refs, or no values behind a fitting ref, raise NullReferenceException; a
// negative index IndexOutOfRangeException.
template <class T>
bool TryReadStyleValue(const std::vector<T>* values, int32_t expectedKind, const std::vector<StyleValueRef>* refs,
                       int32_t index, T& value)
{
    value = T{};
    if (refs == nullptr)
        ScriptRuntime::ThrowNullReference();
    if (index >= static_cast<int32_t>(refs->size()))
        return false;
    if (index < 0)
        ScriptRuntime::ThrowIndexOutOfRange();
    const StyleValueRef ref = (*refs)[static_cast<size_t>(index)];
    if (ref.kind == expectedKind && ref.index >= 0)
    {
        if (values == nullptr)
            ScriptRuntime::ThrowNullReference();
        if (static_cast<size_t>(ref.index) < values->size())
        {
            value = (*values)[static_cast<size_t>(ref.index)];
            return true;
        }
    }
    LogKindMismatch(expectedKind, ref.kind);
    return false;
}
} // namespace StyleValues

// A scheduled item bound to its element (and to the element's scheduler) that runs its action.
class ElementScheduledItem : public UiScheduledItem
{
    SCRIPT_CLASS(ElementScheduledItem, UiScheduledItem)

public:
    void Ctor(ScriptRuntime::Ref<VisualElement> element, ScriptRuntime::Ref<System::Action<>> action);
};
} // namespace QuarnEngine::UIElements
