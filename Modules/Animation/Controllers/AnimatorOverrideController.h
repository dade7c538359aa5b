#pragma once
// AnimatorOverrideController (class ID 221): plays its base controller (an animator controller or
// another override) with some of the base's clips replaced. Everything but the clips (graph, names,
// behaviours) is the base's; it owns the replacement pairs, the clip list that results and the clip
// bindings built for that list under its own memory label. It joins its base's users and its
// replacement clips' users; any of their changes clears what it built and is passed on to its own
// users ("OnDidModifyAnimatorController"), so chains of overrides hear the innermost controller.
// Derived data is rebuilt on demand. Main thread.
#include "Modules/Animation/Controllers/RuntimeAnimatorController.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

struct AnimationSetBindings;

// One replacement: the base's clip and the clip played in its place (null or gone: not replaced).
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    static const char* GetTypeString() { return "AnimationClipOverride"; }
    static constexpr bool kMayHoldReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};

class AnimatorOverrideController final : public RuntimeAnimatorController
{
    QUARN_DECLARE_OBJECT(AnimatorOverrideController, RuntimeAnimatorController)
    // m_Name, "m_Controller", "m_Clips"; the remap visits the base and both clips of every pair.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode);
    // Registers the handlers of the base's and the clips' messages.
    static void InitializeClass();

    // --- Object ---
    // Leaves the base's users, then the base part tells its own users.
    void PreDestroyCleanup() override;
    // Joins the base's users, tells its own users and builds the bindings when there are none.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // For builders (the data builder, tests): what a load would set; AwakeFromLoad follows.
    void SetController(RuntimeAnimatorController* controller) { m_Controller = controller; }
    void SetClipOverrides(const dynamic_array<AnimationClipOverride>& clips) { m_Clips = clips; }
    RuntimeAnimatorController* GetController() const { return m_Controller; }

    // The base's clip list with the replacements applied: same length and order, duplicates kept.
    // Kept until cleared; an empty result is recomputed on every call.
    const dynamic_array<PPtr<AnimationClip>>& GetEffectiveClips() const;
    // Clears, then builds from a base with a graph; without one the pairs are emptied.
    void BuildAnimationSetBindings();
    // Tells the change callbacks (reason), then drops the caches and the bindings.
    void ClearAnimationSetBindings(NotificationReason reason);
    bool HasAnimationSetBindings() const { return m_AnimationSetBindings != nullptr; }
    // The handlers' work: clear (the base or a clip changed) and pass it on to the users.
    void OnBaseOrClipModified();

    // --- RuntimeAnimatorController ---
    // The effective clips that resolve, each once.
    void GetAnimationClips(dynamic_array<AnimationClip*>& clips) const override;
    const AnimatorController* GetAnimatorController() const override;
    // Per distinct clip of the base, the replacement of its first pair (null without one), unresolved.
    void GetDependentClips(dynamic_array<PPtr<AnimationClip>>& clips) const override;
    const dynamic_array<AnimationClipOverride>* GetClipOverrides() const override { return &m_Clips; }
    const kinetra::ControllerConstant* GetControllerConstant(bool rebuild) override;
    const AnimationSet* GetClipSet() const override;
    // The bindings of the effective list, built first when there are none (null without a usable base).
    const AnimationSetBindings* GetAnimationSetBindings() override;
    core::string GetStringFromID(uint32_t id) const override;
    // Without a base: empty.
    const dynamic_array<PPtr<MonoBehaviour>>& GetBehaviours() const override;
    const StateMachineBehaviourVectorDescription& GetBehaviourVectorDescription() const override;
    bool GetMultiThreadedStateMachine() const override;
    dynamic_array<PPtr<AnimationClip>> GetAnimationClipsCopy() const override;

protected:
    ~AnimatorOverrideController() override;

private:
    // The base, or null when it does not resolve or leads back here (a stored loop plays nothing).
    RuntimeAnimatorController* GetBase() const;
    const dynamic_array<PPtr<AnimationClip>>& GetOriginalClips() const;
    const AnimationClipOverride* FindOverride(const PPtr<AnimationClip>& original) const;
    void JoinBase();
    void LeaveBase();

    PPtr<RuntimeAnimatorController> m_Controller;
    dynamic_array<AnimationClipOverride> m_Clips;
    AnimationSetBindings* m_AnimationSetBindings = nullptr;
    kinetra::memory::HeapAllocator m_Allocator;
    // The base whose users this controller joined (at most one).
    PPtr<RuntimeAnimatorController> m_LinkedBase;
    // The base's clips, each once, by instance ID.
    mutable dynamic_array<PPtr<AnimationClip>> m_OriginalClips;
    mutable dynamic_array<PPtr<AnimationClip>> m_EffectiveClips;
    // Set while a call walks down the chain of bases: a stored loop ends there.
    mutable bool m_Walking = false;
};
