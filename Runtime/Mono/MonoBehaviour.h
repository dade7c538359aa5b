#pragma once
// MonoBehaviour (class ID 114): the engine component that binds one script class to a game object. The engine calls
// into the script instance at fixed points: Awake and OnEnable when it comes alive, Start once before its first update,
// Update, LateUpdate and FixedUpdate through the behaviour managers, OnDisable and OnDestroy on the way out, and the
// engine's named messages. The same class hosts instances of script classes derived from ScriptableObject (no game
// object; Awake, OnEnable, OnDisable and OnDestroy only). Every call goes through a script invocation that logs an
// escaping exception with this behaviour's instance ID and lets the frame go on.
//
// Threads: main thread.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Mono/ManagedMonoBehaviourRef.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class Coroutine;
class GameObject;
class MonoScript;
struct MonoScriptCache;

// The hooks of the render, GUI and audio modules reach the behaviour's script methods through its
// ScriptBehaviourHooksHost side; the component searches reach its script object through its
// IManagedObjectHost side (the class carries the managed-object-host attribute).
class MonoBehaviour final : public Behaviour, public ScriptBehaviourHooksHost, public IManagedObjectHost
{
    QUARN_DECLARE_OBJECT(MonoBehaviour, Behaviour)
    // Behaviour's fields, m_Script ("PPtr<MonoScript>"), m_Name ("string", meta 0x80001), then the
    // script instance's serialized fields (through the script-field transfer, when installed).
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);

    // Registers the message dispatcher and the script-component hooks of the object layer.
    static void InitializeClass();
    static void CleanupClass();

    // --- Object ---
    void PreDestroyCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ResetFromSurroundings() override; // the post-reset hook: the script's Reset outside play
    bool CreatesOwnScriptObject() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    // A new or no script object: the walks stop calling the old one directly.
    void SetCachedScriptingObject(void* scriptObject) override;
    // --- Component ---
    uint32_t GetSupportedMessages() override; // the message mask of the script's methods
    void WillDestroyComponent() override;     // the destroy hook: OnDestroy
    void Deactivate(DeactivateOperation operation) override;
    // --- Behaviour ---
    void Update() override { CallUpdateMethod(0); }
    void LateUpdate() override { CallUpdateMethod(1); }
    void FixedUpdate() override { CallUpdateMethod(2); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // The per-frame entry: 0 Update, 1 LateUpdate, 2 FixedUpdate. Once the behaviour has started, its
    // first call arms its manager record, so the walk calls the script method directly from then on.
    void CallUpdateMethod(int32_t index);
    // Whether that walk calls the script method directly (0 Update, 1 LateUpdate, 2 FixedUpdate).
    bool HasDirectUpdateCall(int32_t index) const;
    void CallAwake();
    void CallStartOnce() override;
    // A Start that a replay of the lifecycle delivers (a pooled copy handed out again) stands for this
    // one: the deferred Start its activation scheduled then runs nothing. A behaviour without Start
    // keeps its Main.
    void CountStartAsRun();
    // Reset, the post-reset hook and, when asked, AwakeFromLoad(4): a script object made by script code.
    void ResetAndAwakeCreated(bool awake);

    // Calls the method with zero or one argument (converted to the parameter when it can be; else
    // through the script-side by-name call). *exception gets what it threw; nothing is logged for it.
    ScriptingObjectPtr CallMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                              ScriptingExceptionPtr* exception);
    // The same, logging an exception; a returned enumerator starts as a coroutine (its record, or null).
    Coroutine* CallMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument);

    // The script instance: the wrapper this object's script handle holds; null when none.
    ScriptingObjectPtr GetInstance() const
    {
        const ScriptingGCHandle& handle = GetScriptHandle();
        return handle.GetKind() == ScriptingGCHandleKind::Strong ? handle.GetCachedObject() : ResolveInstance();
    }
    // The instance exists and still points at this native object.
    bool IsInstanceAlive() const;
    ManagedMonoBehaviourRef& GetManagedRef() { return m_ScriptRef; }
    const ManagedMonoBehaviourRef& GetManagedRef() const { return m_ScriptRef; }
    void ReleaseScriptInstance() { m_ScriptRef.ReleaseInstance(*this); }
    MonoScript* GetScript() const;
    // Sets m_Script (rebuilding the instance).
    void SetScript(MonoScript* script);
    // The class's kind is scriptable object (1 or 2).
    bool HostsScriptObject() const;
    bool IsStateMachineBehaviour() const override;
    bool IsDestroying() const { return m_IsDestroying; }
    bool DidAwake() const { return m_DidAwake; }
    bool DidStart() const { return m_DidStart; }
    bool GetUseGUILayout() const { return m_ModuleState.useGUILayout; }
    void SetUseGUILayout(bool use) { m_ModuleState.useGUILayout = use; }

    // --- The module hooks (what the render, GUI and audio modules call) ---
    // One GUI pass for the display through the GUI module: whether it used the event; false without a
    // module, without OnGUI or without an instance.
    bool DoGUI(int32_t layoutFlag, int32_t skinMode, int32_t display)
    {
        return ::DoGUI(*this, m_ModuleState, layoutFlag, skinMode, display);
    }
    void CallOnRenderObject() { ::CallOnRenderObject(*this); }
    // The audio module's filter running OnAudioFilterRead (made when asked and possible); null without.
    void* GetAudioFilter(bool create) { return ::GetAudioFilter(*this, m_ModuleState, create); }
    // --- ScriptBehaviourHooksHost ---
    ScriptingObjectPtr GetScriptInstance() const override { return GetInstance(); }
    ScriptingMethodPtr GetModuleCallback(BehaviourModuleCallback which) const override;
    bool ImageEffectHasAttribute(ImageEffectAttribute attribute) const override;
    bool IsActiveInHierarchy() const override;
    int32_t GetInstanceID() const override { return Object::GetInstanceID(); }
    IImageFilterList* GetCameraImageFilters() const override;
    // --- IManagedObjectHost ---
    ScriptingObjectPtr GetManagedObject() const override { return GetInstance(); }
    ScriptingClassPtr GetManagedObjectClass() const override;

    // The running coroutines, oldest first.
    List<Coroutine>& GetActiveCoroutines() { return m_ActiveCoroutines; }

    // Whether the object's runtime type is MonoBehaviour (or derived).
    static bool IsObjectMonoBehaviour(const Object* object);

