/*
 * Declares one empty tag struct per loop phase and, inside it, one per step of that phase; the
 * type itself is the whole information. Phases and steps are listed alphabetically, so their order
 * here says nothing about the order in which they run. Four step names occur in two phases each,
 * and only the nesting keeps those apart. No preprocessor condition surrounds any of the types, so
 * the same set is declared on every platform.
 */
#pragma once
// The player loop's phase and step types: empty value types that name each phase of a frame and each
// step within it, nested in their phase ("EarlyUpdate/UpdatePreloading"). The engine finds them by name
// in the core script class table and uses them as the identities of the loop's systems; they hold
// nothing.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
namespace Experimental
{
namespace PlayerLoop
{
// Steps are member types, not data members, so adding one leaves the phase struct empty. C++ code
// outside reaches a step through its phase, as in EarlyUpdate::UpdatePreloading.
struct EarlyUpdate
{
    // The phase carries the same macro as its steps, so it has an identity of its own besides
    // theirs. The argument repeats the struct's name; because the lookup goes by name, a rename
    // has to change both, and whatever name the engine looks for.
    SCRIPT_STRUCT(EarlyUpdate)
    struct AnalyticsCoreStatsUpdate
    {
        SCRIPT_STRUCT(AnalyticsCoreStatsUpdate)
    };
    // Easily mistaken for ClearImmediateRenderers, which is a different step and belongs to
    // PostLateUpdate.
    struct ClearIntermediateRenderers
    {
        SCRIPT_STRUCT(ClearIntermediateRenderers)
    };
    // FixedUpdate declares a ClearLines too. The two are unrelated C++ types although both give
    // SCRIPT_STRUCT the same short name, so a reference has to include the phase:
    // EarlyUpdate::ClearLines does not match FixedUpdate::ClearLines.
    struct ClearLines
    {
        SCRIPT_STRUCT(ClearLines)
    };
    // Declared on every platform despite the platform in its name. The presence of a type here
    // therefore does not show that a given player has a system for it.
    struct DeliverIosPlatformEvents
    {
        SCRIPT_STRUCT(DeliverIosPlatformEvents)
    };
    // The counterpart in the fixed phase has its own name, DirectorFixedSampleTime, so these two
    // stay distinct even by short name.
    struct DirectorSampleTime
    {
        SCRIPT_STRUCT(DirectorSampleTime)
    };
    struct DispatchEventQueueEvents
    {
        SCRIPT_STRUCT(DispatchEventQueueEvents)
    };
    struct ExecuteMainThreadJobs
    {
        SCRIPT_STRUCT(ExecuteMainThreadJobs)
    };
    struct GpuTimestamp
    {
        SCRIPT_STRUCT(GpuTimestamp)
    };
    struct PerformanceAnalyticsUpdate
    {
        SCRIPT_STRUCT(PerformanceAnalyticsUpdate)
    };
    struct PhysicsResetInterpolatedTransformPosition
    {
        SCRIPT_STRUCT(PhysicsResetInterpolatedTransformPosition)
    };
    struct PlayerCleanupCachedData
    {
        SCRIPT_STRUCT(PlayerCleanupCachedData)
    };
    struct PollHtcsPlayerConnection
    {
        SCRIPT_STRUCT(PollHtcsPlayerConnection)
    };
    struct PollPlayerConnection
    {
        SCRIPT_STRUCT(PollPlayerConnection)
    };
    // PresentAfterDraw, the other step named after presenting, is in PostLateUpdate.
    struct PresentBeforeUpdate
    {
        SCRIPT_STRUCT(PresentBeforeUpdate)
    };
    struct ProcessMouseInWindow
    {
        SCRIPT_STRUCT(ProcessMouseInWindow)
    };
    struct ProcessRemoteInput
    {
        SCRIPT_STRUCT(ProcessRemoteInput)
    };
    // Its counterpart ProfilerEndFrame is in PostLateUpdate, so code that brackets a frame with
    // the pair has to look in two phases.
    struct ProfilerStartFrame
    {
        SCRIPT_STRUCT(ProfilerStartFrame)
    };
    struct QuarnWebRequestUpdate
    {
        SCRIPT_STRUCT(QuarnWebRequestUpdate)
    };
    struct RendererNotifyInvisible
    {
        SCRIPT_STRUCT(RendererNotifyInvisible)
    };
    struct ResetFrameStatsAfterPresent
    {
        SCRIPT_STRUCT(ResetFrameStatsAfterPresent)
    };
    // Five ScriptRunDelayed steps are spread over four phases: this one, one in FixedUpdate, one
    // in PostLateUpdate and two in Update. Replacing or removing one identity leaves the other
    // four as they are.
    struct ScriptRunDelayedStartupFrame
    {
        SCRIPT_STRUCT(ScriptRunDelayedStartupFrame)
    };
    struct SpriteAtlasManagerUpdate
    {
        SCRIPT_STRUCT(SpriteAtlasManagerUpdate)
    };
    struct TangoUpdate
    {
        SCRIPT_STRUCT(TangoUpdate)
    };
    struct UpdateAsyncReadbackManager
    {
        SCRIPT_STRUCT(UpdateAsyncReadbackManager)
    };
    // Also declared in PostLateUpdate. A search by short name alone finds two candidates, so keep
    // the phase in the path.
    struct UpdateCanvasRectTransform
    {
        SCRIPT_STRUCT(UpdateCanvasRectTransform)
    };
    struct UpdateInputManager
    {
        SCRIPT_STRUCT(UpdateInputManager)
    };
    struct UpdateKinect
    {
        SCRIPT_STRUCT(UpdateKinect)
    };
    struct UpdateMainGameViewRect
    {
        SCRIPT_STRUCT(UpdateMainGameViewRect)
    };
    struct UpdatePreloading
    {
        SCRIPT_STRUCT(UpdatePreloading)
    };
    struct UpdateStreamingManager
    {
        SCRIPT_STRUCT(UpdateStreamingManager)
    };
    struct UpdateTextureStreamingManager
    {
        SCRIPT_STRUCT(UpdateTextureStreamingManager)
    };
    // The XR steps do not share a phase: XREarlyUpdate is in Initialization, XRFixedUpdate in
    // FixedUpdate and XRPostPresent in PostLateUpdate.
    struct XRUpdate
    {
        SCRIPT_STRUCT(XRUpdate)
    };
};

// Every step here except ClearLines has "Fixed" in its name, which tells PhysicsFixedUpdate from
// PreUpdate's PhysicsUpdate even without the phase. C++ does not let a nested type take the name
// of its enclosing struct, so no step can be called plain FixedUpdate.
struct FixedUpdate
{
    SCRIPT_STRUCT(FixedUpdate)
    struct AudioFixedUpdate
    {
        SCRIPT_STRUCT(AudioFixedUpdate)
    };
    struct ClearLines
    {
        SCRIPT_STRUCT(ClearLines)
    };
    struct DirectorFixedSampleTime
    {
        SCRIPT_STRUCT(DirectorFixedSampleTime)
    };
    struct DirectorFixedUpdate
    {
        SCRIPT_STRUCT(DirectorFixedUpdate)
    };
    struct DirectorFixedUpdatePostPhysics
    {
        SCRIPT_STRUCT(DirectorFixedUpdatePostPhysics)
    };
    struct LegacyFixedAnimationUpdate
    {
        SCRIPT_STRUCT(LegacyFixedAnimationUpdate)
    };
    struct NewInputFixedUpdate
    {
        SCRIPT_STRUCT(NewInputFixedUpdate)
    };
    // The 2D and 3D physics steps are separate identities here and again in PreUpdate, so code
    // that singles out physics by type has four types to consider.
    struct Physics2DFixedUpdate
    {
        SCRIPT_STRUCT(Physics2DFixedUpdate)
    };
    struct PhysicsFixedUpdate
    {
        SCRIPT_STRUCT(PhysicsFixedUpdate)
    };
    struct ScriptRunBehaviourFixedUpdate
    {
        SCRIPT_STRUCT(ScriptRunBehaviourFixedUpdate)
    };
    struct ScriptRunDelayedFixedFrameRate
    {
        SCRIPT_STRUCT(ScriptRunDelayedFixedFrameRate)
    };
    struct XRFixedUpdate
    {
        SCRIPT_STRUCT(XRFixedUpdate)
    };
};

// Stands third only because of the alphabet; its place in this header is not its place in the
// frame.
struct Initialization
{
    SCRIPT_STRUCT(Initialization)
    struct AsyncUploadTimeSlicedUpdate
    {
        SCRIPT_STRUCT(AsyncUploadTimeSlicedUpdate)
    };
    struct PlayerUpdateTime
    {
        SCRIPT_STRUCT(PlayerUpdateTime)
    };
    struct SynchronizeInputs
    {
        SCRIPT_STRUCT(SynchronizeInputs)
    };
    struct SynchronizeState
    {
        SCRIPT_STRUCT(SynchronizeState)
    };
    // Despite its name this step is nested in Initialization, not in EarlyUpdate, so its path is
    // "Initialization/XREarlyUpdate".
    struct XREarlyUpdate
    {
        SCRIPT_STRUCT(XREarlyUpdate)
    };
};

// The phase with the most steps. Three of its step names occur in other phases as well:
// ScriptRunDelayedDynamicFrameRate, UpdateCanvasRectTransform and UpdateVideo.
struct PostLateUpdate
{
    SCRIPT_STRUCT(PostLateUpdate)
    struct BatchModeUpdate
    {
        SCRIPT_STRUCT(BatchModeUpdate)
    };
    struct ClearImmediateRenderers
    {
        SCRIPT_STRUCT(ClearImmediateRenderers)
    };
    struct DirectorLateUpdate
    {
        SCRIPT_STRUCT(DirectorLateUpdate)
    };
    struct DirectorRenderImage
    {
        SCRIPT_STRUCT(DirectorRenderImage)
    };
    // Differs by one word from PreLateUpdate's EndGraphicsJobsAfterScriptUpdate; "LateUpdate" in
    // the name marks this one.
    struct EndGraphicsJobsAfterScriptLateUpdate
    {
        SCRIPT_STRUCT(EndGraphicsJobsAfterScriptLateUpdate)
    };
    struct EnlightenRuntimeUpdate
    {
        SCRIPT_STRUCT(EnlightenRuntimeUpdate)
    };
    struct ExecuteGameCenterCallbacks
    {
        SCRIPT_STRUCT(ExecuteGameCenterCallbacks)
    };
    struct FinishFrameRendering
    {
        SCRIPT_STRUCT(FinishFrameRendering)
    };
    struct GUIClearEvents
    {
        SCRIPT_STRUCT(GUIClearEvents)
    };
    struct InputEndFrame
    {
        SCRIPT_STRUCT(InputEndFrame)
    };
    struct MemoryFrameMaintenance
    {
        SCRIPT_STRUCT(MemoryFrameMaintenance)
    };
    // The matching ParticleSystemBeginUpdateAll is in PreLateUpdate. The pair spans two phases,
    // unlike the skinned cloth pair below, whose two halves are both nested here.
    struct ParticleSystemEndUpdateAll
    {
        SCRIPT_STRUCT(ParticleSystemEndUpdateAll)
    };
    struct PhysicsSkinnedClothBeginUpdate
    {
        SCRIPT_STRUCT(PhysicsSkinnedClothBeginUpdate)
    };
    struct PhysicsSkinnedClothFinishUpdate
    {
        SCRIPT_STRUCT(PhysicsSkinnedClothFinishUpdate)
    };
    struct PlayerEmitCanvasGeometry
    {
        SCRIPT_STRUCT(PlayerEmitCanvasGeometry)
    };
    // A plain case of alphabetical order: the Complete step is declared before
    // PlayerSendFrameStarted, which says nothing about which comes first in a frame.
    struct PlayerSendFrameComplete
    {
        SCRIPT_STRUCT(PlayerSendFrameComplete)
    };
    struct PlayerSendFramePostPresent
    {
        SCRIPT_STRUCT(PlayerSendFramePostPresent)
    };
    struct PlayerSendFrameStarted
    {
        SCRIPT_STRUCT(PlayerSendFrameStarted)
    };
    struct PlayerUpdateCanvases
    {
        SCRIPT_STRUCT(PlayerUpdateCanvases)
    };
    struct PresentAfterDraw
    {
        SCRIPT_STRUCT(PresentAfterDraw)
    };
    struct ProcessWebSendMessages
    {
        SCRIPT_STRUCT(ProcessWebSendMessages)
    };
    struct ProfilerEndFrame
    {
        SCRIPT_STRUCT(ProfilerEndFrame)
    };
    struct ProfilerSynchronizeStats
    {
        SCRIPT_STRUCT(ProfilerSynchronizeStats)
    };
    struct ResetInputAxis
    {
        SCRIPT_STRUCT(ResetInputAxis)
    };
    // Update has a step of the same name. PostLateUpdate::ScriptRunDelayedDynamicFrameRate and
    // Update::ScriptRunDelayedDynamicFrameRate are two identities, and acting on one does not
    // touch the other.
    struct ScriptRunDelayedDynamicFrameRate
    {
        SCRIPT_STRUCT(ScriptRunDelayedDynamicFrameRate)
    };
    struct ShaderHandleErrors
    {
        SCRIPT_STRUCT(ShaderHandleErrors)
    };
    struct SortingGroupsUpdate
    {
        SCRIPT_STRUCT(SortingGroupsUpdate)
    };
    struct ThreadedLoadingDebug
    {
        SCRIPT_STRUCT(ThreadedLoadingDebug)
    };
    struct TriggerEndOfFrameCallbacks
    {
        SCRIPT_STRUCT(TriggerEndOfFrameCallbacks)
    };
    struct UpdateAllRenderers
    {
        SCRIPT_STRUCT(UpdateAllRenderers)
    };
    struct UpdateAllSkinnedMeshes
    {
        SCRIPT_STRUCT(UpdateAllSkinnedMeshes)
    };
    struct UpdateAudio
    {
        SCRIPT_STRUCT(UpdateAudio)
    };
    struct UpdateCanvasRectTransform
    {
        SCRIPT_STRUCT(UpdateCanvasRectTransform)
    };
    struct UpdateCaptureScreenshot
    {
        SCRIPT_STRUCT(UpdateCaptureScreenshot)
    };
    struct UpdateCustomRenderTextures
    {
        SCRIPT_STRUCT(UpdateCustomRenderTextures)
    };
    struct UpdateRectTransform
    {
        SCRIPT_STRUCT(UpdateRectTransform)
    };
    struct UpdateResolution
    {
        SCRIPT_STRUCT(UpdateResolution)
    };
    struct UpdateSubstance
    {
        SCRIPT_STRUCT(UpdateSubstance)
    };
    // PreUpdate declares an UpdateVideo as well, while UpdateVideoTextures exists only in this
    // phase.
    struct UpdateVideo
    {
        SCRIPT_STRUCT(UpdateVideo)
    };
    struct UpdateVideoTextures
    {
        SCRIPT_STRUCT(UpdateVideoTextures)
    };
    struct VFXUpdate
    {
        SCRIPT_STRUCT(VFXUpdate)
    };
    struct XRPostPresent
    {
        SCRIPT_STRUCT(XRPostPresent)
    };
};

// Close in name to PostLateUpdate and PreUpdate, yet a separate phase. It shares no step name with
// any other phase, so its short step names are unambiguous.
struct PreLateUpdate
{
    SCRIPT_STRUCT(PreLateUpdate)
    struct AIUpdatePostScript
    {
        SCRIPT_STRUCT(AIUpdatePostScript)
    };
    struct ConstraintManagerUpdate
    {
        SCRIPT_STRUCT(ConstraintManagerUpdate)
    };
    struct DirectorDeferredEvaluate
    {
        SCRIPT_STRUCT(DirectorDeferredEvaluate)
    };
    // Begin and End are two independent types with nothing in C++ linking them. Code that moves or
    // removes one has to deal with the other itself.
    struct DirectorUpdateAnimationBegin
    {
        SCRIPT_STRUCT(DirectorUpdateAnimationBegin)
    };
    struct DirectorUpdateAnimationEnd
    {
        SCRIPT_STRUCT(DirectorUpdateAnimationEnd)
    };
    struct EndGraphicsJobsAfterScriptUpdate
    {
        SCRIPT_STRUCT(EndGraphicsJobsAfterScriptUpdate)
    };
    struct LegacyAnimationUpdate
    {
        SCRIPT_STRUCT(LegacyAnimationUpdate)
    };
    struct ParticleSystemBeginUpdateAll
    {
        SCRIPT_STRUCT(ParticleSystemBeginUpdateAll)
    };
    struct QNetUpdate
    {
        SCRIPT_STRUCT(QNetUpdate)
    };
    struct ScriptRunBehaviourLateUpdate
    {
        SCRIPT_STRUCT(ScriptRunBehaviourLateUpdate)
    };
    struct UpdateMasterServerInterface
    {
        SCRIPT_STRUCT(UpdateMasterServerInterface)
    };
    struct UpdateNetworkManager
    {
        SCRIPT_STRUCT(UpdateNetworkManager)
    };
};

// Its AIUpdate is a different step from AIUpdatePostScript, which is nested in PreLateUpdate.
struct PreUpdate
{
    SCRIPT_STRUCT(PreUpdate)
    struct AIUpdate
    {
        SCRIPT_STRUCT(AIUpdate)
    };
    struct CheckTexFieldInput
    {
        SCRIPT_STRUCT(CheckTexFieldInput)
    };
    struct IMGUISendQueuedEvents
    {
        SCRIPT_STRUCT(IMGUISendQueuedEvents)
    };
    struct NewInputUpdate
    {
        SCRIPT_STRUCT(NewInputUpdate)
    };
    struct Physics2DUpdate
    {
        SCRIPT_STRUCT(Physics2DUpdate)
    };
    struct PhysicsUpdate
    {
        SCRIPT_STRUCT(PhysicsUpdate)
    };
    struct SendMouseEvents
    {
        SCRIPT_STRUCT(SendMouseEvents)
    };
    // The second of the two UpdateVideo types; the other is in PostLateUpdate.
    struct UpdateVideo
    {
        SCRIPT_STRUCT(UpdateVideo)
    };
    struct WindUpdate
    {
        SCRIPT_STRUCT(WindUpdate)
    };
};

// The phase's bare name is also the ending of many step names, so match it as a whole name:
// DirectorUpdate is a step inside it, not the phase.
struct Update
{
    SCRIPT_STRUCT(Update)
    struct DirectorUpdate
    {
        SCRIPT_STRUCT(DirectorUpdate)
    };
    struct ScriptRunBehaviourUpdate
    {
        SCRIPT_STRUCT(ScriptRunBehaviourUpdate)
    };
    // Shares its name with a PostLateUpdate step, whereas ScriptRunDelayedTasks occurs only here.
    struct ScriptRunDelayedDynamicFrameRate
    {
        SCRIPT_STRUCT(ScriptRunDelayedDynamicFrameRate)
    };
    struct ScriptRunDelayedTasks
    {
        SCRIPT_STRUCT(ScriptRunDelayedTasks)
    };
};
} // namespace PlayerLoop
} // namespace Experimental
} // namespace QuarnEngine
