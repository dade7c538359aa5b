/*
 * Carries a component through initialisation, activation, deactivation and teardown. OnEnable and
 * OnDisable hand over to InitializationBatch, which calls back into SetState, Activate and
 * Deactivate. Activate runs OnActivate, then OnRefresh, then subscribes to the dependencies;
 * Deactivate unsubscribes before it runs OnDeactivate. The status and the flag bits carry the
 * state between these calls, and OnDestroy resets both. Lists of callbacks come from static pools
 * shared by the instances, so a list must be cleared before it goes back.
 */
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Formats/ComponentPath.h"
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <string>

namespace Ostrevan
{
using System::Collections::Generic::List;
using System::Collections::Generic::Stack;

namespace
{
// The ending of component type names that their display names leave out (8 characters).
constexpr std::u16string_view kTypeNameSuffix = u"Behavior";

// Creates the pool at its first use. The parameter is a reference so that the new stack is stored
// in the caller's static field.
template <class T> Ref<Stack<List<T>>>& PoolOf(Ref<Stack<List<T>>>& pool)
{
    if (pool.IsNull())
        pool = ScriptRuntime::New<Stack<List<T>>>();
    return pool;
}
} // namespace

void ExtendedBehaviour::Ctor()
{
    displayName = System::String::Empty();
    changeListeners = ScriptRuntime::New<List<ChangeCallback>>();
    MonoBehaviour::Ctor();
    // A negative depth means not computed yet; OnEnable tests for it.
    hierarchyDepth = -1;
    // The three callbacks are bound once per instance and kept in fields, so the same object can
    // be passed each time one is needed.
    refreshCallback = SimpleCallback::Bind<&ExtendedBehaviour::RunScheduledRefresh>(this);
    dependencyChangedHandler = ChangeCallback::Bind<&ExtendedBehaviour::OnDependencyChanged>(this);
    changePredicate = ChangePredicate::Bind<&ExtendedBehaviour::IsOutsideChanges>(this);
}

Ref<System::Object> ExtendedBehaviour::OnInitialize()
{
    return Routine::get_Completed();
}

// --- engine messages ---
void ExtendedBehaviour::Awake()
{
    if (!QuarnEngine::Application::get_isPlaying() || !IsSingletonObject())
        return;
    ComponentRegistry::RegisterInstance(Ref<QuarnEngine::MonoBehaviour>(this));
}

// Counts this transform and its ancestors: an object at the scene root gets 1, its grandchild 3.
void ExtendedBehaviour::ComputeHierarchyDepth()
{
    hierarchyDepth = 0;
    for (Ref<QuarnEngine::Transform> transform = get_transform(); transform; transform = transform->get_parent())
        ++hierarchyDepth;
}

void ExtendedBehaviour::OnEnable()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    if (hierarchyDepth < 0)
        ComputeHierarchyDepth();
    InitializationBatch::OnBehaviourEnabled(Ref<IInitializable>(this));
}

void ExtendedBehaviour::OnDisable()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    if (!disableCallbacks.IsNull())
    {
        // The field is emptied before the calls. A callback that adds another one therefore starts
        // a new list for the next disable, and one that removes itself finds no list and leaves
        // the one walked here unchanged.
        Ref<List<BehaviourCallback>> callbacks = disableCallbacks;
        disableCallbacks = Ref<List<BehaviourCallback>>();
        for (int32_t i = 0; i < callbacks->Count(); ++i)
            (*callbacks)[i]->Invoke(this);
        callbacks->Clear();
        PoolOf(s_CallbackListPool)->Push(callbacks);
    }
    // Comes after the callbacks, so an activated behaviour is still activated while they run.
    InitializationBatch::OnBehaviourDisabled(Ref<IInitializable>(this));
}

