#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeAttributeKind.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviourPropertyBinding.h"
#include "Runtime/Mono/MonoBehaviourScriptHooks.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldTransfer.h"
#include "Runtime/Scripting/BehaviourDirectCalls.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"

#include <cstring>
#include <type_traits>

namespace MonoBehaviourCpp
{
IManagedObjectHost* GetHost(Object* object)
{
    MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object);
    return behaviour != nullptr ? static_cast<IManagedObjectHost*>(behaviour) : nullptr;
}
const ManagedObjectHostAttribute kManagedObjectHost{&GetHost};
const TypeAttributeEntry kMonoBehaviourAttributes[] = {MakeTypeAttribute(kManagedObjectHost)};
} // namespace MonoBehaviourCpp

QUARN_IMPLEMENT_OBJECT_WITH_ATTRIBUTES(MonoBehaviour, 114, "", TypeFlags::Sealed,
                                       MonoBehaviourCpp::kMonoBehaviourAttributes)

namespace MonoBehaviourCpp
{
// Whether the behaviour with that instance ID is still this one after a script message ran: a message
// may destroy its own component immediately, which frees the native object, so the check reads only the
// registry, never the object.
bool Survived(const MonoBehaviour* self, int32_t instanceID)
{
    return FindLiveObject(instanceID) == self;
}

// The delayed start call that joining the managers registers; the update calls usually win the race.
int32_t DelayedStart(Object* object, void* userData)
{
    if (MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(object))
        behaviour->CallStartOnce();
    return 1;
}

// Fixed, dynamic and start-up passes.
constexpr int32_t kStartCallModes =
    DelayedCallManager::kDelayedFixedStep | DelayedCallManager::kDelayedFrame | DelayedCallManager::kDelayedStartupStep;
// The name's meta flags: hidden, and its text not edited as a plain field.
constexpr FieldMetaFlags kNameMetaFlags = kMetaHidden | kMetaNameNotEditable;

CameraImageFilterLookup s_CameraImageFilterLookup = nullptr;

// The script attribute classes that place an image filter, by ImageEffectAttribute.
constexpr const char* kImageEffectAttributeNames[] = {"ImageEffectTransformsToLDR", "ImageEffectUsesCommandBuffer",
                                                      "ImageEffectOpaque", "ImageEffectAfterScale"};
} // namespace MonoBehaviourCpp

void SetCameraImageFilterLookup(CameraImageFilterLookup lookup)
{
    MonoBehaviourCpp::s_CameraImageFilterLookup = lookup;
}

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this),
      m_RenderObjectNode(this)
{
}

MonoBehaviour::~MonoBehaviour() = default;

void MonoBehaviour::InitializeClass()
{
    SetBehaviourDirectCallRunner(&RunBehaviourDirectCalls);
    InstallMonoBehaviourScriptHooks();
    RegisterMonoBehaviourAnimationBinding();
}

void MonoBehaviour::CleanupClass()
{
    UnregisterMonoBehaviourAnimationBinding();
    UninstallMonoBehaviourScriptHooks();
    if (GetBehaviourDirectCallRunner() == &RunBehaviourDirectCalls)
        SetBehaviourDirectCallRunner(nullptr);
}

ScriptingClassPtr MonoBehaviour::GetManagedObjectClass() const
{
    if (ScriptingObjectPtr instance = GetInstance())
        return ScriptingObjectGetClass(instance);
    return m_ScriptRef.GetScriptClass();
}

bool MonoBehaviour::IsObjectMonoBehaviour(const Object* object)
{
    return object != nullptr && object->IsDerivedFrom(MonoBehaviour::GetTypeStatic());
}

ScriptingObjectPtr MonoBehaviour::ResolveInstance() const
{
    return GetScriptHandle().Resolve();
}

bool MonoBehaviour::IsInstanceAlive() const
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return false;
    void* native = nullptr;
    std::memcpy(&native, reinterpret_cast<const char*>(instance) + 16, sizeof(native));
    return native == this;
}

MonoScript* MonoBehaviour::GetScript() const
{
    const int32_t id = m_ScriptRef.GetScriptInstanceID();
    return id != 0 ? DynamicObjectCast<MonoScript>(InstanceIDToObject(id)) : nullptr;
}

