/*
 * Holds a single current request in a static field that Present fills and Advance empties.
 */
#include "Game/SceneStates/PresentationService.h"

#include "Game/SceneStates/PresentationRequest.h"

namespace Brenvik
{
Ref<PresentationRequest> PresentationService::Present(int32_t first, int32_t second, int32_t mode,
                                                      Ref<System::Action<>> completed)
{
    Ref<PresentationRequest> request = ScriptRuntime::New<PresentationRequest>();
    request->first = first;
    request->second = second;
    request->mode = mode;
    request->completed = completed;
    current = request;
    return request;
}

void PresentationService::Advance()
{
    Ref<PresentationRequest> ending = current;
    if (!ending)
        return;
    // Cleared before the callback runs, so a request the callback makes through Present is not
    // wiped out afterwards.
    current = Ref<PresentationRequest>();
    if (ending->completed)
        ending->completed->Invoke();
}
} // namespace Brenvik