void ExtendedBehaviour::OnDestroy()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    struct ResetAtEnd // also when a step raises, which then leaves OnDestroy
    {
        ExtendedBehaviour* self;
        ~ResetAtEnd() noexcept(false)
        {
            if (!self->dependencies.IsNull())
                self->dependencies->Clear();
            self->hierarchyDepth = -1;
            self->flags = 0;
            if (self->IsSingletonObject())
                ComponentRegistry::UnregisterInstance(Ref<QuarnEngine::MonoBehaviour>(self));
        }
    } reset{this};
    if (!initializationRoutine.IsNull())
    {
        initializationRoutine->Finish();
        initializationRoutine = Ref<RoutineHandle>();
    }
    // Reached with the flag still set only if no earlier Deactivate cleared it, so OnDeactivate
    // does not run twice for one activation.
    if (IsActivated())
        InitializationBatch::OnBehaviourDisabled(Ref<IInitializable>(this));
    // A behaviour that is running, completed or failed gets OnUninitialize; one still pending has
    // nothing to undo.
    if (status != kStatusPending)
    {
        OnUninitialize();
        // The listeners are dropped first and notify is false, so the return to pending is
        // announced to nobody.
        ReturnList(statusListeners);
        statusListeners = Ref<List<StatusCallback>>();
        SetState(kStatusPending, false);
    }
}

// --- status ---
void ExtendedBehaviour::SetState(int32_t newStatus, bool notify)
{
    if (status == newStatus)
        return;
    status = newStatus;
    // The bit records whether the current status was announced. A silent change clears it, and a
    // later NotifyStateChanged sets it again.
    SetFlags(kStatusAnnounced, notify);
    if (notify)
        NotifyStatusChanged();
}

void ExtendedBehaviour::NotifyStateChanged()
{
    SetFlags(kStatusAnnounced, true);
    NotifyStatusChanged();
}

void ExtendedBehaviour::NotifyStatusChanged()
{
    if (statusListeners.IsNull())
        return;
    // The calls go over a rented copy, because a listener may unsubscribe while it is called, and
    // removing the last one returns statusListeners to the pool and nulls the field.
    Ref<List<StatusCallback>> copy = RentList();
    for (int32_t i = 0; i < statusListeners->Count(); ++i)
        copy->Add((*statusListeners)[i]);
    for (int32_t i = 0; i < copy->Count(); ++i)
    {
        // A managed exception from one listener is logged, and the listeners after it are still
        // told.
        try
        {
            (*copy)[i]->Invoke(this);
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            QuarnEngine::Debug::LogException(exception.GetRef());
        }
    }
    ReturnList(copy);
}

void ExtendedBehaviour::add_StatusChanged(Ref<StatusCallback> callback)
{
    if (statusListeners.IsNull())
        statusListeners = RentList();
    statusListeners->Add(callback);
}

void ExtendedBehaviour::remove_StatusChanged(Ref<StatusCallback> callback)
{
    if (statusListeners.IsNull())
        return;
    statusListeners->Remove(callback);
    // An emptied list goes back to the pool at once, so for the other methods a null field means
    // that nobody listens.
    if (statusListeners->Count() == 0)
    {
        ReturnList(statusListeners);
        statusListeners = Ref<List<StatusCallback>>();
    }
}

Ref<List<StatusCallback>> ExtendedBehaviour::RentList()
{
    Ref<Stack<List<StatusCallback>>>& pool = PoolOf(s_ListPool);
    return pool->get_Count() > 0 ? pool->Pop() : ScriptRuntime::New<List<StatusCallback>>();
}

// Accepts null, since OnDestroy passes statusListeners without checking it. Clearing before the
// push means RentList hands out empty lists and the pool keeps no callbacks alive.
void ExtendedBehaviour::ReturnList(Ref<List<StatusCallback>> list)
{
    if (list.IsNull())
        return;
    list->Clear();
    PoolOf(s_ListPool)->Push(list);
}

Ref<RoutineHandle> ExtendedBehaviour::get_InitializationRoutine()
{
    return initializationRoutine;
}

void ExtendedBehaviour::set_InitializationRoutine(Ref<RoutineHandle> value)
{
    initializationRoutine = value;
}

// --- activation ---
void ExtendedBehaviour::Activate()
{
    // Set before the hooks, so IsActivated already answers true inside OnActivate and OnRefresh.
    SetFlags(kActivated, true);
    // Levels are computed at the first activation and not again at later ones, until OnDestroy
    // clears the bit with the other flags.
    if (!HasFlags(kLevelsComputed))
    {
        SetFlags(kActivated | kLevelsComputed, true);
        ComputeLevels();
    }
    OnActivate();
    {
        struct EndFullRefresh // also when OnRefresh raises, which then skips the subscriptions
        {
            ExtendedBehaviour* self;
            ~EndFullRefresh() { self->SetFlags(kFullRefreshRunning, false); }
        } endFullRefresh{this};
        // Locals are destroyed in reverse order, so this scope ends before endFullRefresh clears
        // the full-refresh bit. It is created before Current is changed below.
        ChangeContextScope restore;
        SetFlags(kFullRefreshRunning, true);
        ChangeContext::Current = Ref<ChangePredicate>();
        OnRefresh();
    }
    SubscribeToDependencies(true);
}