private:
    ~MonoBehaviour() override;
    ScriptingObjectPtr ResolveInstance() const;
    ScriptingMethodPtr GetMethod(int32_t slot) const { return m_ScriptRef.GetMethod(slot); }
    // Plain call: Invoke with the behaviour as log context.
    void CallMethodPlain(ScriptingMethodPtr method);
    void JoinLists();
    // The m_Script a read found, when it differs from the bound one.
    void BindReadScript(int32_t scriptID, InstructionFlags flags);
    // The node of the manager CallUpdateMethod(index) serves.
    BehaviourListNode& GetUpdateNode(int32_t index);
    const BehaviourListNode& GetUpdateNode(int32_t index) const;
    void ClearDirectCalls();

    core::string m_Name{kMemString};
    List<Coroutine> m_ActiveCoroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    ManagedMonoBehaviourRef m_ScriptRef;
    ListNode<MonoBehaviour> m_RenderObjectNode;
    bool m_DidAwake = false;
    bool m_DidStart = false;
    // The first Start's call: enabled and disabled again with no delayed-call work between (a pooled
    // copy reused), the behaviour makes and cancels no entry.
    DelayedCallManager::DeferredCall m_StartCall;
    BehaviourModuleState m_ModuleState;
    bool m_IsDestroying = false;
};

// The image filter list of the camera on a game object (null without a camera); the camera module
// installs it, and until then no behaviour joins a filter chain.
using CameraImageFilterLookup = IImageFilterList* (*)(GameObject& gameObject);
void SetCameraImageFilterLookup(CameraImageFilterLookup lookup);
