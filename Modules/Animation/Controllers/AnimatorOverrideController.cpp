/*
 * Presents another controller's state graph with some of its clips replaced. Questions about the
 * graph, its names and its behaviours are passed down to the base, which may itself be an
 * override, while clip questions are answered from two lists computed on demand from the base's
 * clips and the override pairs. The animation set bindings are built from those lists on load or
 * at the first request. A message that the base or a clip has changed drops lists and bindings
 * together and is passed on to this controller's users. Walks along the chain share one flag per
 * controller, which stops them when controllers refer to each other in a loop.
 */
#include "Modules/Animation/Controllers/AnimatorOverrideController.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(AnimatorOverrideController, 221, "", TypeFlags::None)

namespace AnimatorOverrideControllerCpp
{
// Marks a walk down the chain of bases; a second walk through the same controller (a loop) is refused.
class ChainWalk
{
public:
    // m_Entered takes the old value of the flag before the body sets it. If A is based on B and B
    // on A, a walk from A marks A, then B, and is refused on returning to A, where the caller
    // carries on as if there were no base.
    explicit ChainWalk(bool& walking) : m_Walking(walking), m_Entered(!walking) { m_Walking = true; }
    ~ChainWalk()
    {
        // Only the walk that set the flag clears it. If a refused walk cleared it, the controller
        // would look free while the outer walk was still running.
        if (m_Entered)
            m_Walking = false;
    }
    // A copy would clear the flag a second time, possibly during a later walk.
    ChainWalk(const ChainWalk&) = delete;
    ChainWalk& operator=(const ChainWalk&) = delete;
    explicit operator bool() const { return m_Entered; }

private:
    bool& m_Walking;
    bool m_Entered;
};

// One handler serves all three messages; it ignores their contents because the response is to drop
// everything derived, whatever changed.
void OnModified(Object* receiver, int32_t, MessageData*)
{
    static_cast<AnimatorOverrideController*>(receiver)->OnBaseOrClipModified();
}
} // namespace AnimatorOverrideControllerCpp

using AnimatorOverrideControllerCpp::ChainWalk;

AnimatorOverrideController::AnimatorOverrideController(MemLabelId label, ObjectCreationMode mode)
    : RuntimeAnimatorController(label, mode), m_Clips(kMemDynamicArray), m_Allocator(label), m_OriginalClips(label),
      m_EffectiveClips(label)
{
}

AnimatorOverrideController::~AnimatorOverrideController()
{
    // Done in the body, while m_Allocator still exists; members are destroyed only after it.
    DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    m_AnimationSetBindings = nullptr;
}

void AnimatorOverrideController::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyAnimatorController,
                                    &AnimatorOverrideControllerCpp::OnModified, nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidModifyMotion, &AnimatorOverrideControllerCpp::OnModified,
                                    nullptr);
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidDeleteMotion, &AnimatorOverrideControllerCpp::OnModified,
                                    AnimationClip::GetTypeStatic());
}

void AnimatorOverrideController::PreDestroyCleanup()
{
    // Leaves the base's user list before the base class cleanup runs, so the base no longer counts
    // this controller among its users.
    LeaveBase();
    Super::PreDestroyCleanup();
}

void AnimatorOverrideController::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    JoinBase();
    // Users are told before the bindings are built. One that asks for them while handling the
    // message causes the build through GetAnimationSetBindings, and the test below then avoids
    // doing it twice.
    NotifyControllerUsers(kOnDidModifyAnimatorController);
    if (m_AnimationSetBindings == nullptr)
        BuildAnimationSetBindings();
}

void AnimatorOverrideController::JoinBase()
{
    RuntimeAnimatorController* base = m_Controller;
    if (base == nullptr)
        return;
    // Leaving first keeps this controller from being registered twice when it is awakened again.
    // It also handles a changed m_Controller, since m_LinkedBase remembers the base that was
    // really joined.
    LeaveBase();
    base->AddUser(*this);
    m_LinkedBase = base;
}

// Works from m_LinkedBase, not m_Controller, because a read may already have replaced the latter.
// With a null link there is nobody to leave, so repeated calls are harmless.
void AnimatorOverrideController::LeaveBase()
{
    if (RuntimeAnimatorController* linked = m_LinkedBase)
        linked->RemoveUser(*this);
    m_LinkedBase = PPtr<RuntimeAnimatorController>();
}

// A controller that names itself as its base is treated as having none. Longer loops are caught by
// ChainWalk.
RuntimeAnimatorController* AnimatorOverrideController::GetBase() const
{
    RuntimeAnimatorController* base = m_Controller;
    return base != this ? base : nullptr;
}

