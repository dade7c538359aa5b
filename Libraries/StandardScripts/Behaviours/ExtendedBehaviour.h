#pragma once
// The base of the game's components: a managed initialisation (an initialisation routine run once by the
// initialisation batch, its progress an awaitable status: 0 pending, 1 running, 2 completed, 3 failed),
// activation when enabled after that and deactivation when disabled, change listeners, one-shot disable
// callbacks and a duplicate check for single-instance types. Engine messages do nothing unless the
// application is playing. The dependency machinery (levels, subscriptions to dependencies, scheduled
// refreshes) joins through ActivateDependencies and DeactivateDependencies. Main thread.
#include "Libraries/StandardScripts/Behaviours/IInitializable.h"
#include "ScriptAPI/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/GenericStack.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
class ExtendedBehaviour;
using BehaviourCallback = System::Action<ExtendedBehaviour*>;

class ExtendedBehaviour : public QuarnEngine::MonoBehaviour, public IAwaitable, public IInitializable
{
    SCRIPT_CLASS(ExtendedBehaviour, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    // Engine messages.
    virtual void Awake();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    // Hooks of the game's components (which call the base).
    virtual bool IsSingletonObject() { return false; }
    virtual Ref<System::Object> OnInitialize();
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnUninitialize() {}
    virtual void OnPreRefresh() {}
    virtual void OnRefresh() {}

    // IAwaitable: the initialisation status.
    int32_t get_Status() override { return status; }
    void add_StatusChanged(Ref<StatusCallback> callback) override;
    void remove_StatusChanged(Ref<StatusCallback> callback) override;

    // IInitializable.
    void SetState(int32_t newStatus, bool notify) override;
    void NotifyStateChanged() override;
    bool get_enabled() override { return Behaviour::get_enabled(); }
    void set_enabled(bool value) override { Behaviour::set_enabled(value); }
    bool IsActivated() override { return HasFlags(kActivated); }
    Ref<System::Object> GetInitializationRoutine() override { return OnInitialize(); }
    Ref<RoutineHandle> get_InitializationRoutine() override;
    void set_InitializationRoutine(Ref<RoutineHandle> value) override;
    void Activate() override;
    void Deactivate() override;

    // Change listeners: each callable once; removal swaps the last one into its place.
    void AddChangeListener(Ref<BehaviourCallback> listener);
    void RemoveChangeListener(Ref<BehaviourCallback> listener);
    // Calls the listeners by index while the index is below the current count.
    void NotifyChanged();

    // One-shot callbacks of the next OnDisable.
    void AddDisableCallback(Ref<BehaviourCallback> callback);
    void RemoveDisableCallback(Ref<BehaviourCallback> callback);

    // Lists of status callbacks, pooled for the class.
    static Ref<System::Collections::Generic::List<StatusCallback>> RentList();
    static void ReturnList(Ref<System::Collections::Generic::List<StatusCallback>> list);

    // Messages naming this component by its scene path.
    void LogFrameWarning(Ref<System::String> text);
    bool DescriptionContains(Ref<System::String> text);
    void RefreshDisplayName();

    // Component lookup for the game's components, the requester being the calling behaviour (defined in
    // Behaviours/ComponentLookup.h, which callers include). ResolveComponent stores what
    // ComponentRegistry finds in field and returns what to wait for: the dependency's initialisation,
    // Signal.Done for itself or nothing found (logged with logError); during the requester's
    // initialisation (with record) the dependency is recorded in dependencies.
    template <class T> static Ref<T> Find(ExtendedBehaviour* requester, Ref<System::String> name);
    template <class T>
    static Ref<IAwaitable> ResolveDependency(ExtendedBehaviour* requester, Ref<T>& field, Ref<System::String> name,
                                             bool fromParent);
    template <class T>
    static Ref<IAwaitable> ResolveComponent(ExtendedBehaviour* requester, Ref<T>& field,
                                            Ref<System::String> name = Ref<System::String>(), bool fromParent = false,
                                            bool logError = true, bool record = true);
    template <class T> static Ref<IAwaitable> ResolveComponentNamed(ExtendedBehaviour* requester, Ref<System::String> name);

    int32_t get_hierarchyDepth() { return hierarchyDepth; }
    int32_t get_status() { return status; }
    Ref<System::String> get_displayName() { return displayName; }

    // The flag bits.
    static constexpr uint8_t kActivated = 1;
    static constexpr uint8_t kLevelsComputed = 2;
    static constexpr uint8_t kFullRefreshRunning = 4;
    static constexpr uint8_t kStatusAnnounced = 8;
    bool HasFlags(uint8_t mask) { return (flags & mask) == mask; }
    void SetFlags(uint8_t mask, bool value) { flags = value ? static_cast<uint8_t>(flags | mask) : static_cast<uint8_t>(flags & ~mask); }

    Ref<System::String> displayName;
    int32_t status = 0;
    uint8_t flags = 0;
    int32_t hierarchyDepth = -1;
    int32_t level = 0;
    Ref<RoutineHandle> initializationRoutine;
    Ref<System::Collections::Generic::List<BehaviourCallback>> disableCallbacks;
    Ref<System::Collections::Generic::List<StatusCallback>> statusListeners;
    Ref<System::Collections::Generic::List<BehaviourCallback>> changeListeners;
    // The change sources resolved during initialisation, once per resolution; made at the first.
    Ref<System::Collections::Generic::List<ExtendedBehaviour>> dependencies;

private:
    void NotifyStatusChanged();
    void ComputeHierarchyDepth();
    // Where change propagation joins: first-activation levels and subscriptions to dependencies; the
    // cancelled refresh, unsubscriptions and pre-refresh pass of a deactivation.
    void ActivateDependencies() {}
    void DeactivateDependencies() {}

    static constexpr int32_t kDisableCallbackCapacity = 16;
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::List<StatusCallback>>> s_ListPool;
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::List<BehaviourCallback>>>
        s_CallbackListPool;
};
} // namespace Ostrevan