void MonoBehaviour::SetScript(MonoScript* script)
{
    m_ScriptRef.SetScript(*this, script != nullptr ? script->GetInstanceID() : 0);
}

bool MonoBehaviour::HostsScriptObject() const
{
    return IsScriptableObjectKind(m_ScriptRef.GetScriptKind());
}

bool MonoBehaviour::IsStateMachineBehaviour() const
{
    const MonoScriptCache* cache = m_ScriptRef.GetCache();
    return cache != nullptr && cache->isStateMachineBehaviour;
}

const char* MonoBehaviour::GetName() const
{
    if (GetGameObjectPtr() != nullptr)
        return Super::GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectPtr() != nullptr)
        Super::SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

void MonoBehaviour::CallMethodPlain(ScriptingMethodPtr method)
{
    ScriptingInvocation invocation(GetInstance(), method);
    invocation.SetContextInstanceID(GetInstanceID());
    invocation.Invoke(nullptr);
}

// --- lifecycle ---

void MonoBehaviour::CallAwake()
{
    m_DidAwake = true;
    const int32_t instanceID = GetInstanceID();
    if (ScriptingMethodPtr method = GetMethod(kSlotInternalAwake))
    {
        m_ScriptRef.InvokeMethod(*this, method);
        if (!MonoBehaviourCpp::Survived(this, instanceID))
            return;
    }
    if (ScriptingMethodPtr method = GetMethod(kSlotAwake))
    {
        if (!m_ScriptRef.InvokeMethod(*this, method) && MonoBehaviourCpp::Survived(this, instanceID) &&
            IsInstanceAlive())
            SetEnabled(false); // a behaviour whose Awake threw is left disabled
    }
}

void MonoBehaviour::CallStartOnce()
{
    if (m_DidStart)
        return;
    m_DidStart = true;
    if (ScriptingMethodPtr method = GetMethod(kSlotMain))
        CallMethodOrCoroutine(method, nullptr);
    if (ScriptingMethodPtr method = GetMethod(kSlotStart))
        if (IsInstanceAlive())
            CallMethodOrCoroutine(method, nullptr);
}

void MonoBehaviour::CountStartAsRun()
{
    if (GetMethod(kSlotStart) != nullptr)
        m_DidStart = true;
}

void MonoBehaviour::CallUpdateMethod(int32_t index)
{
    const MonoScriptCache* cache = m_ScriptRef.GetCache();
    if (cache == nullptr || cache->isStateMachineBehaviour)
        return;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (!m_DidStart)
    {
        CallStartOnce();
        if (!IsInstanceAlive())
            return;
    }
    ScriptingMethodPtr method = GetMethod(index);
    GameObject* gameObject = GetGameObjectPtr();
    if (method == nullptr || gameObject == nullptr || !gameObject->IsActive())
        return;
    instance = GetInstance();
    // Started, alive and listed, so from now on this call is all the operation does: the walk makes it
    // directly. Every check above holds for as long as the behaviour stays listed (it is listed only
    // while enabled and active, leaves on deactivation and destruction, and a new script object or
    // script disarms), so the walk need not repeat them.
    if (GetScriptHandle().GetKind() == ScriptingGCHandleKind::Strong && CanCallBehaviourMethodDirectly(method, instance))
        GetUpdateNode(index).SetDirectCall(instance, ResolveBehaviourDirectCall(method, instance));
    // The per-frame call: what a script invocation of a method without arguments does (the exception
    // caught, handed back and logged with this behaviour as context), without building the record. The
    // ID is read first: a script may destroy its behaviour and then throw.
    const int32_t instanceID = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingMethodInvoke(method, instance, nullptr, nullptr, 0, &exception, false);
    if (exception != nullptr)
        ScriptingLogException(exception, instanceID, nullptr, true);
}

BehaviourListNode& MonoBehaviour::GetUpdateNode(int32_t index)
{
    return index == 0 ? m_UpdateNode : (index == 1 ? m_LateUpdateNode : m_FixedUpdateNode);
}

const BehaviourListNode& MonoBehaviour::GetUpdateNode(int32_t index) const
{
    return index == 0 ? m_UpdateNode : (index == 1 ? m_LateUpdateNode : m_FixedUpdateNode);
}

bool MonoBehaviour::HasDirectUpdateCall(int32_t index) const
{
    return GetUpdateNode(index).HasDirectCall();
}