// This walk goes up through the users, not down to the base. The flag stays set while they are
// notified, so a message that travels round a loop back to this controller is dropped.
void AnimatorOverrideController::OnBaseOrClipModified()
{
    ChainWalk walk(m_Walking);
    if (!walk)
        return;
    // Nothing is rebuilt here; with the bindings null, a later GetAnimationSetBindings builds
    // them.
    ClearAnimationSetBindings(NotificationReason::kDestroyed);
    NotifyControllerUsers(kOnDidModifyAnimatorController);
}

// Compares instance IDs only, so the clips need not be resolved. If an original is listed twice
// the first pair wins. The result points into m_Clips and is valid only until that list changes.
const AnimationClipOverride* AnimatorOverrideController::FindOverride(const PPtr<AnimationClip>& original) const
{
    const auto found = std::find_if(m_Clips.begin(), m_Clips.end(), [&](const AnimationClipOverride& pair) {
        return pair.m_OriginalClip.GetInstanceID() == original.GetInstanceID();
    });
    return found != m_Clips.end() ? &*found : nullptr;
}

// Keeps the length and order of the base's list, duplicates and nulls included, because the
// graph's leaves refer to clips by position. With base clips [A, B, A] and A replaced by X, the
// result is [X, B, X]. The list is cached until ClearAnimationSetBindings.
const dynamic_array<PPtr<AnimationClip>>& AnimatorOverrideController::GetEffectiveClips() const
{
    ChainWalk walk(m_Walking);
    RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    if (!m_EffectiveClips.empty() || base == nullptr)
        return m_EffectiveClips;
    // For a base that is itself an override these are its effective clips, so overrides stack: if
    // the base turns A into X, a pair here must name X, not A, as its original.
    const dynamic_array<PPtr<AnimationClip>> originals = base->GetAnimationClipsCopy();
    m_EffectiveClips.reserve(originals.size());
    for (const PPtr<AnimationClip>& original : originals)
    {
        const AnimationClipOverride* pair = FindOverride(original);
        // A pair whose override does not resolve to a clip counts as no override, and the original
        // keeps playing.
        const bool replaced = pair != nullptr && static_cast<AnimationClip*>(pair->m_OverrideClip) != nullptr;
        m_EffectiveClips.push_back(replaced ? pair->m_OverrideClip : original);
    }
    return m_EffectiveClips;
}

const dynamic_array<PPtr<AnimationClip>>& AnimatorOverrideController::GetOriginalClips() const
{
    ChainWalk walk(m_Walking);
    RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    if (!m_OriginalClips.empty() || base == nullptr)
        return m_OriginalClips;
    const dynamic_array<PPtr<AnimationClip>> originals = base->GetAnimationClipsCopy();
    m_OriginalClips.assign(originals.begin(), originals.end());
    // std::unique removes only neighbouring equals, so the references are sorted by instance ID
    // first. IDs 7, 3, 7 become 3, 7, 7 and then 3, 7.
    std::sort(m_OriginalClips.begin(), m_OriginalClips.end(),
              [](const PPtr<AnimationClip>& a, const PPtr<AnimationClip>& b) {
                  return a.GetInstanceID() < b.GetInstanceID();
              });
    const auto end = std::unique(m_OriginalClips.begin(), m_OriginalClips.end(),
                                 [](const PPtr<AnimationClip>& a, const PPtr<AnimationClip>& b) {
                                     return a.GetInstanceID() == b.GetInstanceID();
                                 });
    // Only ever shrinks the list, so no uninitialised element appears.
    m_OriginalClips.resize_uninitialized(static_cast<size_t>(end - m_OriginalClips.begin()));
    return m_OriginalClips;
}

// Appends one entry for each distinct original, null where there is no pair, so the entries line
// up with GetOriginalClips. For originals [A, B] with only B replaced by X, it appends null, X.
void AnimatorOverrideController::GetDependentClips(dynamic_array<PPtr<AnimationClip>>& clips) const
{
    for (const PPtr<AnimationClip>& original : GetOriginalClips())
    {
        const AnimationClipOverride* pair = FindOverride(original);
        clips.push_back(pair != nullptr ? pair->m_OverrideClip : PPtr<AnimationClip>());
    }
}

void AnimatorOverrideController::BuildAnimationSetBindings()
{
    ClearAnimationSetBindings(NotificationReason::kOverrideRebinding);
    RuntimeAnimatorController* base = GetBase();
    // A base built in code compiles its graph during this call, so the clips read below belong to
    // the graph that will be played.
    if (base != nullptr && GetControllerConstant(true) != nullptr)
    {
        RegisterClipDependencies();
        m_AnimationSetBindings = CreateAnimationSetBindings(GetEffectiveClips(), m_Allocator);
        return;
    }
    m_Clips.clear_dealloc();
}

