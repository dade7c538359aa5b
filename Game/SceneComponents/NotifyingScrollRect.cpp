/*
 * Runs the base handling of drag starts and wheel scrolls, then invokes interactionStarted if it
 * is set.
 */
#include "Game/SceneComponents/NotifyingScrollRect.h"

namespace Brenvik
{
void NotifyingScrollRect::OnBeginDrag(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    QuarnEngine::UI::ScrollRect::OnBeginDrag(eventData);
    if (interactionStarted)
        interactionStarted->Invoke();
}

void NotifyingScrollRect::OnScroll(Ref<QuarnEngine::UI::PointerEventData> eventData)
{
    QuarnEngine::UI::ScrollRect::OnScroll(eventData);
    // Each scroll event invokes the callback, not just the first.
    if (interactionStarted)
        interactionStarted->Invoke();
}
} // namespace Brenvik
