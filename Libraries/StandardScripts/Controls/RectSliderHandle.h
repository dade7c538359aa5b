#pragma once
// Sits on a slider handle so that the handle is a selectable of its own while the drag goes to the
// slider among its parents: pressing the handle it drags keeps the handle selected until the release,
// even when the event system takes the selection away meanwhile; after the release it deselects. A
// release without a current event system raises NullReferenceException. Main thread.
#include "Libraries/StandardScripts/Controls/RectSlider.h"

namespace Ostrevan
{
class RectSliderHandle : public QuarnEngine::UI::Selectable
{
    SCRIPT_CLASS(RectSliderHandle, QuarnEngine::UI::Selectable)

public:
    using PointerEventData = QuarnEngine::UI::PointerEventData;
    using BaseEventData = QuarnEngine::UI::BaseEventData;

    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnPointerUp(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData);
    void OnSelect(Ref<BaseEventData> eventData) override;
    void OnDeselect(Ref<BaseEventData> eventData) override;

private:
    SCRIPT_HIDDEN void EnsureReferences();

    Ref<RectSlider> m_Slider;
    Ref<QuarnEngine::RectTransform> m_RectTransform;
    bool m_Dragging = false;
    Ref<BaseEventData> m_PendingDeselect;
};
} // namespace Ostrevan