void MonoBehaviour::ClearDirectCalls()
{
    m_UpdateNode.ClearDirectCall();
    m_LateUpdateNode.ClearDirectCall();
    m_FixedUpdateNode.ClearDirectCall();
}

void MonoBehaviour::SetCachedScriptingObject(void* scriptObject)
{
    ClearDirectCalls();
    Super::SetCachedScriptingObject(scriptObject);
    GameObject::NoteScriptBindingChange(); // the message bits need a script object
}

void MonoBehaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // A script that reading could not bind binds here, on the main thread, which reports it when it
    // is missing or refused.
    int32_t deferredScript = 0;
    if (m_ScriptRef.TakeDeferredScript(deferredScript))
        m_ScriptRef.SetScript(*this, deferredScript);
    // The script's message methods are known now: the game object's mask takes them (senders of the
    // early messages skip objects whose mask lacks the message).
    if (GameObject* owner = GetGameObjectPtr())
        owner->RefreshSupportedMessages();

    if (GetInstance() == nullptr)
    {
        Super::AwakeFromLoad(mode);
        return;
    }
    GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject != nullptr && gameObject->IsActive();
    const bool stateMachine = IsStateMachineBehaviour();
    if ((static_cast<int32_t>(mode) & 16) != 0 && active && !stateMachine)
        if (ScriptingMethodPtr method = GetMethod(kSlotOnDidApplyAnimationProperties))
            CallMethodPlain(method);
    if (!stateMachine && GetEnabled() && active)
    {
        Super::AwakeFromLoad(mode); // joining the managers runs Awake and OnEnable
        return;
    }
    if (!m_DidAwake)
    {
        bool awakeNow = false;
        bool enableNow = false;
        if (!stateMachine)
        {
            awakeNow = active || HostsScriptObject();
            enableNow = HostsScriptObject();
        }
        else
        {
            const MonoScriptCache* cache = m_ScriptRef.GetCache();
            awakeNow = enableNow = (cache->isSharedBetweenAnimators || !IsPersistent()) && GetEnabled();
        }
        if (awakeNow)
        {
            CallAwake();
            if (!IsInstanceAlive())
                return;
        }
        if (enableNow)
        {
            if (ScriptingMethodPtr method = GetMethod(kSlotOnEnableInternal))
                if (IsInstanceAlive())
                    m_ScriptRef.InvokeMethod(*this, method);
            if (ScriptingMethodPtr method = GetMethod(kSlotOnEnable))
            {
                m_ScriptRef.InvokeMethod(*this, method);
                if (!IsInstanceAlive())
                    return;
            }
        }
    }
    Super::AwakeFromLoad(mode);
}

void MonoBehaviour::JoinLists()
{
    const int32_t order = m_ScriptRef.GetExecutionOrder();
    if (GetMethod(kSlotUpdate) != nullptr)
        GetBehaviourManager()->LinkNode(m_UpdateNode, order);
    if (GetMethod(kSlotFixedUpdate) != nullptr)
        GetFixedBehaviourManager()->LinkNode(m_FixedUpdateNode, order);
    if (GetMethod(kSlotLateUpdate) != nullptr)
        GetLateBehaviourManager()->LinkNode(m_LateUpdateNode, order);
    // No render manager exists: OnRenderObject joins no list; the render module calls the hook. OnGUI
    // joins the GUI module's list with the other module hooks (AddBehaviourToModules).
}

void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr || IsStateMachineBehaviour())
        return;
    // Start runs once: a behaviour enabled again after it ran (a pooled object reused) needs no call.
    if (!m_DidStart && (GetMethod(kSlotStart) != nullptr || GetMethod(kSlotMain) != nullptr))
        if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
            manager->ScheduleDeferred(m_StartCall, &MonoBehaviourCpp::DelayedStart, GetInstanceID(),
                                      MonoBehaviourCpp::kStartCallModes, -10.0f);
    JoinLists();
    const int32_t instanceID = GetInstanceID();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!MonoBehaviourCpp::Survived(this, instanceID) || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    GameObject* gameObject = GetGameObjectPtr();
    if (ScriptingMethodPtr method = GetMethod(kSlotOnEnableInternal))
        if (gameObject != nullptr && gameObject->IsActive())
        {
            CallMethodPlain(method);
            if (!MonoBehaviourCpp::Survived(this, instanceID))
                return;
        }
    if (ScriptingMethodPtr method = GetMethod(kSlotOnEnable))
    {
        if (gameObject != nullptr && gameObject->IsActive())
            CallMethodPlain(method);
        if (!MonoBehaviourCpp::Survived(this, instanceID) || !IsInstanceAlive() || !GetEnabled())
            return;
    }
    AddBehaviourToModules(*this, m_ModuleState);
}

