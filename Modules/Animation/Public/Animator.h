#pragma once
// Animator (class ID 95): the component that animates its hierarchy from a controller. It keeps the
// parameters scripts set by name hash (GetCalls records every call), steps its layers of states, binds
// its avatar and its controller's clips (AnimatorBinding.cpp), owns the playable graph "<name>.Animator"
// with the output "AnimatorOuput", takes in every animation output that names it as target, and
// follows its renderers' visibility for culling. Main thread.
#include "Modules/Animation/AnimatorLayerPlayback.h"
#include "Modules/Animation/AnimatorParameterStore.h"
#include "Modules/Animation/Director/AnimationPassRecords.h"
#include "Modules/Animation/Public/AnimatorStateInfo.h"
#include "Modules/Animation/Public/AnimationAssetUsers.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectEvent.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Director/Core/HandleNode.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class AnimationPlayable;
class AnimationPlayableOutput;
class AnimatorController;
class Avatar;
class RuntimeAnimatorController;
class Transform;
struct AnimatorAvatarData;
struct AnimatorControllerBindings;
class CountingAllocator;

// What the animator does while no watched renderer is visible.
enum class AnimatorCulling : int32_t
{
    kAnimateAlways = 0,
    kCullTransformWrites = 1,
    kCullWholeUpdate = 2,
};

// When the animator is updated and on which clock.
enum class AnimatorUpdateTiming : int32_t
{
    kUpdateNormal = 0,
    kAnimatePhysics = 1,
    kUpdateUnscaledTime = 2,
};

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

class Animator final : public Behaviour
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
    AnimatorUpdateTiming GetUpdateMode() const { return m_UpdateMode; }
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
    // Active, with a controller and the controller playable it made (the controller playable's share
    // creates it).
    bool IsActiveWithControllerPlayable() const;
    const AnimatorAvatarData* GetAvatarData() const { return m_AvatarData; }
    const AnimatorControllerBindings* GetControllerBindings() const { return m_ControllerBindings; }
    const AnimationBindingContext& GetBindingContext() const { return m_BindingContext; }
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

    // --- graph ---
    PlayableGraphHandle GetGraphHandle() const { return m_Graph; }
    PlayableOutputHandle GetOutputHandle() const { return m_Output; }
    const dynamic_array<AnimatorBoundOutput>& GetBoundOutputs() const { return m_BoundOutputs; }
    // Called by an animation output whose target becomes, stays or stops being this animator.
    void AddBoundOutput(AnimationPlayableOutput& output);
    void RemoveBoundOutput(AnimationPlayableOutput& output);
    void OnBoundOutputSourceChanged(AnimationPlayableOutput& output);
    // Before the batch steps: a connection made in a bound subtree since the last binding (not one a
    // playable made for itself) binds the controller and the bound outputs again.
    void RebindChangedSubtrees();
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

    // A trigger set twice is still one pending trigger.
    AnimatorParameterStatus SetTrigger(int32_t nameHash);
    AnimatorParameterStatus ResetTrigger(int32_t nameHash);
    AnimatorParameterStatus SetBool(int32_t nameHash, bool value);
    AnimatorParameterStatus SetInteger(int32_t nameHash, int32_t value);
    AnimatorParameterStatus SetFloat(int32_t nameHash, float value);
    AnimatorParameterStatus GetBool(int32_t nameHash, bool& value) const { return m_Parameters.GetBool(nameHash, value); }
    AnimatorParameterStatus GetInteger(int32_t nameHash, int32_t& value) const
    {
        return m_Parameters.GetInteger(nameHash, value);
    }
    AnimatorParameterStatus GetFloat(int32_t nameHash, float& value) const { return m_Parameters.GetFloat(nameHash, value); }
    // False for a parameter never set.
    bool GetBool(int32_t nameHash) const;
    bool IsTriggerSet(int32_t nameHash) const { return m_Parameters.IsTriggerSet(nameHash); }
    const dynamic_array<Call>& GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

    // Binding another controller resets the parameters to its defaults and every layer to its default
    // state (entered at the next step); null unbinds. The same controller again changes nothing.
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;

    // Asks every layer (layer -1) or one layer to play the state of that name or path hash from the
    // normalised time (not a finite number: its start) at the next step. Nothing happens while the
    // animator is disabled or inactive or has no controller; an unknown layer or state is warned of.
    void Play(int32_t stateHash, int32_t layer, float normalizedTime);
    // False outside a blend, for an unknown layer and without a controller.
    bool IsInTransition(int32_t layer) const;
    // False (info untouched) without a controller, before the first step, for an unknown layer (warned
    // of) and for Next outside a blend.
    bool GetAnimatorStateInfo(int32_t layer, AnimatorStateInfoIndex which, AnimatorStateInfo& info) const;
    // One step of deltaTime seconds, whether or not the animator is enabled: its state machines
    // advance, then the batch update evaluates and writes every output bound to it.
    void Update(float deltaTime);
    using Behaviour::Update; // the behaviour's per-frame hook, which an animator leaves empty
    // Each layer's playback advances (AnimatorLayerPlayback), then the state behaviours of the
    // controller's states hear their enters, updates and exits and the clips' animation events go to
    // the game object's script components, in the order the layers made them. Nothing without a
    // controller. The batch update does this for the animator's own output once a frame.
    void AdvanceStateMachines(float deltaTime);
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
    static void OnRendererEvent(void* userData, Object* renderer, ObjectEventKind kind);

    const AnimatorController* ResolveController() const;
    // The playbacks match the controller's layers (a layer added later starts in its default state).
    void SyncLayers(const AnimatorController& controller);
    void Dispatch(const AnimatorController& controller, const dynamic_array<AnimatorNotice>& notices);
    void Record(CallKind kind, int32_t nameHash, bool value, int32_t intValue = 0, float floatValue = 0.0f);

    AnimatorParameterStore m_Parameters;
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
    int32_t m_RecorderMode = 0;
    int32_t m_AvatarRootCache = 0; // instance ID of the cached avatar root, 0 for none
    float m_Speed = 1.0f;
    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_DeltaRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    int64_t m_LiveBindingBlocks = 0;
    AnimatorAvatarData* m_AvatarData = nullptr;
    AnimatorControllerBindings* m_ControllerBindings = nullptr;
    AnimationBindingContext m_BindingContext;
    AnimationPassInput m_PassInput;
    kinetra::ValueArray* m_SavedDefaultValues = nullptr;
    PlayableGraphHandle m_Graph;
    PlayableOutputHandle m_Output;
    PlayableHandle m_ControllerPlayable; // created by the controller playable's share; null until then
    dynamic_array<AnimatorBoundOutput> m_BoundOutputs{kMemAnimation};
    dynamic_array<AnimationPlayable*> m_ControllerPlayables{kMemAnimation};
    dynamic_array<AnimationClip*> m_Clips{kMemAnimation};
    dynamic_array<int32_t> m_ClipIDs{kMemAnimation}; // to leave the user lists of clips still alive
    dynamic_array<int32_t> m_WatchedRenderers{kMemAnimation};
    dynamic_array<int32_t> m_RenderersToReset{kMemAnimation};
    AnimationAssetUsers m_Users;
    dynamic_array<AnimatorLayerPlayback> m_Layers{kMemAnimation};
    dynamic_array<Call> m_Calls{kMemAnimation};
};
