/*
 * Answers status questions about awaitables that may be null, and turns status notifications into
 * completion callbacks through a relay object that ignores changes to a status that is not done.
 */
#include "Libraries/StandardScripts/Routines/IAwaitable.h"

namespace Ostrevan
{
bool IAwaitable::IsDone(IAwaitable* value)
{
    if (value == nullptr)
        return true;
    int32_t status = value->get_Status();
    return status == kStatusCompleted || status == kStatusFailed;
}

bool IAwaitable::IsCompleted(IAwaitable* value)
{
    return value != nullptr && value->get_Status() == kStatusCompleted;
}

Ref<IAwaitable> IAwaitable::OnCompleted(Ref<IAwaitable> awaitable, Ref<StatusCallback> callback)
{
    if (IsDone(awaitable.Get()))
    {
        // The awaitable may be null here, so the callback has to accept a null argument.
        callback->Invoke(awaitable.Get());
        return awaitable;
    }
    Ref<CompletionRelay> relay = ScriptRuntime::New<CompletionRelay>();
    // Set before subscribing, since the relay invokes it without a null test.
    relay->m_Callback = callback;
    awaitable->add_StatusChanged(StatusCallback::Bind<&CompletionRelay::OnStatusChanged>(relay.Get()));
    return awaitable;
}

void CompletionRelay::OnStatusChanged(IAwaitable* awaitable)
{
    if (IAwaitable::IsDone(awaitable))
        m_Callback->Invoke(awaitable);
}
} // namespace Ostrevan
