/*
 * Runs one shared queue per frame message, and only while the application is playing. The getters
 * and setters pass through Load and Store, which first make sure the three queues exist and then
 * touch the field atomically.
 */
#include "Libraries/StandardScripts/Threading/MainThreadDispatcher.h"

#include "ScriptAPI/Core/Application.h"

#include <mutex>

namespace Ostrevan
{
namespace MainThreadDispatcherCpp
{
std::once_flag s_QueuesMade;

// Swaps value in with a compare-and-exchange loop, so that readers on other threads see one or the other.
void Replace(Ref<ActionQueue>& field, const Ref<ActionQueue>& value)
{
    Ref<ActionQueue> seen = field.LoadAtomic();
    for (;;)
    {
        // CompareExchange returns what the field held before. If that is not the object last seen,
        // another thread wrote in between and the loop retries with the newer one.
        Ref<ActionQueue> previous = field.CompareExchange(value, seen);
        if (previous.GetObject() == seen.GetObject())
            return;
        seen = previous;
    }
}
} // namespace MainThreadDispatcherCpp

void MainThreadDispatcher::EnsureQueues()
{
    std::call_once(MainThreadDispatcherCpp::s_QueuesMade,
                   []
                   {
                       // Calls Replace, not Store: Store would enter EnsureQueues again while
                       // call_once is still running.
                       MainThreadDispatcherCpp::Replace(s_QueueA, ScriptRuntime::New<ActionQueue>());
                       MainThreadDispatcherCpp::Replace(s_QueueB, ScriptRuntime::New<ActionQueue>());
                       MainThreadDispatcherCpp::Replace(s_QueueC, ScriptRuntime::New<ActionQueue>());
                   });
}

Ref<ActionQueue> MainThreadDispatcher::Load(Ref<ActionQueue>& field)
{
    EnsureQueues();
    return field.LoadAtomic();
}

void MainThreadDispatcher::Store(Ref<ActionQueue>& field, Ref<ActionQueue> value)
{
    // Creation must come first, or a later first use would overwrite the queue stored here.
    EnsureQueues();
    MainThreadDispatcherCpp::Replace(field, value);
}

void MainThreadDispatcher::Run(Ref<IActionQueue> queue)
{
    if (QuarnEngine::Application::get_isPlaying())
        queue->Process();
}

void MainThreadDispatcher::Update()
{
    Run(Ref<IActionQueue>(get_QueueA()));
}

void MainThreadDispatcher::LateUpdate()
{
    Run(Ref<IActionQueue>(get_QueueB()));
}

void MainThreadDispatcher::FixedUpdate()
{
    Run(Ref<IActionQueue>(get_QueueC()));
}
} // namespace Ostrevan
