#pragma once
// The UI package's scroll bar that tells a callback when the user starts to drag it, after the base
// handled the drag. Main thread.
#include "ScriptAPI/UI/Scrollbar.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class NotifyingScrollbar final : public QuarnEngine::UI::Scrollbar
{
    SCRIPT_CLASS(NotifyingScrollbar, QuarnEngine::UI::Scrollbar)

public:
    void Notify();
    void OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData) override;

    Ref<System::Action<>> notify;
};
} // namespace Brenvik
