#pragma once
// Animation (class ID 111): the legacy animation component. It plays a list of legacy clips on its
// game object without a controller: one AnimationState per clip, started, cross-faded, queued (as
// " - Queued Clone" states destroyed once they stop) and stopped. Each frame the animation manager
// hands it the game time; it advances the enabled states, plays due queue entries, then blends the
// states' curves by layer and weight (additive states on top) and writes them through the curve
// bindings (AnimationBinder.h). It can animate only while a renderer below it is visible, and can run
// in the fixed step. Stored as "Animation" version 3 (the bool "m_AnimateOnlyIfVisible" of version 2
// reads as the culling type). Main thread.
#include "Modules/Animation/Legacy/AnimationBinder.h"
#include "Modules/Animation/Legacy/AnimationManager.h"
#include "Modules/Animation/Legacy/AnimationState.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/ObjectEvent.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;
class Renderer;
class Transform;
class TransferNameConversions;

enum class AnimationCullingType : int32_t
{
    kAlwaysAnimate = 0,
    kBasedOnRenderers = 1,
};

// Play modes: the other states of the played state's layer, or of every layer, make way.
namespace LegacyPlayMode
{
inline constexpr int32_t kStopSameLayer = 0;
inline constexpr int32_t kQueue = 1; // PlayState only: behind the others of its layer
inline constexpr int32_t kStopAll = 4;
inline constexpr int32_t kAllLayersBit = 4;
} // namespace LegacyPlayMode

// Queue modes: wait until the playing states are about to end, or start at once.
namespace LegacyQueueMode
{
inline constexpr int32_t kCompleteOthers = 0;
inline constexpr int32_t kPlayNow = 2;
} // namespace LegacyQueueMode

class Animation final : public Behaviour, public LegacyAnimationClient
{
    QUARN_DECLARE_OBJECT(Animation, Behaviour)
    // "m_Animation", "m_Animations" (aligned), "m_WrapMode", "m_PlayAutomatically",
    // "m_AnimatePhysics" (aligned), "m_CullingType".
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kStoredVersion = 3;
    // At most this many states blend through the cache of active states.
    static constexpr size_t kMaxCachedStates = 32;

    struct QueuedState
    {
        int32_t playMode = 0;
        float fadeLength = 0;
        AnimationState* state = nullptr;
    };

    Animation(MemLabelId label, ObjectCreationMode mode);

