/*
 * Gives an animation playable its default behaviour in a graph: passes, collections and captures
 * are handed on to each animation input, and derived classes override what they treat differently.
 * Bindings are built and released per playable, while rebind requests are noted at the playable
 * and at the root above it, where the evaluation looks for them. Two process-wide atomics support
 * this, one counting the playables with changed inputs and one telling when a cached answer about
 * root movement is out of date.
 */
#include "Modules/Animation/Director/AnimationPlayable.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/Director/Core/PlayableGraph.h"

AnimationPlayable::AnimationPlayable(PlayableGraph& graph)
    : Playable(graph, kPlayableKindAnimation), m_Allocator(kMemAnimation)
{
}

std::atomic<int32_t> AnimationPlayable::s_InputsChangedCount{0};
std::atomic<uint32_t> AnimationPlayable::s_RootMoversJoined{1};

AnimationPlayable::~AnimationPlayable()
{
    // Takes a playable that dies with its mark set out of the process-wide count.
    SetInputsChanged(false);
}

void AnimationPlayable::SetInputsChanged(bool changed)
{
    // Keeps the count exact: marking the same playable twice adds one, not two.
    if (m_InputsChanged == changed)
        return;
    m_InputsChanged = changed;
    s_InputsChangedCount.fetch_add(changed ? 1 : -1, std::memory_order_relaxed);
}

AnimationPlayable* AnimationPlayable::Create(PlayableGraph& graph)
{
    AnimationPlayable* playable = NewPagedObject<AnimationPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

bool AnimationPlayable::ConnectInput(Playable* source, int32_t index, int32_t sourcePort)
{
    const bool connected = Playable::ConnectInput(source, index, sourcePort);
    SetInputsChanged(true);
    // A source that is not an animation playable is taken as a possible mover without looking
    // behind it.
    if (source != nullptr &&
        (source->GetKind() != kPlayableKindAnimation || static_cast<AnimationPlayable*>(source)->WalkMayMoveRoot()))
        NoteRootMoverJoined();
    return connected;
}

// Errs towards true: a null input is passed over, but any source of another kind answers yes at
// once.
bool AnimationPlayable::WalkMayMoveRoot() const
{
    if (MayMoveRoot())
        return true;
    for (int32_t i = 0; i < GetInputCount(); ++i)
    {
        const Playable* source = GetInput(i).m_Source;
        if (source == nullptr)
            continue;
        if (source->GetKind() != kPlayableKindAnimation ||
            static_cast<const AnimationPlayable*>(source)->WalkMayMoveRoot())
            return true;
    }
    return false;
}

bool AnimationPlayable::SubtreeMayMoveRoot()
{
    // The cached answer holds while the process-wide number is unchanged: seen 4 against a current
    // 5 means a new walk. Changes that do not move the number need RefreshSubtreeMayMoveRoot,
    // which OutputsMayMoveRoot calls after a rebuild.
    if (m_RootMoversSeen != s_RootMoversJoined.load(std::memory_order_relaxed))
        return RefreshSubtreeMayMoveRoot();
    return m_SubtreeMayMoveRoot;
}

bool AnimationPlayable::RefreshSubtreeMayMoveRoot()
{
    // Read before the walk: a mover joining during it makes the next question walk again.
    m_RootMoversSeen = s_RootMoversJoined.load(std::memory_order_relaxed);
    m_SubtreeMayMoveRoot = WalkMayMoveRoot();
    return m_SubtreeMayMoveRoot;
}

void AnimationPlayable::DestroyCleanup()
{
    // Releasing here still reaches a derived class's override; from the base destructor the
    // virtual call would no longer do so.
    DeallocateBindings();
    Playable::DestroyCleanup();
}

AnimationPlayable* ResolveAnimationPlayable(Playable* playable, int32_t port)
{
    // Script playables pass animation through: follow the input at the port that was followed. A
    // cycle of script playables ends the walk after as many steps as the graph has playables.
    uint32_t steps = playable != nullptr ? playable->GetGraph().GetPlayableCount() : 0;
    while (playable != nullptr && playable->GetKind() != kPlayableKindAnimation)
    {
        if (steps-- == 0)
            return nullptr;
        if (port < 0 || port >= playable->GetInputCount())
            return nullptr;
        // The source port names the output that was followed, and becomes the input to follow on
        // the next playable.
        const PlayableInput& input = playable->GetInput(port);
        port = input.m_SourcePort;
        playable = input.m_Source;
    }
    // Null when the walk ended at an unconnected input. A playable that is already of the
    // animation kind comes back at once, its port unchecked.
    return static_cast<AnimationPlayable*>(playable);
}

// All inputs get the same record, in input order and without their weights; weighing them is up to
// overrides such as the mixer's.
void AnimationPlayable::ProcessRootMotion(const AnimationBindingContext& context, const AnimationPassInput& input,
                                          AnimationPassOutput& output)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->ProcessRootMotion(context, input, output);
}

