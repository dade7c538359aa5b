/*
 * Connects the immediate-mode GUI to the player loop, the script runtime and the module registry.
 * Initialize creates the module object and the GUI manager and installs the callbacks through
 * which the engine reaches them; Cleanup takes these back and allows a later start. In between,
 * the loop callbacks forward to the manager, and CallOnGUI wraps one behaviour's OnGUI in the
 * display, clip and control id state it needs. The two static pointers are the shared state: null
 * means the module is not running.
 */
#include "Modules/IMGUI/IMGUIModule.h"

#include "Modules/IMGUI/GUIDrawingResources.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Modules/IMGUI/Generated/IMGUIScriptingClasses.h"
#include "Modules/IMGUI/NativeGUIContent.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/MonoSerialization/TransferScriptingTraits.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/BehaviourModuleHooks.h"
#include "Runtime/Scripting/Generated/FeatureScriptingProxies3.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace IMGUIModuleCpp
{
constexpr uint16_t kGUIProfilerCategory = 4;
// The attribute query's answer for no target displays. GetGUIDisplayMask must turn it into the
// default, because -1 used as a mask would have all its bits set.
constexpr int32_t kNoTargetDisplays = -1;
constexpr int32_t kDefaultDisplayMask = 1;

ProfilerMarker s_RepaintMarker;
ProfilerMarker s_ProcessEventsMarker;
GUIManager* s_Manager = nullptr;

void ProcessQueuedEvents()
{
    // Initialize installs this callback before it creates the manager, and Cleanup deletes the
    // manager before it clears the slot; the check covers both gaps.
    if (s_Manager == nullptr)
        return;
    ProfilerMarkerScope scope(s_ProcessEventsMarker);
    s_Manager->ProcessQueuedEvents();
}

void RepaintDisplay(int32_t display)
{
    if (s_Manager == nullptr)
        return;
    ProfilerMarkerScope scope(s_RepaintMarker);
    s_Manager->RepaintDisplay(display);
}

// This and the next two functions are handed to the GUI state as GUIStateCallbacks, so that native
// code can notify the script side.
void TakeCapture()
{
    Scripting::QuarnEngine::GUIUtilityProxy::TakeCapture();
}

void RemoveCapture()
{
    Scripting::QuarnEngine::GUIUtilityProxy::RemoveCapture();
}

void MarkGUIChanged()
{
    Scripting::QuarnEngine::GUIUtilityProxy::MarkGUIChanged();
}

// From the unload of the script domain until its scripts are loaded again no OnGUI may run: the
// behaviours' script instances and the GUI's script classes are going or gone.
void ScriptsWillReload()
{
    // The flag lives in the shared GUI state, and Initialize registers this callback before it
    // creates the states.
    if (HaveGUIStates())
        GetGUISharedState().m_ScriptsReloading = true;
}

void ScriptsDidReload()
{
    if (HaveGUIStates())
        GetGUISharedState().m_ScriptsReloading = false;
}

class GUIModule final : public IGUIModule
{
public:
    // Callers hold the control id list as an untyped pointer: they pass it back to CallOnGUI as
    // idList and finally to DestroyGUIState, which casts it to the same type and frees it under
    // the same memory label.
    void* CreateGUIState() override { return QUARN_NEW(ControlIDList, kMemInput); }
    void DestroyGUIState(void* state) override { QUARN_DELETE(static_cast<ControlIDList*>(state), kMemInput); }

    // Returns true when OnGUI finished without an exception and the event's type is then Used. A
    // refused call or one that threw returns false.
    bool CallOnGUI(int32_t display, void* idList, int32_t layoutFlag, int32_t skinMode, ScriptingMethodPtr method,
                   int32_t instanceID) override
    {
        // Checked before the behaviour is looked up, because during a reload its script instance
        // may already be gone.
        if (!HaveGUIStates() || GetGUISharedState().m_ScriptsReloading)
            return false;
        // The behaviour arrives as an id, not a pointer, so one that no longer exists yields null
        // here and the call is refused.
        MonoBehaviour* behaviour = DynamicObjectCast<MonoBehaviour>(InstanceIDToObject(instanceID));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr || method == nullptr)
            return false;
        GUIState* state = GetGUIStateOfDisplay(display);
        if (state == nullptr)
            return false;
        // The state of the dispatched display is the one the script API works on.
        PushGUIDisplay(display);
        GUIClipState& clip = state->m_CanvasGUIState.m_GUIClipState;
        clip.BeginClipPass(state->GetCurrentEvent(), state->m_PixelsPerPoint);
        state->EnterOnGUI(static_cast<ControlIDList*>(idList));
        Scripting::QuarnEngine::GUIUtilityProxy::BeginGUI(skinMode, instanceID, layoutFlag);
        ScriptingInvocation invocation(behaviour->GetInstance(), method);
        invocation.SetContextInstanceID(instanceID);
        // The pass's end decides whether the exception is logged (an exit-pass exception is not).
        invocation.SetLogException(false);
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        bool used = false;
        if (exception != nullptr)
        {
            // True means the exception was a way of leaving the GUI pass and needs no log entry;
            // otherwise it is logged against the behaviour.
            const bool handled = Scripting::QuarnEngine::GUIUtilityProxy::EndGUIFromException(
                reinterpret_cast<ScriptingObjectPtr>(exception));
            // An OnGUI cut short may have left clips pushed without their pops, so the stack is
            // emptied rather than closed like a balanced pass.
            clip.ClearStack();
            state->LeaveOnGUI();
            if (!handled)
                ScriptingLogException(exception, instanceID, nullptr, true);
        }
        else
        {
            // Closes in the reverse order of the opening: script side, control ids, clip pass.
            Scripting::QuarnEngine::GUIUtilityProxy::EndGUI(layoutFlag);
            state->LeaveOnGUI();
            clip.EndClipPass(state->GetCurrentEvent());
            used = state->GetCurrentEvent().type == InputEventType::Used;
        }
        // The early returns all lie before the push, so this one pop balances it on both paths.
        PopGUIDisplay();
        return used;
    }

    void AddGUIBehaviour(GUIBehaviourNode& node) override
    {
        // Without a manager the node is not added and the caller is not told.
        if (s_Manager != nullptr)
            s_Manager->AddGUIBehaviour(node);
    }

    // The style proxy's class: null until a load of the script assemblies resolved it.
    ScriptingClassPtr GetGUIStyleClass() override { return Scripting::QuarnEngine::GUIStyleProxy::Record.klass; }

    int32_t GetGUIDisplayMask(ScriptingClassPtr klass) override
    {
        // Without the attribute's script class no method can carry it.
        if (klass == nullptr || GetIMGUIScriptingClasses()->guiTargetAttributeGetGUITargetAttrValue == nullptr)
            return kDefaultDisplayMask;
        ScriptingExceptionPtr exception = nullptr;
        const int32_t mask = Scripting::QuarnEngine::GUITargetAttributeProxy::GetGUITargetAttrValue(
            reinterpret_cast<ScriptingObjectPtr>(ScriptingClassGetSystemType(klass)), "OnGUI", &exception);
        // A failed query counts as no attribute: the exception is dropped and the behaviour gets
        // mask 1, the same as for an answer of -1.
        if (exception != nullptr || mask == kNoTargetDisplays)
            return kDefaultDisplayMask;
        return mask;
    }
};

