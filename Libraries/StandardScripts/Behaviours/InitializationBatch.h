#pragma once
// Defers the set-up of objects made together: while a batch is open (Begin ... Scope.Dispose, nested
// batches acting only at the outermost end) library behaviours that ask to be initialised and game objects
// to activate are queued; the outermost end starts the queued initialisation routines, then activates the
// queued objects. Every initialisation routine runs as a RoutineHandle hosted by one global runner, the
// InitializationBatch component on a hidden object kept across scene loads. The behaviour keeps its
// enabled state meanwhile (what it subscribed in Awake or OnEnable stays), and is activated when its
// routine completed while it is enabled on an active object, else at its next enable; a failed one is
// switched off. Main thread; re-entrant (code run by End may open batches and register).
#include "Libraries/StandardScripts/Behaviours/IInitializable.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/GenericStack.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;

class InitializationBatch : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(InitializationBatch, QuarnEngine::MonoBehaviour)

public:
    // One open batch. Move-only: a copy would end the batch twice. Dispose ends it once; the destructor
    // ends a scope still undisposed and logs (does not raise) what End raises there.
    class SCRIPT_HIDDEN Scope
    {
    public:
        Scope() = default;
        Scope(Scope&& other) noexcept : m_Ended(other.m_Ended) { other.m_Ended = true; }
        Scope& operator=(Scope&& other) noexcept;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();
        void Dispose();

    private:
        bool m_Ended = false;
    };

    // Opens a batch (never creates the runner).
    SCRIPT_HIDDEN static Scope Begin();
    // Closes one batch; the outermost end starts the queued initialisations, then the queued activations.
    // Without an open batch: depth stays 0 and InvalidOperationException is raised.
    static void End();
    static bool get_IsBatching() { return s_Depth > 0; }
    static int32_t get_Depth() { return s_Depth; }
    static Ref<InitializationBatch> get_Runner() { return s_Runner; }

    // Asks for obj's initialisation: status 0 registers it (status 1, queued in a batch unless immediate,
    // else started); one queued is pulled forward and started now; otherwise nothing.
    static void Register(Ref<IInitializable> obj, bool immediate);
    // Starts obj's initialisation routine now on the runner.
    static void InitializeNow(Ref<IInitializable> obj);
    // Inside a batch queues go; otherwise activates it unless it is active itself already.
    static void ActivateGameObject(Ref<QuarnEngine::GameObject> go);
    // The behaviour's enable (creates the runner on first use; status 0 registers it, 2 activates it, 3
    // switches it off again, 1 waits for the routine) and disable handling.
    static void OnBehaviourEnabled(Ref<IInitializable> obj);
    static void OnBehaviourDisabled(Ref<IInitializable> obj);
    static void OnInitializationFinished(RoutineHandle* handle);

    void OnDestroy();

private:
    static void EnsureRunner();
    static void EnsureLists();
    static void FinishInitialization(IAwaitable* handle);
    template <class T> static Ref<System::Collections::Generic::List<T>> TakeFresh(
        Ref<System::Collections::Generic::Stack<System::Collections::Generic::List<T>>>& pool);

    static inline bool s_RunnerCreated = false;
    static inline Ref<InitializationBatch> s_Runner;
    static inline int32_t s_Depth = 0;
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::List<QuarnEngine::GameObject>>>
        s_ActivationListPool;
    static inline Ref<System::Collections::Generic::List<QuarnEngine::GameObject>> s_PendingActivations;
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::List<IInitializable>>>
        s_InitializationListPool;
    static inline Ref<System::Collections::Generic::List<IInitializable>> s_PendingInitializations;
    static inline Ref<StatusCallback> s_FinishCallback;
};
} // namespace Ostrevan