void AnimationPlayable::ProcessAnimation(const AnimationBindingContext& context, const AnimationPassInput& input,
                                         AnimationPassOutput& output)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->ProcessAnimation(context, input, output);
}

void AnimationPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectAnimationClips(clips);
}

void AnimationPlayable::CollectAnimationEvents(dynamic_array<AnimationClipEventInfo>& events, float weight)
{
    // Weights multiply on the way down: an input at 0.5 below a playable reached with 0.4 passes
    // on 0.2.
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectAnimationEvents(events, weight * GetInputWeight(i));
}

void AnimationPlayable::CollectAnimationClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectAnimationClipPlayables(playables);
}

void AnimationPlayable::CapturePoses(const AnimationBindingContext& context, kinetra::AnimationPassResult* result)
{
    // A capture takes note of the current inputs, so the mark is cleared here and, through the
    // calls below, in the inputs that use this version.
    SetInputsChanged(false);
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CapturePoses(context, result);
}

void AnimationPlayable::CollectAnimatorControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->CollectAnimatorControllerPlayables(playables);
}

void AnimationPlayable::JoinUserLists(Object& animator)
{
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->JoinUserLists(animator);
}

void AnimationPlayable::AllocateBindings(const AnimationBindingContext& context)
{
    static_cast<void>(context);
    // ReallocateSubtree tests these two flags; a playable that leaves them as they were is rebuilt
    // at each visit.
    m_BindingsAllocated = true;
    m_RebindRequested = false;
}

void AnimationPlayable::DeallocateBindings()
{
    m_BindingsAllocated = false;
}

// Marks this playable and the root above it, but none in between. The evaluation asks only the
// root, so without the second mark a request deep in the graph would go unnoticed.
void AnimationPlayable::RequestRebind()
{
    m_RebindRequested = true;
    AnimationPlayable* root = FindRebindRoot(this);
    if (root != nullptr && root != this)
        root->m_DescendantRebindRequested = true;
}

// Follows single outputs and returns the last animation playable passed, which need not be where
// the walk ends. It stops at a playable with no output or with several, as there is no one way on
// from there.
AnimationPlayable* AnimationPlayable::FindRebindRoot(Playable* start)
{
    AnimationPlayable* root = nullptr;
    for (Playable* current = start; current != nullptr;)
    {
        if (current->GetKind() == kPlayableKindAnimation)
            root = static_cast<AnimationPlayable*>(current);
        if (current->GetOutputCount() != 1)
            break;
        current = current->GetOutput(0);
    }
    return root;
}

bool AnimationPlayable::ConnectInternal(Playable* source, Playable* destination, int32_t sourcePort,
                                        int32_t destinationInput)
{
    const bool connected = destination->GetGraph().Connect(source, sourcePort, destination, destinationInput);
    // Clearing comes after connecting, because ConnectInput sets the mark. Wiring made this way
    // therefore does not count as a change of inputs; a mark that either end had before is dropped
    // too.
    for (Playable* end : {source, destination})
        if (end != nullptr && end->GetKind() == kPlayableKindAnimation)
            static_cast<AnimationPlayable*>(end)->SetInputsChanged(false);
    return connected;
}

bool AnimationPlayable::SubtreeInputsChanged() const
{
    if (!AnyInputsChanged())
        return false;
    if (m_InputsChanged)
        return true;
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (const AnimationPlayable* child = GetAnimationInput(i))
            if (child->SubtreeInputsChanged())
                return true;
    return false;
}

void AnimationPlayable::ReallocateSubtree(const AnimationBindingContext& context)
{
    if (m_RebindRequested || !m_BindingsAllocated)
    {
        // Also runs when nothing is allocated yet, so overrides must accept a release without
        // bindings.
        DeallocateBindings();
        AllocateBindings(context);
    }
    // The inputs are visited even if this playable was up to date, since a request leaves no mark
    // on the playables between its origin and the root.
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->ReallocateSubtree(context);
    m_DescendantRebindRequested = false;
}

// Rebuilds each playable whatever its flags say, the parent before its inputs. One that is reached
// through two inputs is rebuilt twice.
void AnimationPlayable::RebindSubtree(const AnimationBindingContext& context)
{
    DeallocateBindings();
    AllocateBindings(context);
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->RebindSubtree(context);
    m_DescendantRebindRequested = false;
}

void AnimationPlayable::DeallocateSubtree()
{
    // Clears the allocated flag, so a later ReallocateSubtree builds the bindings again without a
    // rebind request.
    DeallocateBindings();
    for (int32_t i = 0; i < GetInputCount(); ++i)
        if (AnimationPlayable* child = GetAnimationInput(i))
            child->DeallocateSubtree();
}