void AnimatorOverrideController::ClearAnimationSetBindings(NotificationReason reason)
{
    // Listeners are told first, while the bindings they may be using still exist. They are told
    // even when there are no bindings to destroy.
    Notify(GetChangeCallbacks(), reason);
    // Both lists derive from the base's clips and go stale together with the bindings. References
    // handed out earlier by GetOriginalClips and GetEffectiveClips must not be used after this.
    m_OriginalClips.clear_dealloc();
    m_EffectiveClips.clear_dealloc();
    DestroyAnimationSetBindings(m_AnimationSetBindings, m_Allocator);
    m_AnimationSetBindings = nullptr;
}

const AnimationSetBindings* AnimatorOverrideController::GetAnimationSetBindings()
{
    // If there is no base graph the result stays null, and each later call tries again, notifying
    // the listeners each time.
    if (m_AnimationSetBindings == nullptr)
        BuildAnimationSetBindings();
    return m_AnimationSetBindings;
}

void AnimatorOverrideController::GetAnimationClips(dynamic_array<AnimationClip*>& clips) const
{
    for (const PPtr<AnimationClip>& reference : GetEffectiveClips())
    {
        AnimationClip* clip = reference;
        // Clips the caller already had in the array count as duplicates too, so the array can be
        // passed through several controllers in turn.
        if (clip != nullptr && std::find(clips.begin(), clips.end(), clip) == clips.end())
            clips.push_back(clip);
    }
}

dynamic_array<PPtr<AnimationClip>> AnimatorOverrideController::GetAnimationClipsCopy() const
{
    const dynamic_array<PPtr<AnimationClip>>& effective = GetEffectiveClips();
    dynamic_array<PPtr<AnimationClip>> copy(effective.get_memory_label());
    copy.assign(effective.begin(), effective.end());
    return copy;
}

const AnimatorController* AnimatorOverrideController::GetAnimatorController() const
{
    ChainWalk walk(m_Walking);
    const RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    return base != nullptr ? base->GetAnimatorController() : nullptr;
}

// The base's graph is returned unchanged; replacement works because its clip positions are looked
// up in this controller's own effective list.
const kinetra::ControllerConstant* AnimatorOverrideController::GetControllerConstant(bool rebuild)
{
    ChainWalk walk(m_Walking);
    RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    return base != nullptr ? base->GetControllerConstant(rebuild) : nullptr;
}

const AnimationSet* AnimatorOverrideController::GetClipSet() const
{
    // Asking for the bindings may build them, so this const method can change the cached state and
    // notify listeners.
    const AnimationSetBindings* bindings = const_cast<AnimatorOverrideController*>(this)->GetAnimationSetBindings();
    return bindings != nullptr ? bindings->m_AnimationSet : nullptr;
}

core::string AnimatorOverrideController::GetStringFromID(uint32_t id) const
{
    ChainWalk walk(m_Walking);
    const RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    return base != nullptr ? base->GetStringFromID(id) : core::string(kMemAnimation);
}

const dynamic_array<PPtr<MonoBehaviour>>& AnimatorOverrideController::GetBehaviours() const
{
    // The method returns a reference, so the empty result must outlive the call; one static list
    // serves every controller without a base.
    static const dynamic_array<PPtr<MonoBehaviour>> s_None(kMemAnimation);
    ChainWalk walk(m_Walking);
    const RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    return base != nullptr ? base->GetBehaviours() : s_None;
}

const StateMachineBehaviourVectorDescription& AnimatorOverrideController::GetBehaviourVectorDescription() const
{
    static const StateMachineBehaviourVectorDescription s_None;
    ChainWalk walk(m_Walking);
    const RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    return base != nullptr ? base->GetBehaviourVectorDescription() : s_None;
}

bool AnimatorOverrideController::GetMultiThreadedStateMachine() const
{
    ChainWalk walk(m_Walking);
    const RuntimeAnimatorController* base = walk ? GetBase() : nullptr;
    return base != nullptr && base->GetMultiThreadedStateMachine();
}

template <class TransferFunction> void AnimatorOverrideController::Transfer(TransferFunction& transfer)
{
    // Only the base reference and the override pairs are stored here after the base class's
    // fields. The clip lists, the bindings and the link to the joined base are worked out again
    // after loading.
    Super::Transfer(transfer);
    transfer.Transfer(m_Controller, "m_Controller");
    transfer.Transfer(m_Clips, "m_Clips");
    transfer.Align();
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AnimatorOverrideController)
