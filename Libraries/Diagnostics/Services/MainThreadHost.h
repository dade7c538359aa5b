#pragma once
// Work handed to the main thread from any thread: MainThreadHost, a persistent singleton component,
// owns a MainThreadQueue and runs what was queued once a frame; before a host exists, and after it is
// destroyed, the Dispatcher is a DiscardingDispatcher and work handed to it is dropped. The queue's
// lock guards only the list of pending callbacks, never a running one. Enqueue from any thread; the
// host's messages and RunPending on the main thread.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <mutex>

namespace OstrevanDiagnostics
{
using ScriptRuntime::Ref;
using MainThreadCallback = System::Action<>;

class ActionDispatcher : public System::Object
{
    SCRIPT_CLASS(ActionDispatcher, System::Object)

public:
    virtual void Enqueue(Ref<MainThreadCallback> callback) = 0;
};

class DiscardingDispatcher final : public ActionDispatcher
{
    SCRIPT_CLASS(DiscardingDispatcher, ActionDispatcher)

public:
    void Enqueue(Ref<MainThreadCallback> callback) override {}
};

class MainThreadQueue final : public ActionDispatcher
{
    SCRIPT_CLASS(MainThreadQueue, ActionDispatcher)

public:
    void Ctor();
    void Enqueue(Ref<MainThreadCallback> callback) override;
    // Runs what was queued before the call, in queue order; a callback queued meanwhile waits for the
    // next run. A callback that raises ends the run: the rest of its batch is dropped.
    void RunPending();

    Ref<System::Collections::Generic::List<MainThreadCallback>> pending; // guarded by m_Lock

private:
    SCRIPT_HIDDEN std::mutex m_Lock;
};

class MainThreadHost final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(MainThreadHost, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kObjectName = "MainThreadHost";

    // The live host's queue, else the discarding dispatcher.
    static Ref<ActionDispatcher> get_Dispatcher();
    // Makes the host's object once per process.
    static void EnsureCreated();

    // The first host registers and keeps its object across scene loads; a later one destroys its own
    // object.
    void Awake();
    void Update();
    // Only the registered host drops the queue: a second host destroying itself leaves the first one's.
    void OnDestroy();

    // Tests: no host, no queue, as at start.
    SCRIPT_HIDDEN static void ResetForTests();

    static inline Ref<DiscardingDispatcher> fallbackDispatcher;
    static inline Ref<MainThreadQueue> queue;
    static inline Ref<MainThreadHost> instance;
    static inline bool created = false;
};
} // namespace OstrevanDiagnostics
