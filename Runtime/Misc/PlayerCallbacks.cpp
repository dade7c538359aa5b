// The player's own step callbacks (the rendering step is PlayerRendering.cpp's). A step whose owner is
// not part of the engine (the screen manager, the graphics device's present and statistics, texture
// streaming, the render-buffer manager, platform events, shader errors) keeps its slot empty, so the
// loop skips it; its module fills the slot when it arrives.
#include "Runtime/Misc/PlayerLoop.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/BehaviourManagers.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/LateBehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Misc/PlayerFrameRendering.h"
#include "Runtime/Misc/PlayerProfilerMarkers.h"
#include "Runtime/Misc/PlayerRendering.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"

namespace PlayerCallbacksCpp
{
void (*s_PreloadingUpdate)() = nullptr;
// The input manager's text-field flag as CheckTexFieldInput saw it this frame.
bool s_TextFieldInputAtCheck = false;

const PlayerLoopModuleHooks& Hooks()
{
    return GetPlayerLoopStepTable().hooks;
}

// The shaders' time vectors follow the clock the frame just read.
void PlayerUpdateTime()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        time->Update();
    SetShaderTimeParams(-1.0f);
}

void ExecuteMainThreadJobs()
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
}

void UpdatePreloading()
{
    if (s_PreloadingUpdate != nullptr)
        s_PreloadingUpdate();
}

void PlayerCleanupCachedData()
{
    if (Hooks().cleanupCachedData != nullptr)
        Hooks().cleanupCachedData();
}

void UpdateInputManager()
{
    if (!WasPlayingAtFrameStart())
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->Update();
}

void RunDelayedCalls(int32_t modeMask)
{
    if (DelayedCallManager* manager = GetDelayedCallManagerIfExists())
        manager->Update(modeMask);
}

void ScriptRunDelayedStartupFrame()
{
    RunDelayedCalls(DelayedCallManager::kDelayedStartupStep);
}

void ScriptRunDelayedFixedFrameRate()
{
    if (WasPlayingAtFrameStart())
        RunDelayedCalls(DelayedCallManager::kDelayedFixedStep);
}

void ScriptRunDelayedDynamicFrameRate()
{
    RunDelayedCalls(DelayedCallManager::kDelayedFrame);
}

// Work that other threads queued for the main thread through its synchronization context runs here;
// without a scripting manager there is no context. What a callback lets escape is logged.
void ScriptRunDelayedTasks()
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->IsBeingDestroyed())
        return;
    Scripting::QuarnEngine::QuarnSynchronizationContextProxy::ExecuteTasks();
}

void ScriptRunBehaviourFixedUpdate()
{
    if (!WasPlayingAtFrameStart())
        return;
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->Update();
}

void CheckTexFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    s_TextFieldInputAtCheck = input != nullptr && input->GetTextFieldInput();
}

void ScriptRunBehaviourUpdate()
{
    if (BehaviourManager* manager = GetBehaviourManager())
        manager->Update();
}

void ScriptRunBehaviourLateUpdate()
{
    if (LateBehaviourManager* manager = GetLateBehaviourManager())
        manager->Update();
}

void PlayerSendFrameStarted()
{
    if (Hooks().xrFrameStarted != nullptr)
        Hooks().xrFrameStarted();
    if (Hooks().beforeRender != nullptr)
        Hooks().beforeRender();
}

// The script side's before-render list, once per frame while script assemblies are loaded; an
// escaping exception is logged by the call.
void BeforeRender()
{
    if (GetLoadedCoreScriptingClasses() != nullptr)
        Scripting::QuarnEngine::ApplicationProxy::InvokeOnBeforeRender();
}

void PlayerUpdateCanvases()
{
    if (Hooks().canvasUpdatePre != nullptr)
        Hooks().canvasUpdatePre();
    if (Hooks().canvasUpdate != nullptr)
        Hooks().canvasUpdate();
}

void PlayerEmitCanvasGeometry()
{
    if (Hooks().canvasEmitOverlayGeometry != nullptr)
        Hooks().canvasEmitOverlayGeometry();
    if (Hooks().canvasEmitGeometry != nullptr)
        Hooks().canvasEmitGeometry();
}

