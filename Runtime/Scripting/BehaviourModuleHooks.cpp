/*
 * Connects script behaviours to the camera's image filters, the render manager, the GUI module and
 * the audio module. AddBehaviourToModules and RemoveBehaviourFromModules take a behaviour in and
 * out, while the callbacks in between run Start first and then the script method. What the GUI and
 * audio modules make for a behaviour is kept in its BehaviourModuleState until
 * DestroyBehaviourModuleState gives it back. The two module pointers are shared by all behaviours
 * and are read afresh at each use, so a module can be installed or removed at run time.
 */
#include "Runtime/Scripting/BehaviourModuleHooks.h"

#include "Runtime/Logging/ConsolePrint.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace BehaviourModuleHooksCpp
{
// Borrowed pointers: nothing here deletes a module.
IGUIModule* s_GUIModule = nullptr;
IAudio* s_AudioModule = nullptr;

// The filter runs while its unit is not bypassed; a filter without a unit has nothing to switch.
void SetAudioFilterBypass(void* filter, bool bypass)
{
    // Needs no null test: callers pass a filter that GetAudioFilter returned, and that is null
    // without an audio module.
    IAudio* audio = GetAudioModule();
    if (AudioKit::DSP* dsp = audio->GetCustomFilterDSP(static_cast<AudioCustomFilter*>(filter)))
        audio->SetDSPBypass(dsp, bypass);
}
} // namespace BehaviourModuleHooksCpp

void SetGUIModule(IGUIModule* module)
{
    BehaviourModuleHooksCpp::s_GUIModule = module;
}

IGUIModule* GetGUIModule()
{
    return BehaviourModuleHooksCpp::s_GUIModule;
}

void SetAudioModule(IAudio* module)
{
    BehaviourModuleHooksCpp::s_AudioModule = module;
}

IAudio* GetAudioModule()
{
    return BehaviourModuleHooksCpp::s_AudioModule;
}

void RegisterImageEffect(ScriptBehaviourHooksHost& behaviour)
{
    if (behaviour.GetModuleCallback(BehaviourModuleCallback::OnRenderImage) == nullptr)
        return;
    IImageFilterList* filters = behaviour.GetCameraImageFilters();
    if (filters == nullptr)
        return;
    ImageFilter filter;
    // The behaviour and the callback together identify the filter; UnregisterImageEffect passes
    // the same two to remove it.
    filter.behaviour = &behaviour;
    filter.callback = &RenderImageEffect;
    filter.transformsToLDR = behaviour.ImageEffectHasAttribute(ImageEffectAttribute::TransformsToLDR);
    filter.usesCommandBuffer = behaviour.ImageEffectHasAttribute(ImageEffectAttribute::UsesCommandBuffer);
    // Opaque wins over after-scale when both are carried.
    if (behaviour.ImageEffectHasAttribute(ImageEffectAttribute::Opaque))
        filter.stage = 0;
    else if (behaviour.ImageEffectHasAttribute(ImageEffectAttribute::AfterScale))
        filter.stage = 2;
    else
        filter.stage = 1;
    filters->AddImageFilter(filter);
}

void UnregisterImageEffect(ScriptBehaviourHooksHost& behaviour)
{
    // Doesn't ask whether the behaviour has OnRenderImage, so the list can be asked to remove a
    // filter that was never added.
    if (IImageFilterList* filters = behaviour.GetCameraImageFilters())
        filters->RemoveImageFilter(&behaviour, &RenderImageEffect);
}

