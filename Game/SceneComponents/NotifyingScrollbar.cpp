/*
 * Lets the base bar handle a drag start, then calls Notify, which without a callback does nothing.
 */
#include "Game/SceneComponents/NotifyingScrollbar.h"

namespace Brenvik
{
void NotifyingScrollbar::Notify()
{
    if (notify)
        notify->Invoke();
}

void NotifyingScrollbar::OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    QuarnEngine::UI::Scrollbar::OnBeginDrag(eventData);
    Notify();
}
} // namespace Brenvik
