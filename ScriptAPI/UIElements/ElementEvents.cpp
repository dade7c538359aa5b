#include "ScriptAPI/UIElements/ElementEvents.h"

#include "ScriptAPI/Core/Debug.h"

namespace QuarnEngine::UIElements
{
using ScriptRuntime::Ref;

void PooledElementEvent::Ctor()
{
    UiEventRecord::Ctor();
    m_RefCount = 0;
}

void PooledElementEvent::Init()
{
    UiEventRecord::Init();
    if (m_RefCount != 0)
    {
        Debug::Log(System::String::FromUtf8("An event was initialised while still referenced; its references are dropped."));
        m_RefCount = 0;
    }
}

void PooledElementEvent::Dispose()
{
    if (--m_RefCount == 0)
        ReturnToPool(Ref<PooledElementEvent>(this));
}

void PooledElementEvent::ReturnToPool(Ref<PooledElementEvent> event)
{
    if (!event || (event->m_Flags & UiEventFlag::kPooled) == 0)
        return;
    event->Init();
    if (event->m_GiveBack != nullptr)
        event->m_GiveBack(event);
    event->SetPooled(false);
}

void PanelChangeEvent::Init()
{
    PooledElementEvent::Init();
    m_OriginPanel = Ref<Panel>();
    m_DestinationPanel = Ref<Panel>();
}

void ElementCallbackEntry::Ctor(Ref<System::Object> callback, int32_t phase, int64_t eventTypeId)
{
    UiCallbackEntry::Ctor(callback, phase);
    m_EventTypeId = eventTypeId;
}

bool ElementCallbackEntry::Matches(int64_t eventTypeId, Ref<System::Object> callback, int32_t phase)
{
    return eventTypeId == m_EventTypeId && IsEquivalentTo(callback, phase);
}

namespace ElementCallbacks
{
void Add(UiCallbackRegistry& registry, int64_t eventTypeId, Ref<System::Object> callback, int32_t captureFlag)
{
    if (!callback)
        ScriptRuntime::ThrowArgument("An element callback cannot be null.", "callback");
    const int32_t phase = PhaseOf(captureFlag);
    Ref<UiCallbackList> current = registry.GetCallbackListForReading();
    if (current && current->ContainsTyped(eventTypeId, callback, phase))
        return;
    registry.GetCallbackListForWriting()->Add(ScriptRuntime::New<ElementCallbackEntry>(callback, phase, eventTypeId));
}
} // namespace ElementCallbacks

namespace StyleValues
{
void LogKindMismatch(int32_t expectedKind, int32_t foundKind)
{
    Debug::LogError(System::String::FromUtf8("Trying to read a style value of kind " + std::to_string(expectedKind) +
                                             " while the value is of kind " + std::to_string(foundKind) + "."));
}

void LogIndexOutOfRange()
{
    Debug::LogError(System::String::FromUtf8("A style value's index is outside its sheet's values."));
}
} // namespace StyleValues

void ElementScheduledItem::Ctor(Ref<VisualElement> element, Ref<System::Action<>> action)
{
    m_Element = element;
    if (element)
        m_Scheduler = element->get_schedule();
    m_Action = action;
}
} // namespace QuarnEngine::UIElements