    // The clip hook and the field renames; the hook goes at clean-up.
    static void InitializeClass();
    static void CleanupClass();
    static void RegisterNameConversions(TransferNameConversions& table);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void PreDestroyCleanup() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- stored settings ---
    AnimationClip* GetClip() const;
    void SetClip(AnimationClip* clip) { m_Animation = clip; }
    const dynamic_array<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    // Replaces the clip list; the states are rebuilt at the next access.
    void SetClips(const dynamic_array<PPtr<AnimationClip>>& clips);
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool play) { m_PlayAutomatically = play; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool animatePhysics);
    AnimationCullingType GetCullingType() const { return m_CullingType; }
    void SetCullingType(AnimationCullingType type);

    // --- states ---
    // Builds the states when there are none and there are clips.
    void EnsureStates();
    size_t GetStateCount()
    {
        EnsureStates();
        return m_AnimationStates.size();
    }
    // Null past the count.
    AnimationState* GetStateAtIndex(size_t index);
    // The first state of that name, null when none.
    AnimationState* FindState(const char* name);
    const dynamic_array<AnimationState*>& GetStates() const { return m_AnimationStates; }

    // --- playing ---
    void PlayState(AnimationState& state, int32_t playMode);
    void CrossFadeState(AnimationState& state, float fadeLength, int32_t playMode, bool clearQueue);
    // Fades the state to the target weight over the length, leaving the others alone.
    void BlendState(AnimationState& state, float targetWeight, float fadeLength);
    AnimationState* QueueState(AnimationState& state, float fadeLength, int32_t queueMode, int32_t playMode);
    AnimationState* CloneQueuedState(AnimationState& state);
    void StopAll();
    void StopState(AnimationState& state) { state.Stop(); }
    void RewindAll();
    bool PlayDefaultClip(int32_t playMode);
    bool IsPlaying();
    const dynamic_array<QueuedState>& GetQueue() const { return m_Queue; }
    // The layers whose states are kept at one normalized time.
    void SyncLayer(int32_t layer);
    void SyncLayerTime(int32_t layer);

    // --- the frame ---
    void UpdateAnimation(double globalTime) override;
    // Binds when needed, blends the states at their current times and writes.
    void Sample();
    // The game time the states are enabled and queued at: the time manager's, 0 without one.
    double CurrentTime() const;

    // --- culling ---
    bool IsVisible() const { return m_IsVisible; }
    void SetVisible(bool visible);
    void RecomputeVisibility();
    void RegisterRendererCallbacks();
    const dynamic_array<int32_t>& GetCullingRenderers() const { return m_CullingRenderers; }
    bool IsInManagerList() const { return m_InManagerList; }

    // --- what tests and the script API read ---
    const dynamic_array<LegacyBoundCurve>& GetBoundCurves() const { return m_BoundCurves; }
    const dynamic_array<Transform*>& GetAffectedRootTransforms() const { return m_AffectedRootTransforms; }
    // The transforms the last binding marked as animated.
    const dynamic_array<Transform*>& GetAnimatedTransforms() const { return m_AnimatedTransforms; }
    int32_t GetDirtyMask() const { return m_DirtyMask; }
    size_t GetActiveStateCount() const { return m_ActiveStateCount; }
    // Whether the last sampling went through the cache of active states.
    bool GetLastSampleUsedCache() const { return m_LastSampleUsedCache; }
    dynamic_array<PPtr<Object>>& GetOwnedObjects() { return m_OwnedObjects; }

protected:
    ~Animation() override;

private:
    void RebindAll();
    void DestroyStates();
    void FreeBoundCurves();
    void SortStates();
    void UpdateQueue(bool& samplingNeeded);
    void ComputeTimeLeft(int32_t layer, float& all, float& oneLayer) const;
    void BlendCachedStates();
    void BlendAllStates();
    void ApplyAdditiveStates();
    void BlendRecord(size_t record, AnimationState* const* states, const float* weights, size_t count, bool skipWeak,
                     Object*& pendingNotify);
    uint64_t TransformChangeMask() const;
    void UnregisterRendererCallbacks();
    static void OnRendererEvent(void* userData, Object* renderer, ObjectEventKind kind);
    bool ShouldBeListed() const;

    PPtr<AnimationClip> m_Animation;
    dynamic_array<PPtr<AnimationClip>> m_Animations{kMemAnimation};
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    AnimationCullingType m_CullingType = AnimationCullingType::kAlwaysAnimate;

    dynamic_array<AnimationState*> m_AnimationStates{kMemAnimation};
    dynamic_array<LegacyBoundCurve> m_BoundCurves{kMemAnimation};
    AnimationState* m_ActiveStates[kMaxCachedStates] = {};
    size_t m_ActiveStateCount = 0;
    int32_t m_DirtyMask = 0;
    dynamic_array<QueuedState> m_Queue{kMemAnimation};
    dynamic_array<int32_t> m_SyncedLayers{kMemAnimation};
    dynamic_array<Transform*> m_AffectedRootTransforms{kMemAnimation};
    dynamic_array<Transform*> m_AnimatedTransforms{kMemAnimation};
    dynamic_array<int32_t> m_CullingRenderers{kMemAnimation};
    dynamic_array<PPtr<Object>> m_OwnedObjects{kMemAnimation};
    bool m_IsVisible = false;
    bool m_InManagerList = false;
    bool m_ListedFixed = false;
    bool m_LastSampleUsedCache = false;
};