void RenderImageEffect(ScriptBehaviourHooksHost& behaviour, ScriptingObjectPtr source, ScriptingObjectPtr destination)
{
    if (behaviour.IsStateMachineBehaviour() || behaviour.GetScriptInstance() == nullptr)
        return;
    // Start comes before the script method, so OnRenderImage never sees a behaviour that has not
    // started.
    behaviour.CallStartOnce();
    const ScriptingMethodPtr method = behaviour.GetModuleCallback(BehaviourModuleCallback::OnRenderImage);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(behaviour.GetScriptInstance(), method);
    invocation.AddObject(source);
    invocation.AddObject(destination);
    invocation.SetContextInstanceID(behaviour.GetInstanceID());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void CallOnRenderObject(ScriptBehaviourHooksHost& behaviour)
{
    if (behaviour.GetScriptInstance() == nullptr)
        return;
    behaviour.CallStartOnce();
    const ScriptingMethodPtr method = behaviour.GetModuleCallback(BehaviourModuleCallback::OnRenderObject);
    // Tested after Start, because Start runs script code that may deactivate the object. Start
    // itself runs even when the class has no OnRenderObject.
    if (method == nullptr || !behaviour.IsActiveInHierarchy())
        return;
    ScriptingInvocation invocation(behaviour.GetScriptInstance(), method);
    invocation.SetContextInstanceID(behaviour.GetInstanceID());
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void GUIBehaviourNode::Unlink()
{
    // A null next marks a node that is in no list, which makes a second Unlink do nothing.
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = next = nullptr;
}

void GUIBehaviourNode::InsertBefore(GUIBehaviourNode& position)
{
    // Has to come before position.previous is read. If this node is already the tail, that pointer
    // names the node itself, and linking would tie it to itself.
    Unlink();
    GUIBehaviourNode* last = position.previous;
    previous = last;
    next = &position;
    last->next = this;
    position.previous = this;
}

// PushBack unlinks each node from other, so First moves on until other is empty. The two lists
// must differ: a non-empty list given itself would never run out.
void GUIBehaviourList::TakeAll(GUIBehaviourList& other)
{
    while (GUIBehaviourNode* node = other.First())
        PushBack(*node);
}

// Only unlinks the nodes; they live in the behaviours' module state and are not freed here.
void GUIBehaviourList::Clear()
{
    while (GUIBehaviourNode* node = First())
        node->Unlink();
}

// Walks the whole ring until it is back at the head, which is not counted, so the cost grows with
// the list.
size_t GUIBehaviourList::Count() const
{
    size_t count = 0;
    for (const GUIBehaviourNode* node = m_Head.next; node != &m_Head; node = node->next)
        ++count;
    return count;
}

bool DoGUI(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state, int32_t layoutFlag, int32_t skinMode,
           int32_t display)
{
    const ScriptingMethodPtr method = behaviour.GetModuleCallback(BehaviourModuleCallback::OnGUI);
    if (behaviour.GetScriptInstance() == nullptr || method == nullptr)
        return false;
    behaviour.CallStartOnce();
    IGUIModule* gui = GetGUIModule();
    if (gui == nullptr)
        return false;
    // Made once and kept across calls, so every pass hands the module the same control-id list.
    if (state.guiState == nullptr)
        state.guiState = gui->CreateGUIState();
    return gui->CallOnGUI(display, state.guiState, layoutFlag, skinMode, method, behaviour.GetInstanceID());
}

void* GetAudioFilter(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state, bool create)
{
    IAudio* audio = GetAudioModule();
    if (audio == nullptr)
        return nullptr;
    if (state.audioFilter != nullptr || !create)
        return state.audioFilter;
    // These conditions guard only the making of a filter. One that exists was already returned
    // above, even if the object has since become inactive.
    if (behaviour.GetModuleCallback(BehaviourModuleCallback::OnAudioFilterRead) != nullptr &&
        behaviour.IsActiveInHierarchy())
        state.audioFilter = audio->CreateCustomFilter(behaviour);
    return state.audioFilter;
}

void AddBehaviourToModules(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state)
{
    RegisterImageEffect(behaviour);
    // Also switches a filter back on that an earlier removal left bypassed.
    if (void* filter = GetAudioFilter(behaviour, state, true))
        BehaviourModuleHooksCpp::SetAudioFilterBypass(filter, false);
    if (behaviour.GetModuleCallback(BehaviourModuleCallback::OnGUI) == nullptr)
        return;
    IGUIModule* gui = GetGUIModule();
    if (gui == nullptr)
    {
        PrintConsoleMessage("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
        return;
    }
    const ScriptingObjectPtr instance = behaviour.GetScriptInstance();
    state.guiDisplayMask = gui->GetGUIDisplayMask(instance != nullptr ? ScriptingObjectGetClass(instance) : nullptr);
    // Both back pointers are set before the node is linked, so whoever walks the list finds them
    // filled in.
    state.guiNode.behaviour = &behaviour;
    state.guiNode.state = &state;
    gui->AddGUIBehaviour(state.guiNode);
}

void RemoveBehaviourFromModules(ScriptBehaviourHooksHost& behaviour, BehaviourModuleState& state)
{
    UnregisterImageEffect(behaviour);
    if (void* filter = GetAudioFilter(behaviour, state, true))
        BehaviourModuleHooksCpp::SetAudioFilterBypass(filter, true);
    // Does nothing for a behaviour that never joined the GUI list.
    state.guiNode.Unlink();
}

// Each pointer is nulled once handled, so a second call finds nothing to do. If a module is
// already gone, its pointer is just dropped.
void DestroyBehaviourModuleState(BehaviourModuleState& state)
{
    if (state.audioFilter != nullptr)
    {
        if (IAudio* audio = GetAudioModule())
            audio->DestroyCustomFilter(static_cast<AudioCustomFilter*>(state.audioFilter));
        state.audioFilter = nullptr;
    }
    // The node leaves the list before the control-id list is destroyed, so a walk can't reach a
    // state whose list is gone.
    state.guiNode.Unlink();
    if (state.guiState != nullptr)
    {
        if (IGUIModule* gui = GetGUIModule())
            gui->DestroyGUIState(state.guiState);
        state.guiState = nullptr;
    }
}