void ExtendedBehaviour::Deactivate()
{
    // The queued refresh is withdrawn before anything else; changes still pending are handled by
    // PreRefreshPendingChanges below.
    if (!scheduledRefresh.IsNull())
    {
        RefreshScheduler::Cancel(scheduledRefresh);
        scheduledRefresh = Ref<RefreshHandle>();
    }
    SubscribeToDependencies(false);
    PreRefreshPendingChanges();
    OnDeactivate();
    // Cleared last, so IsActivated still answers true inside OnDeactivate.
    SetFlags(kActivated, false);
}

// --- change listeners and disable callbacks ---
void ExtendedBehaviour::AddChangeListener(Ref<ChangeCallback> listener)
{
    if (changeListeners.IsNull())
        changeListeners = ScriptRuntime::New<List<ChangeCallback>>();
    if (!changeListeners->Contains(listener))
        changeListeners->Add(listener);
}

void ExtendedBehaviour::RemoveChangeListener(Ref<ChangeCallback> listener)
{
    if (changeListeners.IsNull())
        return;
    int32_t index = changeListeners->IndexOf(listener);
    if (index < 0)
        return;
    // Overwriting the slot and dropping the tail avoids shifting the list but changes its order:
    // removing A from A, B, C, D leaves D, B, C.
    int32_t last = changeListeners->Count() - 1;
    (*changeListeners)[index] = (*changeListeners)[last];
    changeListeners->RemoveAt(last);
}

void ExtendedBehaviour::NotifyChangeListeners()
{
    for (int32_t i = 0; i < changeListeners->Count(); ++i)
        (*changeListeners)[i]->Invoke(this);
}

void ExtendedBehaviour::AddDisableCallback(Ref<BehaviourCallback> callback)
{
    if (disableCallbacks.IsNull())
    {
        Ref<Stack<List<BehaviourCallback>>>& pool = PoolOf(s_CallbackListPool);
        disableCallbacks = pool->get_Count() > 0 ? pool->Pop()
                                                 : ScriptRuntime::New<List<BehaviourCallback>>(kDisableCallbackCapacity);
    }
    disableCallbacks->Add(callback);
}

void ExtendedBehaviour::RemoveDisableCallback(Ref<BehaviourCallback> callback)
{
    if (disableCallbacks.IsNull())
        return;
    disableCallbacks->Remove(callback);
    if (disableCallbacks->Count() == 0)
    {
        PoolOf(s_CallbackListPool)->Push(disableCallbacks);
        disableCallbacks = Ref<List<BehaviourCallback>>();
    }
}

// --- messages ---
void ExtendedBehaviour::LogFrameWarning(Ref<System::String> text)
{
    if (text.IsNull())
        return;
    // The parts are joined with " | ", so a warning in frame 120 starts with "120 | ", followed by
    // the text and the scene path.
    std::string message = std::to_string(QuarnEngine::Time::get_frameCount()) + " | " + text->ToUtf8() + " | " +
                          ComponentPath::Describe(Ref<QuarnEngine::Component>(this))->ToUtf8();
    QuarnEngine::Debug::LogWarning(System::String::FromUtf8(message), Ref<QuarnEngine::Object>(this));
}

bool ExtendedBehaviour::DescriptionContains(Ref<System::String> text)
{
    // The search compares code units, so it is case-sensitive, and an empty text is found in every
    // description.
    return ComponentPath::Describe(Ref<QuarnEngine::Component>(this))->View().find(text->View()) !=
           std::u16string_view::npos;
}

void ExtendedBehaviour::RefreshDisplayName()
{
    std::u16string name;
    for (const char* c = GetClass()->GetName(); *c != '\0'; ++c)
        name.push_back(static_cast<char16_t>(*c));
    // The match is exact: DoorBehavior becomes Door, DoorBehaviour stays as it is, and a class
    // named just Behavior gets an empty name.
    if (std::u16string_view(name).ends_with(kTypeNameSuffix))
        name.resize(name.size() - kTypeNameSuffix.size());
    displayName = System::String::New(name);
}
} // namespace Ostrevan
