/*
 * Passes pointer events on to the slider and holds back selection changes while this handle is
 * dragged: a deselect arriving in between is parked and carried out on release.
 */
#include "Libraries/StandardScripts/Controls/RectSliderHandle.h"

#include "ScriptAPI/UI/EventSystems/EventSystem.h"

namespace Ostrevan
{
// Repeated on pointer events until both are found, so a handle may be parented after its creation.
void RectSliderHandle::EnsureReferences()
{
    if (!m_Slider)
        m_Slider = GetComponentInParent<RectSlider>();
    if (!m_RectTransform)
        m_RectTransform = GetComponent<QuarnEngine::RectTransform>();
}

void RectSliderHandle::OnPointerDown(Ref<PointerEventData> eventData)
{
    EnsureReferences();
    if (!m_Slider)
        return;
    m_Slider->OnPointerDown(eventData);
    // Asked after forwarding, because the slider may refuse the press or pick an overlapping
    // handle.
    if (m_RectTransform && m_Slider->get_draggedHandle() == m_RectTransform)
        m_Dragging = true;
}

void RectSliderHandle::OnDrag(Ref<PointerEventData> eventData)
{
    EnsureReferences();
    if (m_Slider)
        m_Slider->OnDrag(eventData);
}

void RectSliderHandle::OnPointerUp(Ref<PointerEventData> eventData)
{
    EnsureReferences();
    if (m_Slider)
        m_Slider->OnPointerUp(eventData);
    if (m_PendingDeselect)
        Selectable::OnDeselect(m_PendingDeselect);
    else
    {
        Ref<QuarnEngine::UI::EventSystem> system = QuarnEngine::UI::EventSystem::get_current();
        if (!system)
            ScriptRuntime::ThrowNullReference();
        system->SetSelectedGameObject(Ref<QuarnEngine::GameObject>());
    }
    m_Dragging = false;
    m_PendingDeselect = Ref<BaseEventData>();
}

void RectSliderHandle::OnDeselect(Ref<BaseEventData> eventData)
{
    if (m_Dragging)
    {
        m_PendingDeselect = eventData;
        return;
    }
    Selectable::OnDeselect(eventData);
}

void RectSliderHandle::OnSelect(Ref<BaseEventData> eventData)
{
    if (m_Dragging)
    {
        // Being selected again cancels the parked deselect; the base class never saw the loss, so
        // it needs no call.
        m_PendingDeselect = Ref<BaseEventData>();
        return;
    }
    Selectable::OnSelect(eventData);
}
} // namespace Ostrevan
