/*
 * Starts the initialisation routines of behaviours and activates each behaviour once its routine
 * completed. While a batch is open, new initialisations and game object activations are queued;
 * the outermost end starts the initialisations first and then switches the game objects on. An
 * enable leads through Register to InitializeNow, and the routine's end comes back through
 * FinishInitialization. The depth, queues, pools and runner are static, so all callers share one
 * batch.
 */
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"

#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Utilities/GameObjectExtensions.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
using QuarnEngine::GameObject;
using System::Collections::Generic::List;
using System::Collections::Generic::Stack;

namespace
{
constexpr int32_t kPendingCapacity = 10;

// Whether the object's enable handling would activate it now: a behaviour enabled on an active object.
bool IsActiveAndEnabled(const Ref<IInitializable>& obj)
{
    Ref<QuarnEngine::Behaviour> behaviour = ScriptRuntime::As<QuarnEngine::Behaviour>(obj);
    return behaviour && behaviour->get_isActiveAndEnabled();
}

// An object destroyed while it was queued (engine equality with null) has nothing left to initialise.
bool IsAlive(const Ref<IInitializable>& entry)
{
    Ref<QuarnEngine::Object> engineObject = ScriptRuntime::As<QuarnEngine::Object>(entry);
    // IsNull tests for an empty reference, while the conversion to bool applies the engine's
    // equality, which is false for a destroyed object. An entry that is no engine object counts as
    // alive.
    return engineObject.IsNull() || static_cast<bool>(engineObject);
}
} // namespace

InitializationBatch::Scope& InitializationBatch::Scope::operator=(Scope&& other) noexcept
{
    if (this != &other)
    {
        this->~Scope();
        m_Ended = other.m_Ended;
        // The source is marked as ended, so one Begin is still matched by one End.
        other.m_Ended = true;
    }
    return *this;
}

InitializationBatch::Scope::~Scope()
{
    // A destructor is noexcept by default, so an escaping exception would end the program. A
    // caller that wants to receive it calls Dispose itself.
    try
    {
        Dispose();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        QuarnEngine::Debug::LogException(exception.GetRef());
    }
}

void InitializationBatch::Scope::Dispose()
{
    if (m_Ended)
        return;
    // Set before End, so when End raises, the destructor that follows does not lower the depth a
    // second time.
    m_Ended = true;
    End();
}

InitializationBatch::Scope InitializationBatch::Begin()
{
    ++s_Depth;
    return Scope();
}

void InitializationBatch::EnsureLists()
{
    // This one list stands for all the statics below, which are created together.
    if (!s_PendingInitializations.IsNull())
        return;
    s_ActivationListPool = ScriptRuntime::New<Stack<List<GameObject>>>();
    s_InitializationListPool = ScriptRuntime::New<Stack<List<IInitializable>>>();
    s_PendingActivations = ScriptRuntime::New<List<GameObject>>(kPendingCapacity);
    s_PendingInitializations = ScriptRuntime::New<List<IInitializable>>(kPendingCapacity);
    s_FinishCallback = StatusCallback::Static<&InitializationBatch::FinishInitialization>();
}

template <class T> Ref<List<T>> InitializationBatch::TakeFresh(Ref<Stack<List<T>>>& pool)
{
    return pool->get_Count() > 0 ? pool->Pop() : ScriptRuntime::New<List<T>>(kPendingCapacity);
}

void InitializationBatch::End()
{
    --s_Depth;
    if (s_Depth < 0)
    {
        // Put back to zero before raising, so the next Begin counts from the right depth.
        s_Depth = 0;
        ScriptRuntime::ThrowInvalidOperation("An initialisation batch ended that was never begun.");
    }
    // With two nested scopes the first end lowers the depth from 2 to 1 and stops here; the second
    // reaches 0 and empties the queues.
    if (s_Depth > 0)
        return;
    EnsureLists();
    // Fresh lists first: whatever the code run below registers goes into them, or runs at once.
    Ref<List<IInitializable>> initializations = s_PendingInitializations;
    Ref<List<GameObject>> activations = s_PendingActivations;
    s_PendingInitializations = TakeFresh(s_InitializationListPool);
    s_PendingActivations = TakeFresh(s_ActivationListPool);
    for (int32_t i = 0; i < initializations->Count(); ++i)
        if (Ref<IInitializable> entry = (*initializations)[i]; IsAlive(entry))
            InitializeNow(entry);
    initializations->Clear();
    s_InitializationListPool->Push(initializations);
    // ActivateGameObject queues without a null check, so null and destroyed entries are dropped
    // here.
    for (int32_t i = 0; i < activations->Count(); ++i)
        if (Ref<GameObject> go = (*activations)[i])
            go->SetActive(true);
    activations->Clear();
    s_ActivationListPool->Push(activations);
}

