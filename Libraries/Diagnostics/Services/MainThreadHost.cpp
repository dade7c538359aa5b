/*
 * Callbacks travel from other threads to the main thread through the static queue: get_Dispatcher
 * hands it out, Enqueue appends to it, and Update drains it while the application plays. Awake
 * publishes the queue and OnDestroy withdraws it. A caller that keeps the queue past that point
 * can still add to it, but the host no longer runs what it adds.
 */
#include "Libraries/Diagnostics/Services/MainThreadHost.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

namespace OstrevanDiagnostics
{
void MainThreadQueue::Ctor()
{
    pending = ScriptRuntime::New<System::Collections::Generic::List<MainThreadCallback>>();
}

void MainThreadQueue::Enqueue(Ref<MainThreadCallback> callback)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    pending->Add(callback);
}

void MainThreadQueue::RunPending()
{
    Ref<System::Array<MainThreadCallback>> batch;
    {
        // Copy and clear share one lock, so no callback can slip in between and be lost. Invoking
        // after its release lets a callback call Enqueue without deadlocking on the non-recursive
        // mutex.
        std::lock_guard<std::mutex> lock(m_Lock);
        batch = pending->ToArray();
        pending->Clear();
    }
    for (int32_t i = 0; i < batch->Length(); ++i)
        (*batch)[i]->Invoke();
}

Ref<ActionDispatcher> MainThreadHost::get_Dispatcher()
{
    // Loaded once, so the queue tested is the queue returned even if OnDestroy clears the field
    // meanwhile.
    if (const Ref<MainThreadQueue> current = queue.LoadAtomic())
        return current;
    if (!fallbackDispatcher)
        fallbackDispatcher = ScriptRuntime::New<DiscardingDispatcher>();
    return fallbackDispatcher;
}

void MainThreadHost::EnsureCreated()
{
    if (created)
        return;
    const Ref<QuarnEngine::GameObject> owner =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kObjectName));
    instance = owner->AddComponent<MainThreadHost>();
    created = true;
}

void MainThreadHost::Awake()
{
    if (instance && instance.Get() != this)
    {
        // Returning here keeps the first host's queue, with its pending callbacks, from being
        // replaced below.
        QuarnEngine::Object::Destroy(Ref<QuarnEngine::Object>(get_gameObject().Get()));
        return;
    }
    instance = Ref<MainThreadHost>(this);
    QuarnEngine::Object::DontDestroyOnLoad(Ref<QuarnEngine::Object>(get_gameObject().Get()));
    queue = ScriptRuntime::New<MainThreadQueue>();
}

void MainThreadHost::Update()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    if (const Ref<MainThreadQueue> current = queue)
        current->RunPending();
}

void MainThreadHost::OnDestroy()
{
    if (instance.Get() == this)
        queue = nullptr;
}

void MainThreadHost::ResetForTests()
{
    queue = nullptr;
    instance = nullptr;
    created = false;
}
} // namespace OstrevanDiagnostics