void PlayerSendFrameComplete()
{
    ProfilerMarker::Begin(gPlayerEndOfFrameMarker);
    RunDelayedCalls(DelayedCallManager::kDelayedEndOfFrame);
    if (Hooks().xrFrameComplete != nullptr && IsFrameRenderingEnabled())
        Hooks().xrFrameComplete();
    ProfilerMarker::End(gPlayerEndOfFrameMarker);
}

void PlayerSendFramePostPresent()
{
    if (Hooks().xrFramePostPresent != nullptr && IsFrameRenderingEnabled())
        Hooks().xrFramePostPresent();
}

void InputEndFrame()
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndFrame();
}

void GUIClearEvents()
{
    GetGUIEventManager().Clear();
}

void ResetInputAxis()
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr && input->GetTextFieldInput() && !s_TextFieldInputAtCheck)
        input->ResetInputAxes();
}

void MemoryFrameMaintenance()
{
    GetMemoryManager().FrameMaintenance(false);
}
} // namespace PlayerCallbacksCpp

void SetPlayerLoopPreloadingUpdate(void (*update)())
{
    PlayerCallbacksCpp::s_PreloadingUpdate = update;
}

void RegisterPlayerCallbacks()
{
    using namespace PlayerCallbacksCpp;
    PlayerLoopCallback* slots = GetPlayerLoopStepTable().callbacks;
    slots[kInitializationPlayerUpdateTime] = PlayerUpdateTime;
    slots[kEarlyUpdateExecuteMainThreadJobs] = ExecuteMainThreadJobs;
    slots[kEarlyUpdateUpdatePreloading] = UpdatePreloading;
    slots[kEarlyUpdatePlayerCleanupCachedData] = PlayerCleanupCachedData;
    slots[kEarlyUpdateUpdateInputManager] = UpdateInputManager;
    slots[kEarlyUpdateScriptRunDelayedStartupFrame] = ScriptRunDelayedStartupFrame;
    slots[kFixedUpdateScriptRunDelayedFixedFrameRate] = ScriptRunDelayedFixedFrameRate;
    slots[kUpdateScriptRunDelayedDynamicFrameRate] = ScriptRunDelayedDynamicFrameRate;
    slots[kPostLateUpdateScriptRunDelayedDynamicFrameRate] = ScriptRunDelayedDynamicFrameRate;
    // Messages plugins posted to objects by name since the last frame.
    slots[kPostLateUpdateProcessWebSendMessages] = DeliverQueuedMessages;
    slots[kUpdateScriptRunDelayedTasks] = ScriptRunDelayedTasks;
    slots[kFixedUpdateScriptRunBehaviourFixedUpdate] = ScriptRunBehaviourFixedUpdate;
    slots[kPreUpdateCheckTexFieldInput] = CheckTexFieldInput;
    slots[kUpdateScriptRunBehaviourUpdate] = ScriptRunBehaviourUpdate;
    slots[kPreLateUpdateScriptRunBehaviourLateUpdate] = ScriptRunBehaviourLateUpdate;
    slots[kPostLateUpdatePlayerSendFrameStarted] = PlayerSendFrameStarted;
    slots[kPostLateUpdatePlayerUpdateCanvases] = PlayerUpdateCanvases;
    slots[kPostLateUpdatePlayerEmitCanvasGeometry] = PlayerEmitCanvasGeometry;
    slots[kPostLateUpdatePlayerSendFrameComplete] = PlayerSendFrameComplete;
    slots[kPostLateUpdatePlayerSendFramePostPresent] = PlayerSendFramePostPresent;
    slots[kPostLateUpdateInputEndFrame] = InputEndFrame;
    slots[kPostLateUpdateTriggerEndOfFrameCallbacks] = TriggerEndOfFrameCallbacks;
    slots[kPostLateUpdateGUIClearEvents] = GUIClearEvents;
    slots[kPostLateUpdateResetInputAxis] = ResetInputAxis;
    slots[kPostLateUpdateMemoryFrameMaintenance] = MemoryFrameMaintenance;
    GetPlayerLoopStepTable().hooks.beforeRender = BeforeRender;
    RegisterPlayerRenderingStep();
}
