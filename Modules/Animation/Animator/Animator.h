#pragma once
// Animator (class ID 95): the component that animates its hierarchy from a controller. It owns the
// playable graph "<name>.Animator" with the output "AnimatorOuput", whose source is the controller
// playable it makes for its controller (that playable holds the parameters and the state machines);
// it binds its avatar and its controller's clips (AnimatorBinding.cpp), takes in every animation
// output that names it as target, hands the parameter calls and state queries scripts make to the
// controller playables of its outputs (GetCalls records every call), and follows its renderers'
// visibility for culling. Main thread.
#include "Modules/Animation/Animator/AvatarPlayback.h"
#include "Modules/Animation/Assets/AnimationAssetUsers.h"
#include "Modules/Animation/Assets/AnimatorStateInfo.h"
#include "Modules/Animation/Director/AnimationPassRecords.h"
#include "Modules/Animation/Director/AnimationStreamHandles.h"
#include "Modules/Animation/Director/IPlayableAnimator.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectEvent.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class AnimationPlayable;
class AnimationPlayableOutput;
class AnimatorController;
class AnimatorControllerPlayable;
class Avatar;
class RuntimeAnimatorController;
class Transform;
struct AnimatorAvatarData;
struct AnimatorControllerBindings;
class CountingAllocator;

// A parameter access's outcome: the bits its controller playables answered with, ORed (a pure
// Done, TypeMismatch, Missing or DrivenByCurve when they agree).
enum class AnimatorParameterStatus : uint8_t
{
    NoControllerPlayable = 0,
    Done = 1,
    TypeMismatch = 2, // the parameter exists with another type
    Missing = 4,      // the controller has no parameter of that name
    NotBound = 8,     // the controller playable holds no controller data
    DrivenByCurve = 16, // a clip curve sets the parameter every frame
    NoBoundOutputs = 64,
};

// What the animator does while no watched renderer is visible.
enum class AnimatorCulling : int32_t
{
    kAnimateAlways = 0,
    kCullTransformWrites = 1,
    kCullWholeUpdate = 2,
};

// When the animator is updated and on which clock.
// Bits of the animator's callback flags: the steps running for it now.
namespace AnimatorCallbackFlag
{
inline constexpr uint8_t kOnAnimatorMove = 0x02;
inline constexpr uint8_t kOnAnimatorIK = 0x04;
inline constexpr uint8_t kFiringEvents = 0x08;
inline constexpr uint8_t kEndOfUpdate = 0x10;
inline constexpr uint8_t kRebindAll = 0x40;
} // namespace AnimatorCallbackFlag

// One animation output whose target is the animator.
struct AnimatorBoundOutput
{
    // The output leaves the list before it is deleted, so the pointer never dangles; the handle dies
    // first when its graph is destroyed.
    AnimationPlayableOutput* outputObject = nullptr;
    PlayableOutputHandle output;
    PlayableHandle source; // null when the output has none
    int32_t sourcePort = 0;
};

class Animator final : public Behaviour, public IPlayableAnimator
{
    QUARN_DECLARE_OBJECT(Animator, Behaviour)
    // Version 3: "m_Avatar", "m_Controller", "m_CullingMode", "m_UpdateMode", "m_ApplyRootMotion",
    // "m_LinearVelocityBlending" (aligned), "m_HasTransformHierarchy",
    // "m_AllowConstantClipSamplingOptimization", "m_KeepAnimatorControllerStateOnDisable" (aligned).
    // The converting reader takes the bool "m_AnimatePhysics" of version 2 and older as update mode 1.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 3;
    enum class CallKind : uint8_t
    {
        SetTrigger,
        SetBool,
        SetInteger,
        SetFloat,
        ResetTrigger,
    };
    struct Call
    {
        CallKind kind;
        int32_t nameHash;
        bool value;          // the bool set; true for a trigger, false for a reset
        int32_t intValue;    // SetInteger's value
        float floatValue;    // SetFloat's value
    };

    Animator(MemLabelId label, ObjectCreationMode mode);

    // The module's start and end (message handlers, renames, name tables, RebindAll).
    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void PreDestroyCleanup() override;
    // The graph's update stage: the fixed-update stage for update mode 1, else the animation stage.
    virtual void ApplyUpdateModeToGraph();