GUIModule* s_Module = nullptr;

// Gives the direct-memory transfer its GUI style row: script styles' fields are stored through their
// native styles.
class StyleProvider final : public IIMGUIStyleProvider
{
public:
    ScriptingClassPtr GetGUIStyleClass() override { return Scripting::QuarnEngine::GUIStyleProxy::Record.klass; }
};

// A static object without state of its own; its address is what SetIMGUIStyleRowInstalled compares
// to recognise its own installation.
StyleProvider s_StyleProvider;

void Initialize()
{
    // A second call without a Cleanup in between changes nothing, so the manager and module are
    // not created twice.
    if (s_Module != nullptr)
        return;
    s_Module = QUARN_NEW(GUIModule, kMemInput);
    SetGUIModule(s_Module);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kPreUpdateIMGUISendQueuedEvents] = &ProcessQueuedEvents;
    table.hooks.guiRenderDisplay = &RepaintDisplay;
    s_Manager = QUARN_NEW(GUIManager, kMemInput);
    GUIStateCallbacks callbacks;
    callbacks.takeCapture = &TakeCapture;
    callbacks.removeCapture = &RemoveCapture;
    callbacks.markGUIChanged = &MarkGUIChanged;
    SetGUIStateCallbacks(callbacks);
    SetIMGUIStyleRowInstalled(true);
    GlobalCallbacks& global = GetGlobalCallbacks();
    // Registered once: a second entry would run the handler twice for one unload.
    if (!global.beforeDomainUnload.IsRegistered(&ScriptsWillReload))
        global.beforeDomainUnload.Register(&ScriptsWillReload);
    if (!global.didInitializeScripting.IsRegistered(&ScriptsDidReload))
        global.didInitializeScripting.Register(&ScriptsDidReload);
    CreateGUIStates();
    CreateNativeGUIContents();
    // A marker joins the global list once, however often the module starts.
    static bool s_MarkersCreated = false;
    if (!s_MarkersCreated)
    {
        ProfilerMarker::Create(s_RepaintMarker, kGUIProfilerCategory, "GUI.Repaint", 0);
        ProfilerMarker::Create(s_ProcessEventsMarker, kGUIProfilerCategory, "GUI.ProcessEvents", 0);
        s_MarkersCreated = true;
    }
}