void InitializationBatch::Register(Ref<IInitializable> obj, bool immediate)
{
    if (obj.IsNull())
        return;
    EnsureLists();
    int32_t status = obj->get_Status();
    if (status == kStatusPending)
    {
        // The status changes when the object is queued, not when its routine starts. A second call
        // therefore cannot queue it twice: it takes the branch below, which starts the object if
        // it is still queued and does nothing if its routine already started.
        obj->SetState(kStatusRunning, true);
        if (s_Depth >= 1 && !immediate)
            s_PendingInitializations->Add(obj);
        else
            InitializeNow(obj);
    }
    else if (status == kStatusRunning && s_PendingInitializations->Remove(obj))
        InitializeNow(obj); // asked for again while queued: pulled forward
}

void InitializationBatch::InitializeNow(Ref<IInitializable> obj)
{
    EnsureLists();
    Ref<System::Object> routine = obj->GetInitializationRoutine();
    Ref<QuarnEngine::MonoBehaviour> owner = ScriptRuntime::As<QuarnEngine::MonoBehaviour>(obj);
    Ref<RoutineHandle> handle;
    // The object is passed as the routine's owner because OnInitializationFinished gets it back
    // through get_Owner.
    RoutineHandle::Start(owner, routine, ScriptRuntime::Out(handle), s_Runner);
    // Stored before the callback is attached, because OnInitializationFinished clears this field;
    // in the reverse order a callback that came at once would leave a finished handle behind.
    obj->set_InitializationRoutine(handle);
    IAwaitable::OnCompleted(obj->get_InitializationRoutine(), s_FinishCallback);
}

void InitializationBatch::FinishInitialization(IAwaitable* handle)
{
    OnInitializationFinished(ScriptRuntime::Cast<RoutineHandle>(ScriptRuntime::ObjectOf(handle)).Get());
}

void InitializationBatch::OnInitializationFinished(RoutineHandle* handle)
{
    Ref<IInitializable> obj = ScriptRuntime::Cast<IInitializable>(handle->get_Owner());
    obj->set_InitializationRoutine(Ref<RoutineHandle>());
    if (handle->get_Status() == kStatusCompleted)
    {
        // Set silently, so Activate already runs with status 2, while the listeners are told only
        // afterwards and find an enabled object activated.
        obj->SetState(kStatusCompleted, false);
        // Enabled on an active object: activated now; otherwise at its next enable.
        if (!obj->IsActivated() && IsActiveAndEnabled(obj))
            obj->Activate();
        obj->NotifyStateChanged();
    }
    else
    {
        obj->SetState(kStatusFailed, true);
        obj->set_enabled(false); // a failed object stays off
    }
}

void InitializationBatch::ActivateGameObject(Ref<GameObject> go)
{
    EnsureLists();
    // An open batch delays the activation until its outermost end, after the queued
    // initialisations were started.
    if (s_Depth > 0)
    {
        s_PendingActivations->Add(go);
        return;
    }
    if (go.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (!go->get_activeSelf())
        go->SetActive(true);
}

void InitializationBatch::EnsureRunner()
{
    if (s_RunnerCreated)
        return;
    Ref<GameObject> host = ScriptRuntime::New<GameObject>(
        GameObjectExtensions::SystemObjectName(System::String::New(u"InitializationBatch")));
    s_Runner = host->AddComponent<InitializationBatch>();
    s_RunnerCreated = true;
    // Keeps the host through scene loads, which would otherwise destroy it together with the
    // runner.
    QuarnEngine::Object::DontDestroyOnLoad(host);
}

void InitializationBatch::OnBehaviourEnabled(Ref<IInitializable> obj)
{
    EnsureRunner();
    switch (obj->get_Status())
    {
        case kStatusPending: Register(obj, false); break;
        case kStatusCompleted:
            if (!obj->IsActivated())
                obj->Activate();
            break;
        case kStatusFailed: obj->set_enabled(false); break; // a failed object stays off
        default: break; // initialising: activated when its routine completes
    }
}

void InitializationBatch::OnBehaviourDisabled(Ref<IInitializable> obj)
{
    // An object disabled while initialising is not activated yet, so nothing happens here. Its
    // routine is not stopped, and activation waits for the next enable if the object is still off
    // when the routine completes.
    if (obj->IsActivated())
        obj->Deactivate();
}

void InitializationBatch::OnDestroy()
{
    // Only the current runner resets the fields, after which the next enabled behaviour creates a
    // new one.
    if (s_Runner.GetObject() == this)
    {
        s_Runner = Ref<InitializationBatch>();
        s_RunnerCreated = false;
    }
}
} // namespace Ostrevan
