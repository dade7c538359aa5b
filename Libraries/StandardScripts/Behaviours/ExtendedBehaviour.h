#pragma once
// The base of the game's components: a managed initialisation (an initialisation routine run once by the
// initialisation batch from the first enable, its progress an awaitable status: 0 pending, 1 running, 2
// completed, 3 failed), activation once it completed while enabled (each enable runs once: the
// initialisation never switches the behaviour off and on) and deactivation when disabled, change
// listeners, one-shot disable callbacks and a duplicate check for single-instance types. Engine messages
// do nothing unless the application is playing. Change propagation: a change of a recorded dependency
// queues one ordered refresh (OnPreRefresh, OnRefresh) in the refresh scheduler, which sees every change
// that reached it before it ran (HasChanged). Routines it owns start with StartRoutine. Main thread.
#include "Libraries/StandardScripts/Behaviours/IInitializable.h"
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "Libraries/StandardScripts/Refresh/RefreshEntry.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/GenericStack.h"
#include "StandIns/ScriptRuntime/HashSet.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle;
class ExtendedBehaviour;
class TaskBehaviour;
using BehaviourCallback = System::Action<ExtendedBehaviour*>;

class ExtendedBehaviour : public QuarnEngine::MonoBehaviour, public IAwaitable, public IInitializable, public IChangeSource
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
    SCRIPT_EVENT_ACCESSOR void add_StatusChanged(Ref<StatusCallback> callback) override;
    SCRIPT_EVENT_ACCESSOR void remove_StatusChanged(Ref<StatusCallback> callback) override;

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

    // IChangeSource. Change listeners: each callable once; removal swaps the last one into its place.
    int32_t get_Level() override { return level; }
    void AddChangeListener(Ref<ChangeCallback> listener) override;
    void RemoveChangeListener(Ref<ChangeCallback> listener) override;
    // Calls the listeners by index while the index is below the current count. In line for the common
    // case, nobody listening: switch-driven objects tell their listeners at every change.
    void NotifyChanged()
    {
        if (!changeListeners.IsNull() && changeListeners.Get()->Count() != 0)
            NotifyChangeListeners();
    }

    // Change propagation. A result resolved while initialising (status 1) that is a change source is
    // recorded as a dependency (once per resolution).
    void RecordDependency(Ref<System::Object> resolved);
    // Levels only rise: to the dependency's level + 1 when that is not below this one's (notifying then).
    void UpdateLevel(Ref<IChangeSource> dependency, bool notify);
    void OnDependencyChanged(IChangeSource* dependency);
    void RunScheduledRefresh();
    bool IsOutsideChanges(System::Object* value);
    // Inside OnRefresh and OnPreRefresh: whether one of the arguments is among the changes the refresh
    // reacts to (every one with a value during a full refresh); an IValueSource without a value answers
    // false. Outside a refresh: NullReferenceException.
    bool HasChanged(Ref<System::Object> a);
    bool HasChanged(Ref<System::Object> a, Ref<System::Object> b);
    bool HasChanged(Ref<System::Object> a, Ref<System::Object> b, Ref<System::Object> c);
    bool HasChanged(Ref<System::Array<System::Object>> values);
    bool HasChanged(Ref<IValueSource> a);
    bool HasChanged(Ref<IValueSource> a, Ref<IValueSource> b);
    bool HasChanged(Ref<IValueSource> a, Ref<IValueSource> b, Ref<IValueSource> c);
    bool HasChanged(Ref<System::Collections::Generic::List<IValueSource>> values);
    // False when a dependency that is an IValueSource has no value.
    bool AreDependenciesReady();

    // Routines owned by this behaviour: hosted by the initialisation runner while initialising (status 1),
    // else by the behaviour itself.
    Ref<RoutineHandle> StartRoutine(Ref<System::Collections::IEnumerable> routine);
    void StartRoutine(Ref<System::Collections::IEnumerable> routine, ScriptRuntime::Out<Ref<RoutineHandle>> handle);
    Ref<RoutineHandle> StartRoutine(Ref<System::Collections::IEnumerator> routine);
    // Notifies the change listeners one frame after game time reached the time.
    Ref<RoutineHandle> NotifyChangedAt(float time);
    // Waiting routines: until the target completed (status 2; never for a failed or null one), until the
    // task ended (status 2 or 3) or was destroyed.
    Ref<System::Collections::IEnumerable> WaitUntilCompleted(Ref<IAwaitable> target);
    static Ref<System::Collections::IEnumerable> WaitUntilTaskEnded(Ref<TaskBehaviour> task);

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
    // ResolveComponent's choices by name.
    struct ResolveOptions
    {
        bool fromParent = false;
        bool logError = true;
        bool record = true;
    };
    template <class T>
    static Ref<IAwaitable> ResolveComponent(ExtendedBehaviour* requester, Ref<T>& field, Ref<System::String> name,
                                            ResolveOptions options)
    {
        return ResolveComponent<T>(requester, field, name, options.fromParent, options.logError, options.record);
    }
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
    Ref<System::Collections::Generic::List<IChangeSource>> dependencies;
    Ref<System::Collections::Generic::HashSet<IChangeSource>> pendingChanges;
    Ref<System::Collections::Generic::HashSet<IChangeSource>> changesInProcess;
    Ref<ChangeCallback> dependencyChangedHandler;
    Ref<RefreshHandle> scheduledRefresh;
    Ref<SimpleCallback> refreshCallback;
    Ref<ChangePredicate> changePredicate;
    int32_t status = 0;
    uint8_t flags = 0;
    int32_t hierarchyDepth = -1;
    int32_t level = 0;
    Ref<RoutineHandle> initializationRoutine;
    Ref<System::Collections::Generic::List<BehaviourCallback>> disableCallbacks;
    Ref<System::Collections::Generic::List<StatusCallback>> statusListeners;
    Ref<System::Collections::Generic::List<ChangeCallback>> changeListeners;

private:
    SCRIPT_HIDDEN void NotifyChangeListeners();
    void NotifyStatusChanged();
    void ComputeHierarchyDepth();
    void ComputeLevels();
    void SubscribeToDependencies(bool subscribe);
    // The pre-refresh pass of a deactivation over the changes still pending.
    void PreRefreshPendingChanges();
    // Whether a full refresh runs (every change counts); outside a refresh NullReferenceException.
    bool InFullRefresh();
    SCRIPT_HIDDEN bool AnyChanged(const Ref<System::Object>* values, int32_t count);
    SCRIPT_HIDDEN bool AnyUpdatedChange(const Ref<IValueSource>* values, int32_t count);
    static Ref<System::Collections::Generic::HashSet<IChangeSource>> RentChangeSet();
    SCRIPT_HIDDEN static Ref<System::Collections::Generic::Stack<System::Collections::Generic::HashSet<IChangeSource>>>&
    ChangeSetPool();
    SCRIPT_HIDDEN static void ReturnChangeSet(Ref<System::Collections::Generic::HashSet<IChangeSource>>& set);

    static constexpr int32_t kDisableCallbackCapacity = 16;
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::List<StatusCallback>>> s_ListPool;
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::List<BehaviourCallback>>>
        s_CallbackListPool;
    static inline Ref<System::Collections::Generic::Stack<System::Collections::Generic::HashSet<IChangeSource>>>
        s_ChangeSetPool;
};
} // namespace Ostrevan