void MonoBehaviour::RemoveFromManager()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_ModuleState.guiNode.Unlink();
    m_RenderObjectNode.RemoveFromList();
    if (IsStateMachineBehaviour() || GetInstance() == nullptr)
        return;
    RemoveBehaviourFromModules(*this, m_ModuleState);
    if (m_DidAwake && IsInstanceAlive())
        if (ScriptingMethodPtr method = GetMethod(kSlotOnDisable))
            m_ScriptRef.InvokeMethod(*this, method);
    if (m_DidAwake && IsInstanceAlive())
        if (ScriptingMethodPtr method = GetMethod(kSlotOnDisableInternal))
            m_ScriptRef.InvokeMethod(*this, method);
    if (IsInstanceAlive() && (GetMethod(kSlotStart) != nullptr || GetMethod(kSlotMain) != nullptr))
        if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
            manager->CancelDeferred(m_StartCall);
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    Coroutine::StopAllCoroutines(*this);
    Super::Deactivate(operation);
}

void MonoBehaviour::WillDestroyComponent()
{
    QUARN_FAIL_RETURN_VOID_IF(
        m_IsDestroying, "DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour",
        GetInstanceID());
    m_IsDestroying = true;
    if (GetInstance() == nullptr || !m_DidAwake)
        return;
    if (HostsScriptObject())
    {
        if (ScriptingMethodPtr method = GetMethod(kSlotOnDisable))
            m_ScriptRef.InvokeMethod(*this, method);
        if (IsInstanceAlive())
            if (ScriptingMethodPtr method = GetMethod(kSlotOnDisableInternal))
                m_ScriptRef.InvokeMethod(*this, method);
    }
    if (IsInstanceAlive())
        if (ScriptingMethodPtr method = GetMethod(kSlotOnDestroy))
            m_ScriptRef.InvokeMethod(*this, method);
}

void MonoBehaviour::PreDestroyCleanup()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_ModuleState.guiNode.Unlink();
    m_RenderObjectNode.RemoveFromList();
    // Records must not outlive their behaviour pointer (a behaviour freed while inactive stopped them already).
    Coroutine::StopAllCoroutines(*this);
    // No module keeps a filter or state pointing at a freed behaviour.
    UnregisterImageEffect(*this);
    DestroyBehaviourModuleState(m_ModuleState);
    m_ScriptRef.ReleaseInstance(*this);
    Super::PreDestroyCleanup();
}

void MonoBehaviour::ResetFromSurroundings()
{
    Super::ResetFromSurroundings();
    if (GetInstance() != nullptr && !IsPlaying())
        m_ScriptRef.CallMethodByName(*this, "Reset");
}

void MonoBehaviour::ResetAndAwakeCreated(bool awake)
{
    Reset();
    ResetFromSurroundings();
    if (awake)
        AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
}

// --- serialized form ---

namespace MonoBehaviourCpp
{
// The script instance's fields after the behaviour's own, through the installed script-field transfer
// (nothing without one, or without a script class).
template <class TransferFunction>
void TransferScriptFields(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass)
{
    const ScriptFieldTransfer* fields = GetScriptFieldTransfer();
    if (fields == nullptr || klass == nullptr)
        return;
    if constexpr (std::is_same_v<TransferFunction, GenerateTypeTree>)
        fields->typeTree(transfer, instance, klass);
    else if (instance == nullptr)
        return;
    else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryRead>)
        fields->read(transfer, instance, klass);
    else if constexpr (std::is_same_v<TransferFunction, StreamedBinaryWrite>)
        fields->write(transfer, instance, klass);
    else if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Renames registered under the script class apply to its fields.
        transfer.OverrideRootTypeName(ScriptingClassGetName(klass));
        fields->safeRead(transfer, instance, klass);
    }
    else if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
        fields->remap(transfer, instance, klass);
}
} // namespace MonoBehaviourCpp