    // --- stored settings ---
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);
    AnimatorCulling GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(AnimatorCulling mode);
    AnimatorUpdateTiming GetUpdateMode() const override { return m_UpdateMode; }
    void SetUpdateMode(AnimatorUpdateTiming mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetLinearVelocityBlending() const { return m_LinearVelocityBlending; }
    void SetLinearVelocityBlending(bool blending) { m_LinearVelocityBlending = blending; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    bool GetKeepAnimatorControllerStateOnDisable() const { return m_KeepAnimatorControllerStateOnDisable; }
    void SetKeepAnimatorControllerStateOnDisable(bool keep) { m_KeepAnimatorControllerStateOnDisable = keep; }

    // --- binding (AnimatorBinding.cpp) ---
    // Binds avatar, graph and controller when the game object is active.
    void Initialize();
    // restoreDefaults first writes the bound properties' defaults back and drops the controller state.
    void Rebind(bool restoreDefaults);
    void ClearBindings();
    bool EnsureInitialized();
    bool IsInitialized() const { return m_Initialized; }
    // Never -1, 0 or 1: caches built for another generation rebuild.
    int32_t GetBindingGeneration() const { return m_BindingGeneration; }
    uint8_t GetCallbackFlags() const { return m_CallbackFlags; }
    void SetCallbackFlag(uint8_t flag, bool on);
    bool HasRootMotion() const;
    bool IsHuman() const;
    bool HasBoundPlayables() const { return !m_BoundOutputs.empty(); }
    // Active, with a controller and the controller playable it made.
    bool IsActiveWithControllerPlayable() const;
    const AnimatorAvatarData* GetAvatarData() const { return m_AvatarData; }
    const AnimatorControllerBindings* GetControllerBindings() const { return m_ControllerBindings; }
    const AnimationBindingContext& GetBindingContext() const { return m_BindingContext; }
    AnimationStreamHandles& GetStreamHandles() { return m_StreamHandles; }
    const AnimationPassInput& GetPassInput() const { return m_PassInput; }
    const dynamic_array<AnimationClip*>& GetBoundClips() const { return m_Clips; }
    const dynamic_array<int32_t>& GetRenderersToReset() const { return m_RenderersToReset; }
    // Blocks the binding allocators handed out and did not get back.
    int64_t GetLiveBindingBlockCount() const { return m_LiveBindingBlocks; }
    // The transform the avatar's root maps to: the game object's own without a skeleton or a match.
    Transform* GetAvatarRoot();
    // World-space bone matrices of the avatar skeleton (null without one); a pose the animator never
    // wrote is the default pose placed at the animator's transform, in `temporary`, which the caller
    // frees with FreeSkeletonMatrices.
    const kinetra::SkeletonMatrixPose* GetSkeletonMatrices(int32_t rootBone, kinetra::float4& rootRotation,
                                                           kinetra::SkeletonMatrixPose*& temporary);
    static void FreeSkeletonMatrices(kinetra::SkeletonMatrixPose* temporary);
    // --- recorder ---
    // Starts recording a frame at each end of update into frameCount slots (a ring; 0 unbounded),
    // dropping what was recorded. Native entry: the script surface has no recorder controls.
    void StartRecording(int32_t frameCount);
    void StopRecording();
    bool IsRecording() const { return m_RecorderMode == kRecorderRecording && m_Speed >= 0.0f; }
    // The end of update's frame: the avatar and controller memories, m_Speed times deltaTime on.
    void RecordPlaybackFrame(float deltaTime);
    // Playback: each update shows the recorded frame at the playback time instead of advancing the
    // controller; the time stays where SetPlaybackTime puts it (from the last frame recorded). A
    // recording at a negative speed plays back too, its time moving by m_Speed times each delta.
    // Native entries, as the recording's.
    void StartPlayback();
    void StopPlayback();
    bool IsInPlayback() const
    {
        return m_RecorderMode == kRecorderPlayback || (m_RecorderMode == kRecorderRecording && m_Speed < 0.0f);
    }
    float GetPlaybackTime() const { return m_PlaybackTime; }
    void SetPlaybackTime(float time) { m_PlaybackTime = time; }
    // A playback update's prepare setup: the frame at the playback time (moved by the update's delta
    // in a negative-speed recording) restored into the avatar and controller memories. Returns the
    // evaluation delta: what the found frame falls short of the playback time, divided by m_Speed
    // (which the state machines multiply it by); 0 without a frame and outside the recording.
    float RestorePlaybackFrame(float deltaTime);
    AvatarPlayback& GetAvatarPlayback() { return m_AvatarPlayback; }

    // The skin-matrix job a renderer scheduled on the skeleton (IAnimation::GetSkinMatricesFence).
    JobFence& GetSkinMatricesFence() { return m_SkinMatricesFence; }

    // --- graph ---
    PlayableGraphHandle GetGraphHandle() const { return m_Graph; }
    PlayableOutputHandle GetOutputHandle() const { return m_Output; }
    const dynamic_array<AnimatorBoundOutput>& GetBoundOutputs() const { return m_BoundOutputs; }
    // Called by an animation output whose target becomes, stays or stops being this animator.
    void AddBoundOutput(AnimationPlayableOutput& output) override;
    void RemoveBoundOutput(AnimationPlayableOutput& output) override;
    void OnBoundOutputSourceChanged(AnimationPlayableOutput& output) override;
    // Before the batch steps: a connection made in a bound subtree since the last binding (not one a
    // playable made for itself) binds the controller and the bound outputs again.
    void RebindChangedSubtrees() override;
    // The root playables of the bound outputs whose source is alive, in list order.
    void GetAnimationRoots(dynamic_array<AnimationPlayable*>& roots) const;
    // The objects that hear this animator's changes (forwarded motion messages).
    AnimationAssetUsers& GetUsers() { return m_Users; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }

    // --- visibility ---
    bool IsVisible() const { return m_Visible; }
    // Watches the renderers of the hierarchy (none in culling mode 0, which is always visible).
    void UpdateVisibilityWatch();
    void SetVisible(bool visible);
    const dynamic_array<int32_t>& GetWatchedRenderers() const { return m_WatchedRenderers; }
    // Bound sources are paused while culled in mode 2 and play otherwise (while the world plays).
    void UpdateSourcesPausedState();
    // Called when the animator becomes visible again in mode 2 or its pending update must run now:
    // the batch update of the animation share that evaluates bound outputs.
    using ImmediateUpdate = void (*)(Animator& animator, bool prepare, bool write);
    static void SetImmediateUpdate(ImmediateUpdate update);

    // The CRC-32 of the UTF-8 text as a signed int; 0 for null and for the empty text. Any thread.
    static int32_t StringToHash(const char* utf8);

    // Each call reaches every controller playable of the animator's outputs; a read answers from the
    // first. A trigger set twice is still one pending trigger.
    AnimatorParameterStatus SetTrigger(int32_t nameHash);
    AnimatorParameterStatus ResetTrigger(int32_t nameHash);
    AnimatorParameterStatus SetBool(int32_t nameHash, bool value);
    AnimatorParameterStatus SetInteger(int32_t nameHash, int32_t value);
    AnimatorParameterStatus SetFloat(int32_t nameHash, float value);
    // The value is 0 (false) unless the status is Done.
    AnimatorParameterStatus GetBool(int32_t nameHash, bool& value) const;
    AnimatorParameterStatus GetInteger(int32_t nameHash, int32_t& value) const;
    AnimatorParameterStatus GetFloat(int32_t nameHash, float& value) const;
    // False for a parameter that cannot be read.
    bool GetBool(int32_t nameHash) const;
    bool IsTriggerSet(int32_t nameHash) const { return GetBool(nameHash); }
    const dynamic_array<Call>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

    // Binding another controller gives the animator a new controller playable (its parameters start
    // from the controller's defaults, its layers from their default states); null unbinds. The same
    // controller again changes nothing.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const override;
    Behaviour& GetBehaviour() override { return *this; }
    // The controller playable the animator made for its controller; null when there is none.
    AnimatorControllerPlayable* GetControllerPlayable() const;

    // Asks every layer (layer -1: the first layer holding the state) to play the state of that name
    // or path hash from the normalised time (negative infinity: from its start, and not at all when it
    // plays already) at the next update, on every controller playable. Nothing happens unless the
    // animator is active with its controller playable; an unknown layer or state is warned of.
    void Play(int32_t stateHash, int32_t layer, float normalizedTime);
    // False outside a blend, for an unknown layer (warned of) and without a controller playable.
    bool IsInTransition(int32_t layer) const;
    // From the first controller playable: false (info untouched) without one, for an unknown layer
    // (warned of), for Next outside a blend and for another kind.
    bool GetAnimatorStateInfo(int32_t layer, AnimatorStateInfoIndex which, AnimatorStateInfo& info) const;
    // One update of deltaTime seconds, whether or not the animator is enabled: the controller
    // playable's state machines advance, then the batch update evaluates and writes every output bound
    // to it (and sends the state behaviours' messages and the clips' events).
    void Update(float deltaTime);
    using Behaviour::Update; // the behaviour's per-frame hook, which an animator leaves empty
    // The state behaviours of every controller playable hear the messages of the last update that the
    // mask lets through (kMessageState... bits), for one layer or every layer (-1), as their states'
    // controllers recorded them; whether a behaviour method ran. Main thread.
    bool SendStateMachineBehaviourMessages(int32_t messageMask, int32_t layerFilter);
    // After an update: the controller playables leave their first advanced frame behind.
    void MarkControllerPlayablesAdvanced();
    // The root motion of the last prepare pass: zero and the identity when the clips gave none.
    const Vector3f& GetDeltaPosition() const { return m_DeltaPosition; }
    const Quaternionf& GetDeltaRotation() const { return m_DeltaRotation; }

    // Enabled animators of active game objects play their graph, whose animation output the director
    // hands to the batch update at its animation stages (AnimatorUpdate.h). Disabling pauses it
    // where it is.
    void AddToManager() override;
    void RemoveFromManager() override;

protected:
    ~Animator() override;

private:
    friend struct AnimatorBindingAccess;
    friend struct AnimatorBatchAccess;
    void CreateGraph();
    // The graph exists and plays while the world plays (a controller is assigned).
    void StartGraph();
    void DestroyGraphIfUnused();
    void StopWatchingRenderers();
    void BindController();
    void UnbindController();
    void PrepareBoundOutputs();
    void RefreshBindingContext();
    void RebuildControllerPlayables();
    void RestoreDefaultValues();
    void ReleaseRenderersToReset();
    // The avatar memory's root placement from the game object's world transform.
    void ReadAvatarPlacement();
    // A controller, a clip of a bound subtree or the stream handles' clip: what binding needs.
    bool HasAnimationToBind();
    static void OnRendererEvent(void* userData, Object* renderer, ObjectEventKind kind);

    const AnimatorController* ResolveController() const;
    // Makes the graph and the controller playable when a controller is assigned and there is none.
    void CreateControllerPlayable();
    template <class Operation> AnimatorParameterStatus SetOnControllerPlayables(Operation operation);
    AnimatorControllerPlayable* FirstControllerPlayable() const;
    void Record(CallKind kind, int32_t nameHash, bool value, int32_t intValue = 0, float floatValue = 0.0f);

    PPtr<Avatar> m_Avatar;
    PPtr<RuntimeAnimatorController> m_Controller;
    AnimatorCulling m_CullingMode = AnimatorCulling::kAnimateAlways;
    AnimatorUpdateTiming m_UpdateMode = AnimatorUpdateTiming::kUpdateNormal;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;

    bool m_Initialized = false;
    bool m_Visible = true;
    bool m_HasEvents = false;
    bool m_FireEvents = true;
    bool m_HasStateMachineBehaviours = false;
    uint8_t m_CallbackFlags = 0;
    int32_t m_BindingGeneration = 2;
    int32_t m_IKPassCount = 0;
    static constexpr int32_t kRecorderOff = 0;
    static constexpr int32_t kRecorderPlayback = 1;
    static constexpr int32_t kRecorderRecording = 2;
    int32_t m_RecorderMode = kRecorderOff;
    float m_PlaybackTime = 0.0f;
    AvatarPlayback m_AvatarPlayback{kMemAnimation};
    int32_t m_AvatarRootCache = 0; // instance ID of the cached avatar root, 0 for none
    float m_Speed = 1.0f;
    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_DeltaRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    int64_t m_LiveBindingBlocks = 0;
    AnimatorAvatarData* m_AvatarData = nullptr;
    AnimatorControllerBindings* m_ControllerBindings = nullptr;
    AnimationBindingContext m_BindingContext;
    AnimationStreamHandles m_StreamHandles;
    AnimationPassInput m_PassInput;
    kinetra::ValueArray* m_SavedDefaultValues = nullptr;
    PlayableGraphHandle m_Graph;
    PlayableOutputHandle m_Output;
    PlayableHandle m_ControllerPlayable; // null while there is none
    dynamic_array<AnimatorBoundOutput> m_BoundOutputs{kMemAnimation};
    dynamic_array<AnimationPlayable*> m_ControllerPlayables{kMemAnimation};
    dynamic_array<AnimationClip*> m_Clips{kMemAnimation};
    dynamic_array<int32_t> m_ClipIDs{kMemAnimation}; // to leave the user lists of clips still alive
    dynamic_array<int32_t> m_WatchedRenderers{kMemAnimation};
    dynamic_array<int32_t> m_RenderersToReset{kMemAnimation};
    AnimationAssetUsers m_Users;
    dynamic_array<Call> m_Calls{kMemAnimation};
    JobFence m_SkinMatricesFence;
};
