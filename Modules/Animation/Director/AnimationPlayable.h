#pragma once
// The base of every playable that produces animation (kind 0): two evaluation passes an animator
// drives (root motion, then animation), the flags that decide when a subtree's per-binding memory is
// rebuilt, and the walks through which an animator learns what a subtree holds. Script playables
// (kind 3) are transparent: an input through one reads that playable's input at the port it feeds.
// Main thread, except the two passes, which run in the animator's evaluation.
#include "Modules/Animation/Director/AnimationPassRecords.h"
#include "Modules/Animation/kinetra/memory/PooledAllocator.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class AnimationBlendTreePlayable;
class AnimationClip;
class AnimationPlayable;
class AnimationClipPlayable;
class AnimationPosePlayable;
class Animator;
struct AnimationClipEventInfo;

// The animation playable a source or input leads to: itself when it is one, else through script
// playables' inputs at the port followed; null for none.
AnimationPlayable* ResolveAnimationPlayable(Playable* playable, int32_t port);

class AnimationPlayable : public Playable
{
public:
    explicit AnimationPlayable(PlayableGraph& graph);
    ~AnimationPlayable() override;

    // A new animation playable of the graph (the graph owns it).
    static AnimationPlayable* Create(PlayableGraph& graph);

    // Marks the connection as a change the bound animators rebind for (also a refused one).
    bool ConnectInput(Playable* source, int32_t index, int32_t sourcePort) override;
    void DestroyCleanup() override;

    virtual void ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                                   AnimationPassOutput& output);
    virtual void ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                                  AnimationPassOutput& output);
    virtual void CollectAnimationClips(dynamic_array<AnimationClip*>& clips);
    // The clips' event spans of the frame; each input's weight scales the weight handed down.
    virtual void CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight);
    virtual void CollectAnimationClipPlayables(dynamic_array<AnimationClipPlayable*>& playables);
    // The weight the last event collection saw (clip playables keep it).
    virtual void SetLastEventWeight(float weight) { static_cast<void>(weight); }
    virtual void CapturePoses(const AnimationBindingContext& context, kinetra::AnimationPassResult* result);
    virtual void CollectAnimatorControllerPlayables(dynamic_array<AnimationPlayable*>& playables);
    // The animator joins the user lists of what the subtree plays.
    virtual void JoinUserLists(Object& animator);
    virtual void AllocateBindings(const AnimationBindingContext& context);
    virtual void DeallocateBindings();
    // Layers a controller playable plays (0 for others): the animator's IK pass count.
    virtual int32_t GetLayerCount() const { return 0; }

    // The animation playable feeding input `index`, through script playables; null for none. Inline:
    // every walk of the graph's evaluation asks it once an input.
    AnimationPlayable* GetAnimationInput(int32_t index) const
    {
        if (index < 0 || index >= GetInputCount())
            return nullptr;
        const PlayableInput& input = GetInput(index);
        Playable* source = input.m_Source;
        if (source == nullptr || source->GetKind() == kPlayableKindAnimation)
            return static_cast<AnimationPlayable*>(source);
        return ResolveAnimationPlayable(source, input.m_SourcePort);
    }
    // This playable as its final class, or null: a virtual call where the evaluation asks every
    // frame, in place of a cast through the class hierarchy (about a hundred instructions each).
    virtual AnimationClipPlayable* AsClipPlayable() { return nullptr; }
    virtual AnimationBlendTreePlayable* AsBlendTreePlayable() { return nullptr; }
    virtual AnimationPosePlayable* AsPosePlayable() { return nullptr; }
    // Whether this playable alone may give the root motion or move the root (a clip with root curves or
    // one animating the root's own transform, an offset of the root): kinds that only blend or hold
    // their inputs' results answer false.
    virtual bool MayMoveRoot() const { return true; }
    // Whether any playable of the subtree may move the root (script playables count as ones that may).
    // Kept with the count of root movers joined to any graph it was found at: a playable that may move
    // the root joins only through a connection or a clip's binding, both of which advance that count,
    // so a subtree found free of them stays free until it changes.
    bool SubtreeMayMoveRoot();
    // The same, found afresh (after the subtree's bindings were rebuilt).
    bool RefreshSubtreeMayMoveRoot();
    void RequestRebind();
    // Up through output 0 while a playable has exactly one output: the top-most animation playable.
    static AnimationPlayable* FindRebindRoot(Playable* start);
    // A playable's own inner connection, which does not make the animators rebind.
    static bool ConnectInternal(Playable* source, Playable* destination, int32_t sourcePort, int32_t destinationInput);

    // What script code may not change on this playable (the kPlayableCannot... bits).
    void SetPlayableRestrictions(uint32_t restrictions) { SetRestrictions(restrictions); }
    bool GetInputsChanged() const { return m_InputsChanged; }
    void ClearInputsChanged() { SetInputsChanged(false); }
    bool GetCaptureRequested() const { return m_CaptureRequested; }
    void SetCaptureRequested(bool requested) { m_CaptureRequested = requested; }
    bool GetRebindRequested() const { return m_RebindRequested; }
    bool GetDescendantRebindRequested() const { return m_DescendantRebindRequested; }
    void ClearDescendantRebindRequested() { m_DescendantRebindRequested = false; }
    bool GetBindingsAllocated() const { return m_BindingsAllocated; }
    // Any playable of the subtree (this one included) had an input connected.
    bool SubtreeInputsChanged() const;
    // Some animation playable of any graph has its inputs-changed flag set. Every animator asks
    // SubtreeInputsChanged each frame; with no flag set anywhere the answer is known without the walk.
    static bool AnyInputsChanged() { return s_InputsChangedCount.load(std::memory_order_relaxed) != 0; }

    // The subtree's reallocation before an evaluation (only playables flagged or never allocated),
    // and the unconditional one of a full rebind.
    void ReallocateSubtree(const AnimationBindingContext& context);
    void RebindSubtree(const AnimationBindingContext& context);
    // DeallocateBindings on every playable of the subtree.
    void DeallocateSubtree();

protected:
    kinetra::memory::PooledAllocator m_Allocator;

private:
    // The flag and the count of set flags change together (a capture may clear it on a job worker).
    void SetInputsChanged(bool changed);
    static std::atomic<int32_t> s_InputsChangedCount;
    bool WalkMayMoveRoot() const;

protected:
    // Called when a playable that may move the root joins a graph: the subtrees' answers are asked again.
    static void NoteRootMoverJoined() { s_RootMoversJoined.fetch_add(1, std::memory_order_relaxed); }

private:
    static std::atomic<uint32_t> s_RootMoversJoined;
    // The count SubtreeMayMoveRoot last found its answer at; the count starts above it.
    uint32_t m_RootMoversSeen = 0;
    bool m_SubtreeMayMoveRoot = true;

    bool m_InputsChanged = false;
    bool m_CaptureRequested = false;
    bool m_RebindRequested = false;
    bool m_DescendantRebindRequested = false;
    bool m_BindingsAllocated = false;
};
