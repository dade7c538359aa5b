#pragma once
// The UI package's scroll view that tells a callback when the user starts to interact (a drag or a wheel
// scroll), after the base handled it. Main thread.
#include "ScriptAPI/UI/ScrollRect.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class NotifyingScrollRect final : public QuarnEngine::UI::ScrollRect
{
    SCRIPT_CLASS(NotifyingScrollRect, QuarnEngine::UI::ScrollRect)

public:
    Ref<QuarnEngine::RectTransform> get_ViewRect() { return get_viewRect(); }
    void OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData) override;
    void OnScroll(Ref<QuarnEngine::UI::PointerEventData> eventData) override;

    Ref<System::Action<>> interactionStarted;
};
} // namespace Brenvik