void Cleanup()
{
    if (s_Module == nullptr)
        return;
    // Undoes Initialize: the contents go before the states, though they were created after them.
    DestroyNativeGUIContents();
    DestroyGUIStates();
    ClearGUIDrawingResources();
    QUARN_DELETE(s_Manager, kMemInput);
    // Set to null at once, as the player loop's table still points at the functions that use the
    // manager.
    s_Manager = nullptr;
    GlobalCallbacks& global = GetGlobalCallbacks();
    global.beforeDomainUnload.Unregister(&ScriptsWillReload);
    global.didInitializeScripting.Unregister(&ScriptsDidReload);
    SetGUIStateCallbacks(GUIStateCallbacks());
    SetIMGUIStyleRowInstalled(false);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // The slot is cleared if it still holds this module's function; a callback that something else
    // put there stays. The same test guards the render hook and the module pointer below.
    if (table.callbacks[kPreUpdateIMGUISendQueuedEvents] == &ProcessQueuedEvents)
        table.callbacks[kPreUpdateIMGUISendQueuedEvents] = nullptr;
    if (table.hooks.guiRenderDisplay == &RepaintDisplay)
        table.hooks.guiRenderDisplay = nullptr;
    // Withdrawn before the delete, so that GetGUIModule does not hand out a dangling pointer.
    if (GetGUIModule() == s_Module)
        SetGUIModule(nullptr);
    QUARN_DELETE(s_Module, kMemInput);
    // Lets Initialize run again and makes IsModuleLoaded_IMGUI report false.
    s_Module = nullptr;
}
} // namespace IMGUIModuleCpp

// Null before Initialize and after Cleanup, so callers have to check.
GUIManager* GetGUIManager()
{
    return IMGUIModuleCpp::s_Manager;
}

bool IsModuleLoaded_IMGUI()
{
    return IMGUIModuleCpp::s_Module != nullptr;
}

// Installing replaces whatever provider is set, while removing leaves another one alone.
void SetIMGUIStyleRowInstalled(bool installed)
{
    if (installed)
        SetIMGUIStyleProvider(&IMGUIModuleCpp::s_StyleProvider);
    else if (GetIMGUIStyleProvider() == &IMGUIModuleCpp::s_StyleProvider)
        SetIMGUIStyleProvider(nullptr);
}

// Just describes the module: nothing of the GUI is created until the initialize function given
// here is called.
void RegisterModule_IMGUI()
{
    ModuleDescription module;
    module.name = "IMGUI";
    module.initialize = &IMGUIModuleCpp::Initialize;
    module.cleanup = &IMGUIModuleCpp::Cleanup;
    RegisterModule(module);
}