void MonoBehaviour::BindReadScript(int32_t scriptID, InstructionFlags flags)
{
    // Plain reads on the main thread (clones, reads from memory) bind the main-thread way.
    const bool mainThread = CurrentThread::IsMainThread();
    if (mainThread && (flags & kTransferLoadingThread) == 0)
    {
        m_ScriptRef.SetScript(*this, scriptID);
        return;
    }
    // Reads through the persistent manager make the instance of a behaviour still unbound, so the
    // stored fields that follow are read into it.
    if (m_ScriptRef.SetScriptWhileLoading(*this, scriptID))
        return;
    if (mainThread && (m_ScriptRef.GetCache() != nullptr || GetInstance() != nullptr))
        m_ScriptRef.SetScript(*this, scriptID); // a bound behaviour read again (a reload from disk)
    else
        m_ScriptRef.DeferScript(scriptID); // bound at wake-up; its stored fields are not read
}

// Behaviour's fields, m_Script, m_Name, then the script instance's fields.
template <class TransferFunction> void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapping())
    {
        PPtr<MonoScript> script;
        script.SetInstanceID(m_ScriptRef.GetScriptInstanceID());
        transfer.Transfer(script, "m_Script");
        if (script.GetInstanceID() != m_ScriptRef.GetScriptInstanceID())
            m_ScriptRef.SetScript(*this, script.GetInstanceID());
        MonoBehaviourCpp::TransferScriptFields(transfer, GetInstance(), m_ScriptRef.GetScriptClass());
    }
    else if constexpr (TransferFunction::IsReadingAny())
    {
        PPtr<MonoScript> script;
        script.SetInstanceID(m_ScriptRef.GetScriptInstanceID()); // an absent m_Script keeps the script
        transfer.Transfer(script, "m_Script");
        const bool changed = script.GetInstanceID() != m_ScriptRef.GetScriptInstanceID() ||
                             (script.GetInstanceID() != 0 && m_ScriptRef.GetCache() == nullptr);
        if (changed)
            BindReadScript(script.GetInstanceID(), transfer.GetFlags());
        core::string name(kMemTempAlloc);
        name = m_Name;
        transfer.Transfer(name, "m_Name", MonoBehaviourCpp::kNameMetaFlags);
        m_Name = name;
        MonoBehaviourCpp::TransferScriptFields(transfer, GetInstance(), m_ScriptRef.GetScriptClass());
    }
    else
    {
        PPtr<MonoScript> script;
        script.SetInstanceID(m_ScriptRef.GetScriptInstanceID());
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name", MonoBehaviourCpp::kNameMetaFlags);
        MonoBehaviourCpp::TransferScriptFields(transfer, GetInstance(), m_ScriptRef.GetScriptClass());
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(MonoBehaviour)

ScriptingMethodPtr MonoBehaviour::GetModuleCallback(BehaviourModuleCallback which) const
{
    switch (which)
    {
    case BehaviourModuleCallback::OnRenderImage:
        return GetMethod(kSlotOnRenderImage);
    case BehaviourModuleCallback::OnRenderObject:
        return GetMethod(kSlotOnRenderObject);
    case BehaviourModuleCallback::OnGUI:
        return GetMethod(kSlotOnGUI);
    case BehaviourModuleCallback::OnAudioFilterRead:
        return GetMethod(kSlotOnAudioFilterRead);
    }
    return nullptr;
}

bool MonoBehaviour::ImageEffectHasAttribute(ImageEffectAttribute attribute) const
{
    const ScriptingMethodPtr method = GetMethod(kSlotOnRenderImage);
    const int32_t index = static_cast<int32_t>(attribute);
    if (method == nullptr || index < 0 || index >= 4)
        return false;
    const ScriptingClassPtr attributeClass = GetOptionalScriptingClass(
        "QuarnEngine.CoreModule.dll", "QuarnEngine", MonoBehaviourCpp::kImageEffectAttributeNames[index]);
    return attributeClass != nullptr && ScriptingMethodHasAttribute(method, attributeClass);
}

bool MonoBehaviour::IsActiveInHierarchy() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

IImageFilterList* MonoBehaviour::GetCameraImageFilters() const
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || MonoBehaviourCpp::s_CameraImageFilterLookup == nullptr)
        return nullptr;
    return MonoBehaviourCpp::s_CameraImageFilterLookup(*gameObject);
}
