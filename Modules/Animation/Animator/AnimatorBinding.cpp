// The animator's binding: its avatar data, the controller bindings of its clips, the binding context
// and pass input its evaluations read, the avatar root search, the controller change and the
// restoring of the bound properties' defaults.
#include "Modules/Animation/Animator/AnimatorBindingRecords.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Animator/AvatarBuilder.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/AnimationSetBindingConstant.h"
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"
#include "Modules/Animation/Controllers/AnimatorController.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectEvent.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstring>

// A block is counted only once the heap has delivered it, so a failed allocation returns null and
// leaves both counters as they were. The animator passes its own m_LiveBindingBlocks to every
// binding allocator it makes, which lets short-lived allocators share one count.
void* CountingAllocator::Allocate(uint64_t size, uint64_t alignment)
{
    void* block = m_Heap.Allocate(size, alignment);
    if (block != nullptr)
    {
        ++m_LiveBlocks;
        ++s_AllLiveBlocks;
    }
    return block;
}

// Null is ignored before the counters are touched. Otherwise releasing an optional member that was
// never allocated would lower the counts below the number of blocks really out.
void CountingAllocator::Deallocate(void* pointer)
{
    if (pointer == nullptr)
        return;
    --m_LiveBlocks;
    --s_AllLiveBlocks;
    m_Heap.Deallocate(pointer);
}

namespace AnimatorBindingCpp
{
// The custom binding number of renderer material values.
constexpr int32_t kRendererMaterialBinding = 22;

// Binds custom property bindings through the engine's binding cache.
class CacheBinder final : public IAnimationPropertyBinder
{
public:
    bool BindFloatProperty(const GenericBinding& binding, Transform& transform, BoundValue& entry) const override
    {
        return Bind(binding, transform, entry);
    }
    bool BindReferenceProperty(const GenericBinding& binding, Transform& transform, BoundValue& entry) const override
    {
        return Bind(binding, transform, entry);
    }

private:
    // The entry is written only after the cache has returned a custom binding with both its
    // accessor and its target object. On false it is left exactly as the caller passed it, so a
    // caller must not read it as a bound value.
    static bool Bind(const GenericBinding& binding, Transform& transform, BoundValue& entry)
    {
        GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
        if (cache == nullptr)
            return false;
        BoundCurve bound;
        cache->BindCustomOrScript(binding, transform, bound);
        if (!bound.IsCustom() || bound.customBinding == nullptr || bound.targetObject == nullptr)
            return false;
        entry.kind = static_cast<int32_t>(bound.type);
        entry.boundIndex = bound.boundIndex;
        entry.binding = bound.customBinding;
        entry.target = bound.targetObject;
        return true;
    }
};

// Nodes of the skeleton matched below `node` from transform, whose path hash state is `path`.
int32_t MatchBelow(const kinetra::Skeleton& skeleton, const uint32_t* ids, int32_t node, Transform& transform,
                   const kinetra::PathHash& path)
{
    const size_t childCount = transform.GetChildrenCount();
    // A transform without children can match nothing further down. Leaving here also keeps the
    // modulo below from dividing by zero.
    if (childCount == 0)
        return 0;
    int32_t score = 0;
    size_t matchesHere = 0;
    // The whole node array is scanned for nodes whose parent is this one, so the cost of each
    // level grows with the skeleton's size. The starting node itself is never compared with the
    // transform; only what lies below it scores.
    for (uint32_t n = 0; n < skeleton.m_Count; ++n)
    {
        if (skeleton.m_Node[n].m_ParentId != node)
            continue;
        for (size_t k = 0; k < childCount; ++k)
        {
            // The search starts after as many children as have matched so far and wraps around.
            // Siblings in the skeleton's order are then found on the first try, while other orders
            // still get every child tested: with 3 children and 1 match the order tried is 1, 2,
            // 0.
            Transform& child = transform.GetChild((matchesHere + k) % childCount);
            // Each child descends from a fresh copy of the parent's path state. Descending the
            // shared state would append one sibling's name to another's path and no later hash
            // would match.
            kinetra::PathHash childPath = path;
            childPath.Descend(child.GetGameObject().GetName());
            if (childPath.Get() != ids[n])
                continue;
            ++matchesHere;
            // One point for this node plus the matches nested below it. A skeleton chain of two
            // nodes under the root, found by path in the hierarchy, gives 1 + (1 + 0) = 2. A node
            // without a match ends its branch, so its descendants add nothing even if transforms
            // of their names exist elsewhere.
            score += 1 + MatchBelow(skeleton, ids, static_cast<int32_t>(n), child, childPath);
            break;
        }
    }
    return score;
}

// Scoring without a transform hierarchy looks only at the candidate's direct children and compares
// bare name hashes, not paths, with every skeleton ID. Depth plays no part, so the best candidate
// is the transform with the most exposed bones directly beneath it.
int32_t ScoreFlat(const kinetra::Skeleton& skeleton, const uint32_t* ids, Transform& candidate)
{
    int32_t score = 0;
    for (size_t c = 0; c < candidate.GetChildrenCount(); ++c)
    {
        const uint32_t hash = kinetra::NameHash(candidate.GetChild(c).GetGameObject().GetName());
        for (uint32_t n = 0; n < skeleton.m_Count; ++n)
            score += ids[n] == hash ? 1 : 0;
    }
    return score;
}

// The order is parent before children, which FindAvatarRoot relies on twice: ties go to the
// transform nearest the front of the list, and everything below a candidate comes after it, which
// makes the early stop possible.
void CollectDepthFirst(Transform& transform, dynamic_array<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        CollectDepthFirst(transform.GetChild(i), out);
}

// Physics-timed animators' transform writes also reach the systems that follow animated changes.
uint64_t ExtraSystems(const Animator& animator)
{
    const TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (animator.GetUpdateMode() != AnimatorUpdateTiming::kAnimatePhysics || dispatch == nullptr)
        return 0;
    return dispatch->GetSystemsInterestedIn(TransformChangeKind::kAnimatedChange);
}
} // namespace AnimatorBindingCpp

// Scores the start transform and everything below it and returns the one under which most of the
// skeleton is found. The IDs must hold one entry per skeleton node, as the scoring indexes them up
// to m_Count. Null means that no candidate matched a single node; the caller then keeps its own
// transform.
Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameIDs, Transform& start,
                          bool hasTransformHierarchy)
{
    using namespace AnimatorBindingCpp;
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    CollectDepthFirst(start, candidates);
    Transform* best = nullptr;
    int32_t bestScore = 0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        Transform& candidate = *candidates[i];
        const int32_t score = hasTransformHierarchy ? MatchBelow(skeleton, nameIDs, 0, candidate, kinetra::PathHash())
                                                    : ScoreFlat(skeleton, nameIDs, candidate);
        // Strictly greater, so among equal scores the first in depth-first order wins, and a score
        // of 0 never selects anything.
        if (score > bestScore)
        {
            bestScore = score;
            best = &candidate;
        }
        // A later candidate has fewer transforms below it than remain in the list, so it cannot
        // beat a best score that already reaches the number remaining. With 10 candidates and a
        // best score of 6 the loop ends at index 3, where 10 - 3 - 1 = 6.
        if (static_cast<size_t>(bestScore) >= candidates.size() - i - 1)
            break;
    }
    return best;
}

// --- the access the handlers use ---

void AnimatorBindingAccess::DropSavedDefaults(Animator& animator)
{
    // The saved values came from the allocator inside the bindings record, so they can be handed
    // back only while that record exists. Without it the pointer is merely cleared.
    if (animator.m_SavedDefaultValues == nullptr || animator.m_ControllerBindings == nullptr)
    {
        animator.m_SavedDefaultValues = nullptr;
        return;
    }
    kinetra::DestroyValueArray(animator.m_SavedDefaultValues, animator.m_ControllerBindings->allocator);
    animator.m_SavedDefaultValues = nullptr;
    // A bindings record the unbinding kept only for the saved defaults goes with them.
    AnimatorControllerBindings* bindings = animator.m_ControllerBindings;
    if (bindings->bound == nullptr && bindings->set == nullptr && bindings->ownedSet == nullptr)
    {
        DeletePagedObject(bindings, kMemAnimation);
        animator.m_ControllerBindings = nullptr;
    }
}

void AnimatorBindingAccess::DestroyControllerPlayable(Animator& animator)
{
    PlayableGraph* graph = ResolvePlayableGraph(animator.m_Graph);
    // The graph can be gone before the animator lets go of its playable. Then there is nothing to
    // destroy or disconnect, but the rest of the cleanup still has to run.
    if (graph != nullptr && !animator.m_ControllerPlayable.IsNull())
    {
        graph->DestroyPlayable(animator.m_ControllerPlayable);
        if (PlayableOutput* output = ResolvePlayableOutput(animator.m_Output))
            output->SetSourcePlayable(nullptr);
    }
    if (!animator.m_ControllerPlayable.IsNull())
        if (RuntimeAnimatorController* controller = animator.GetRuntimeAnimatorController())
            controller->RemoveUser(animator);
    // Cleared whether or not the graph was still there. Binding and the controller change test
    // this handle with IsNull to decide whether there is a controller playable, and a stale handle
    // would mislead them.
    animator.m_ControllerPlayable = PlayableHandle();
    animator.DestroyGraphIfUnused();
}

// Renews only the clip half of the binding: avatar data, graph and playables stay. The saved
// defaults go first, since they are laid out for the old clips and would also make
// UnbindController keep the old record. The last step is needed because unbinding deallocates what
// the playables had bound.
void AnimatorBindingAccess::RebindClips(Animator& animator)
{
    DropSavedDefaults(animator);
    animator.UnbindController();
    animator.BindController();
    animator.PrepareBoundOutputs();
}

void AnimatorBindingAccess::MarkHasEvents(Animator& animator)
{
    animator.m_HasEvents = true;
}

void AnimatorBindingAccess::ForgetAvatarRoot(Animator& animator)
{
    animator.m_AvatarRootCache = 0;
}

// --- binding ---

Transform* Animator::GetAvatarRoot()
{
    // The root is cached by instance ID rather than by pointer, so a destroyed transform is
    // noticed and searched for again. A transform that still lives is returned without checking
    // that it is still the best match; after a hierarchy change the cache has to be forgotten
    // first.
    if (m_AvatarRootCache != 0)
        if (Object* cached = FindLiveObject(m_AvatarRootCache))
            if (cached->Is<Transform>())
                return static_cast<Transform*>(cached);
    Transform* root = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (root == nullptr)
        return nullptr;
    const Avatar* avatar = m_Avatar;
    const kinetra::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    const kinetra::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    if (skeleton != nullptr && skeleton->m_Count > 0)
    {
        // The name list is used only when it holds exactly one entry per skeleton node, because
        // the search indexes it by node. In every other case the skeleton's own IDs serve.
        const bool byName = !m_HasTransformHierarchy && constant->m_SkeletonNameIDCount == skeleton->m_Count;
        const uint32_t* ids = byName ? constant->m_SkeletonNameIDArray.Get() : skeleton->m_ID.Get();
        if (Transform* found = FindAvatarRoot(*skeleton, ids, *root, m_HasTransformHierarchy))
            root = found;
    }
    // The fallback to the game object's own transform is cached too. A missing avatar or a failed
    // match is therefore remembered until ClearBindings or ForgetAvatarRoot resets the ID to 0.
    m_AvatarRootCache = root->GetInstanceID();
    return root;
}

// Builds from the bottom up: avatar constant, the memories sized from it, transform bindings,
// graph, controller playable, clip bindings, and last the bound outputs. Each stage reads what the
// one before made, so the order matters. An inactive animator, or one in its end-of-update step,
// returns at once and keeps whatever binding it has.
void Animator::Initialize()
{
    if ((m_CallbackFlags & AnimatorCallbackFlag::kEndOfUpdate) != 0 || !IsActive())
        return;
    // Everything old goes before anything new is made. This also drops the avatar root cache, so
    // the search below runs against the present avatar and hierarchy, and it leaves the avatar's
    // user list that is joined again just after.
    ClearBindings();
    Avatar* avatar = m_Avatar;
    const kinetra::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    if (avatar != nullptr)
        avatar->AddUser(*this);
    // Without an avatar constant and without a transform hierarchy nothing tells which transforms
    // to drive. The animator stays uninitialised and has no avatar data.
    if (constant == nullptr && !m_HasTransformHierarchy)
        return;
    Transform* root = GetAvatarRoot();
    m_AvatarData = NewPagedObject<AnimatorAvatarData>(kMemAnimation, GetMemoryLabel(), m_LiveBindingBlocks);
    AnimatorAvatarData& data = *m_AvatarData;
    if (constant == nullptr)
    {
        // An animator without an avatar still gets an empty constant, so the later stages need no
        // separate case for it. It belongs to the avatar data and is destroyed with it, unlike a
        // constant borrowed from an avatar.
        data.constant = kinetra::CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, kinetra::xform(),
                                                      data.allocator);
        data.ownsConstant = true;
    }
    else
        data.constant = constant;
    // Handles that name transforms the stored skeleton lacks get a constant built for this hierarchy.
    if (m_StreamHandles.NeedsRebind(data.constant->m_AvatarSkeleton.Get()))
        if (kinetra::AvatarConstant* built = BuildAvatarConstantForHierarchy(avatar, GetGameObject(), data.allocator))
        {
            // Only a constant made here may be destroyed; one borrowed from the avatar asset stays
            // with the asset. The swap has to happen before the input, workspace and output below
            // are created, because they are sized from the constant that remains.
            if (data.ownsConstant)
                kinetra::DestroyAvatarConstant(const_cast<kinetra::AvatarConstant*>(data.constant), data.allocator);
            data.constant = built;
            data.ownsConstant = true;
        }
    data.memory = kinetra::CreateAvatarMemory(data.allocator);
    data.input = kinetra::CreateAvatarInput(data.constant, data.allocator);
    data.workspace = kinetra::CreateAvatarWorkspace(data.constant, data.allocator);
    data.output = kinetra::CreateAvatarOutput(data.constant, m_HasTransformHierarchy, data.allocator);
    if (root != nullptr)
        data.skeletonBindings = m_HasTransformHierarchy
                                    ? BuildHumanTransformBindings(*root, data.constant, data.allocator)
                                    : BuildExposedTransformBindings(*root, data.constant, data.allocator);
    data.valid = true;
    ReadAvatarPlacement();
    CreateGraph();
    // The controller playable must exist before BindController, which gathers its clips by walking
    // the playables of the bound outputs.
    CreateControllerPlayable();
    BindController();
    PrepareBoundOutputs();
    // Renderer material values are reset when the animator is deactivated.
    if (m_ControllerBindings != nullptr && m_ControllerBindings->bound != nullptr)
    {
        const AnimationSetBindingConstant& bound = *m_ControllerBindings->bound;
        int32_t previous = 0;
        for (uint32_t i = 0; i < bound.floatBindingCount; ++i)
        {
            const BoundValue& value = bound.floatBindings[i];
            if (value.kind != AnimatorBindingCpp::kRendererMaterialBinding || value.target == nullptr)
                continue;
            const int32_t id = value.target->GetInstanceID();
            // Only runs of the same renderer are folded together: targets 7, 7, 9, 7 are stored as
            // 7, 9, 7. Whoever reads the list must accept that an ID may come up more than once.
            if (id != previous)
                m_RenderersToReset.push_back(id);
            previous = id;
        }
    }
}

void Animator::Rebind(bool restoreDefaults)
{
    if (restoreDefaults)
    {
        // The defaults are written through the bindings that Initialize is about to destroy, so
        // this has to come first. Destroying the playable then makes Initialize create a new one,
        // whose layers begin in their default states.
        RestoreDefaultValues();
        AnimatorBindingAccess::DestroyControllerPlayable(*this);
    }
    if ((m_CallbackFlags & AnimatorCallbackFlag::kEndOfUpdate) != 0)
        return;
    Initialize();
    UpdateVisibilityWatch();
}

// Copies the world placement into the avatar memory. GetSkeletonMatrices puts the default pose at
// this placement as long as no pose has been written, so a stale value would show the skeleton
// where the object used to be.
void Animator::ReadAvatarPlacement()
{
    Transform* own = GetGameObject().QueryTransform();
    if (m_AvatarData == nullptr || m_AvatarData->memory == nullptr || own == nullptr)
        return;
    const Vector3f position = own->GetPosition();
    const Quaternionf rotation = own->GetRotation();
    const Vector3f scale = own->GetWorldScaleLossy();
    kinetra::xform& placement = m_AvatarData->memory->m_AvatarX;
    placement.t = kinetra::float4{position.x, position.y, position.z, 0.0f};
    placement.q = kinetra::float4{rotation.x, rotation.y, rotation.z, rotation.w};
    placement.s = kinetra::float4{scale.x, scale.y, scale.z, 1.0f};
}

bool Animator::HasAnimationToBind()
{
    // The cheap checks come first; walking every bound subtree for clips is left for animators
    // that have neither a controller nor a handle clip.
    if (GetRuntimeAnimatorController() != nullptr || m_StreamHandles.GetHandleClip() != nullptr)
        return true;
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    GetAnimationRoots(roots);
    dynamic_array<AnimationClip*> clips(kMemTempAlloc);
    for (AnimationPlayable* root : roots)
        root->CollectAnimationClips(clips);
    return !clips.empty();
}

bool Animator::EnsureInitialized()
{
    // Binding fails again until a controller or a clip arrives; until then the avatar data built once
    // stays, following the transform it is placed at, instead of being built anew on every call.
    if (!m_Initialized)
    {
        if (m_AvatarData != nullptr && IsActive() && !HasAnimationToBind())
            ReadAvatarPlacement();
        else
            Initialize();
    }
    if (GetRuntimeAnimatorController() != nullptr)
        if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        {
            // SetSpeed on the animator only stores the value, so this is where it reaches the
            // playable. It is repeated on each call because the initialisation above may just have
            // made a new playable, which knows neither the speed nor the playback state.
            playable->SetSpeed(m_Speed);
            playable->SetDrivenByRecording(IsInPlayback());
        }
    return m_Initialized;
}

void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr)
        return;
    CreateGraph();
    PlayableGraph* graph = ResolvePlayableGraph(m_Graph);
    if (graph == nullptr)
        return;
    // A playable that outlived the last unbinding is kept as it is, and with it the parameters and
    // states it holds. That happens when the animator is set to keep its state on disable or is
    // rebound while enabled.
    if (GetControllerPlayable() == nullptr)
    {
        AnimatorControllerPlayable* playable = AnimatorControllerPlayable::Create(*graph);
        m_ControllerPlayable = playable->GetHandle();
        playable->SetAnimator(this);
        playable->SetController(controller);
        if (PlayableOutput* output = ResolvePlayableOutput(m_Output))
            output->SetSourcePlayable(playable);
        controller->AddUser(*this);
    }
    // The graph is started only for an animator that is registered with its manager while the
    // world plays. Otherwise the playable is ready but its graph is not started here.
    if (IsAddedToManager() && ::IsPlaying())
        graph->Play();
}

// Hands the current binding context to every bound subtree, so it must follow each BindController
// or UnbindController. The context is refreshed first because a binding that found no clips
// returns before refreshing it.
void Animator::PrepareBoundOutputs()
{
    RefreshBindingContext();
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    GetAnimationRoots(roots);
    for (AnimationPlayable* root : roots)
    {
        root->RebindSubtree(m_BindingContext);
        root->CapturePoses(m_BindingContext, nullptr);
    }
    m_HasStateMachineBehaviours = false;
    // The flag is worked out afresh, so it falls back to false when the last playable with
    // behaviours is gone. The cast holds only as long as nothing but controller playables enters
    // this list.
    for (const AnimationPlayable* playable : m_ControllerPlayables)
        m_HasStateMachineBehaviours =
            m_HasStateMachineBehaviours || static_cast<const AnimatorControllerPlayable*>(playable)->HasBehaviours();
}

// Gathers the clips, obtains their binding set, resolves it against the hierarchy and moves the
// avatar output to the new value layout. It marks the animator initialised only at the very end,
// so each early return leaves that flag as it was, which after UnbindController means false.
void Animator::BindController()
{
    if (m_AvatarData == nullptr)
        return;
    // The clips of every bound subtree.
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    GetAnimationRoots(roots);
    m_Clips.clear();
    for (AnimationPlayable* root : roots)
        root->CollectAnimationClips(m_Clips);
    if (AnimationClip* handleClip = m_StreamHandles.GetHandleClip())
        m_Clips.push_back(handleClip);
    m_ClipIDs.clear();
    for (AnimationClip* clip : m_Clips)
    {
        // This loop can raise the flag but never lower it: one clip with events is enough.
        m_HasEvents = m_HasEvents || !clip->GetEvents().empty();
        clip->AddUser(*this);
        // The IDs are noted beside the pointers because a clip may be destroyed while bound.
        // Unbinding then looks each one up instead of following a dangling pointer.
        m_ClipIDs.push_back(clip->GetInstanceID());
    }
    AnimatorControllerBindings* bindings =
        NewPagedObject<AnimatorControllerBindings>(kMemAnimation, GetMemoryLabel(), m_LiveBindingBlocks);
    const AnimatorController* controller = ResolveController();
    // An override controller binds its own clip list, not its base's.
    if (controller != nullptr && m_BoundOutputs.size() == 1)
        bindings->set = GetRuntimeAnimatorController()->GetAnimationSetBindings();
    else if (!m_Clips.empty())
    {
        // With several bound outputs, or without a controller, no shared set covers all the clips,
        // so one is built here and owned by this record. The controller's set above is only
        // borrowed: ownedSet stays null for it, and that is how the cleanup tells the two apart.
        bindings->ownedSet = CreateAnimationSetBindings(m_Clips, bindings->allocator);
        bindings->set = bindings->ownedSet;
        for (AnimationPlayable* root : roots)
            root->JoinUserLists(*this);
    }
    // With nothing to bind the new record is discarded and the generation is not advanced. Until a
    // controller or clip arrives, EnsureInitialized only refreshes the avatar placement.
    if (bindings->set == nullptr || bindings->set->m_AnimationSet == nullptr)
    {
        DestroyAnimationSetBindings(bindings->ownedSet, bindings->allocator);
        DeletePagedObject(bindings, kMemAnimation);
        return;
    }
    if (m_ControllerBindings != nullptr)
    {
        ReleaseAnimationSetBindings(m_ControllerBindings->bound, m_ControllerBindings->allocator);
        DestroyAnimationSetBindings(m_ControllerBindings->ownedSet, m_ControllerBindings->allocator);
        DeletePagedObject(m_ControllerBindings, kMemAnimation);
    }
    // The avatar output still holds values laid out for the previous binding. They are released
    // before the new constant gives it another layout.
    kinetra::UnbindAvatarOutput(*m_AvatarData->output, m_AvatarData->allocator);
    m_ControllerBindings = bindings;
    Transform* root = GetAvatarRoot();
    AnimatorBindingCpp::CacheBinder binder;
    if (root != nullptr)
        bindings->bound = m_HasTransformHierarchy
                              ? CreateBindingConstantForHierarchy(*bindings->set, *root, m_AvatarData->constant,
                                                                  m_AllowConstantClipSamplingOptimization, &binder,
                                                                  bindings->allocator)
                              : CreateBindingConstantForSkeleton(*bindings->set, *root, m_AvatarData->constant,
                                                                 m_AvatarData->skeletonBindings,
                                                                 m_AllowConstantClipSamplingOptimization, &binder,
                                                                 bindings->allocator);
    const BindingValues* values = bindings->bound != nullptr ? bindings->bound->bindingValues : nullptr;
    if (values != nullptr && values->constant != nullptr)
    {
        if (m_KeepAnimatorControllerStateOnDisable && controller != nullptr && !m_ControllerPlayable.IsNull())
        {
            // The defaults saved by the first binding replace those of the new one, so values left
            // behind by animation do not become the defaults after a disable and enable. A default
            // saved as 1 wins over a 3 found now. The copy needs the same value layout on both
            // sides, which is why RebindClips drops the saved array before binding other clips.
            if (m_SavedDefaultValues != nullptr)
                kinetra::ValueArrayCopy(*m_SavedDefaultValues, *values->values);
            else
            {
                m_SavedDefaultValues = kinetra::CreateValueArray(values->constant, bindings->allocator);
                kinetra::ValueArrayCopy(*values->values, *m_SavedDefaultValues);
            }
        }
        kinetra::BindAvatarOutput(*m_AvatarData->output, *values->constant, m_AvatarData->allocator);
        // The output starts from the defaults, so a value that nothing has written yet reads as
        // its default.
        kinetra::ValueArrayCopy(*values->values, *m_AvatarData->output->m_Values);
    }
    // The counter wraps to the smallest int; -1, 0 and 1 are skipped (1 is the empty context's).
    const int32_t next = static_cast<int32_t>(static_cast<uint32_t>(m_BindingGeneration) + 1u);
    m_BindingGeneration = next >= -1 && next <= 1 ? 2 : next;
    // This must follow the new generation number. The refresh compares generations and would
    // otherwise keep a context that points into the destroyed bindings.
    RefreshBindingContext();
    m_Initialized = m_AvatarData->valid && m_ControllerBindings != nullptr;
}

void Animator::UnbindController()
{
    m_Initialized = false;
    // A clip destroyed since the binding is simply skipped, as there is no user list left to
    // leave.
    for (int32_t id : m_ClipIDs)
        if (Object* clip = FindLiveObject(id))
            static_cast<AnimationClip*>(clip)->RemoveUser(*this);
    m_ClipIDs.clear();
    m_Clips.clear();
    if (m_ControllerBindings != nullptr)
    {
        if (m_SavedDefaultValues != nullptr && !m_KeepAnimatorControllerStateOnDisable)
            AnimatorBindingAccess::DropSavedDefaults(*this);
        ReleaseAnimationSetBindings(m_ControllerBindings->bound, m_ControllerBindings->allocator);
        DestroyAnimationSetBindings(m_ControllerBindings->ownedSet, m_ControllerBindings->allocator);
        if (m_SavedDefaultValues == nullptr)
        {
            DeletePagedObject(m_ControllerBindings, kMemAnimation);
            m_ControllerBindings = nullptr;
        }
        else
        {
            // The saved defaults live on in the bindings' allocator until they are dropped.
            m_ControllerBindings->bound = nullptr;
            m_ControllerBindings->ownedSet = nullptr;
            m_ControllerBindings->set = nullptr;
        }
    }
    dynamic_array<AnimationPlayable*> roots(kMemTempAlloc);
    // The subtrees are released even when there was no bindings record. They stay without their
    // bound data until PrepareBoundOutputs binds them again.
    GetAnimationRoots(roots);
    for (AnimationPlayable* root : roots)
        root->DeallocateSubtree();
}

void Animator::RefreshBindingContext()
{
    const AnimationSetBindingConstant* bound = m_ControllerBindings != nullptr ? m_ControllerBindings->bound : nullptr;
    if (bound != nullptr && bound->bindingValues != nullptr)
    {
        // A context already built for this generation is kept, so BindController and
        // PrepareBoundOutputs can both ask for a refresh while the work is done once. Anything
        // that changes the bindings has to advance the generation to be noticed here.
        if (m_BindingContext.generation != m_BindingGeneration)
        {
            AnimationBindingContext& context = m_BindingContext;
            // Starting from an empty context ensures that no field survives from the last binding.
            // Its pointers are borrowed from the bindings record and the avatar data and are valid
            // only as long as those are.
            context = AnimationBindingContext();
            context.valueConstant = bound->bindingValues->constant;
            context.defaultValues = bound->bindingValues->values;
            context.setBindings = m_ControllerBindings->set;
            context.boundValues = bound;
            context.rootPositionIndex = bound->rootPositionIndex;
            context.rootRotationIndex = bound->rootRotationIndex;
            context.rootScaleIndex = bound->rootScaleIndex;
            context.hasRootBindings =
                bound->rootPositionIndex != -1 || bound->rootRotationIndex != -1 || bound->rootScaleIndex != -1;
            const AnimationSet* set = m_ControllerBindings->set->m_AnimationSet;
            context.gravityWeightIndex = set != nullptr ? set->m_GravityWeightIndex : -1;
            context.avatar = m_AvatarData != nullptr ? m_AvatarData->constant : nullptr;
            context.human = kinetra::IsHumanConstant(context.avatar);
            context.singleHumanPose = m_AvatarData != nullptr && m_AvatarData->input != nullptr &&
                                      m_AvatarData->input->m_SingleLayer;
            context.animator = this;
            // The generation is set before the stream handles resolve, so they see a finished
            // context.
            context.generation = m_BindingGeneration;
            m_StreamHandles.Resolve(context);
            const AnimatorBindingCpp::CacheBinder binder;
            m_StreamHandles.BindScene(&binder, GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr);
        }
    }
    else
        m_BindingContext = AnimationBindingContext();
    if (m_PassInput.requestedMask != nullptr && m_PassInput.bodyMask != nullptr &&
        m_PassInput.maskGeneration == m_BindingGeneration)
        return;
    // A temporary allocator suffices because the live count belongs to the animator. Masks made
    // through one instance can be released through another in a later call and the count still
    // comes out even.
    CountingAllocator masks(kMemAnimation, m_LiveBindingBlocks);
    if (m_PassInput.requestedMask != nullptr && m_PassInput.bodyMask != nullptr)
        DestroyPassInputMasks(m_PassInput, masks);
    // Without a value layout there are no masks to size. The pass input then has none, and the
    // next refresh tries again whatever the generation says.
    if (m_BindingContext.valueConstant != nullptr)
        CreatePassInputMasks(m_PassInput, *m_BindingContext.valueConstant, masks);
    m_PassInput.maskGeneration = m_BindingGeneration;
}

void Animator::ClearBindings()
{
    // During the end-of-update step the bindings are still in use, so the call does nothing.
    // Initialize and Rebind test the same flag, so none of them goes on to build over bindings
    // that were not cleared.
    if ((m_CallbackFlags & AnimatorCallbackFlag::kEndOfUpdate) != 0)
        return;
    // Listeners hear of the change while the old bindings still stand, before any memory they may
    // have been reading is freed.
    InvokeEvent(ObjectEventKind::AnimatorChanged);
    m_AvatarRootCache = 0;
    if (m_AvatarData != nullptr)
    {
        AnimatorAvatarData& data = *m_AvatarData;
        // All the members were allocated from the allocator inside the avatar data, so they are
        // released before the object that holds it. The constant goes last because the others were
        // created from it.
        ReleaseAvatarTransformBindings(data.skeletonBindings, data.allocator);
        kinetra::DestroyAvatarOutput(data.output, data.allocator);
        kinetra::DestroyAvatarWorkspace(data.workspace, data.allocator);
        kinetra::DestroyAvatarInput(data.input, data.allocator);
        kinetra::DestroyAvatarMemory(data.memory, data.allocator);
        if (data.ownsConstant)
            kinetra::DestroyAvatarConstant(const_cast<kinetra::AvatarConstant*>(data.constant), data.allocator);
        DeletePagedObject(m_AvatarData, kMemAnimation);
        m_AvatarData = nullptr;
    }
    UnbindController();
    // The context still holds pointers to the avatar data and bindings just freed.
    m_BindingContext = AnimationBindingContext();
    // Only an animator that is not registered with its manager stops its graph. One that is merely
    // rebinding while enabled keeps its graph running and its controller playable with its state.
    if (ResolvePlayableGraph(m_Graph) != nullptr && !IsAddedToManager())
    {
        ResolvePlayableGraph(m_Graph)->Stop();
        if (!m_KeepAnimatorControllerStateOnDisable)
        {
            // The state machines' state goes with it: every layer starts again from its default state.
            AnimatorBindingAccess::DestroyControllerPlayable(*this);
        }
    }
    // Neither a recording nor a playback continues across an unbinding; it has to be started
    // again.
    m_RecorderMode = 0;
    if (Avatar* avatar = m_Avatar)
        avatar->RemoveUser(*this);
    if (m_PassInput.requestedMask != nullptr && m_PassInput.bodyMask != nullptr)
    {
        CountingAllocator masks(kMemAnimation, m_LiveBindingBlocks);
        DestroyPassInputMasks(m_PassInput, masks);
    }
    m_Initialized = false;
}

// Writes the bound properties back to their defaults through the current bindings, so it works
// only before they are released. Without bindings or skeleton bindings it silently does nothing.
void Animator::RestoreDefaultValues()
{
    if (m_ControllerBindings == nullptr || m_ControllerBindings->bound == nullptr || m_AvatarData == nullptr ||
        m_AvatarData->skeletonBindings == nullptr)
        return;
    const AnimationSetBindingConstant& bound = *m_ControllerBindings->bound;
    if (bound.bindingValues == nullptr || bound.bindingValues->values == nullptr)
        return;
    const kinetra::ValueArray& defaults = *bound.bindingValues->values;
    ApplyFloatBindings(bound, defaults);
    ApplyDiscreteBindings(bound, defaults);
    ApplyReferenceBindings(bound, defaults);
    const uint64_t extra = AnimatorBindingCpp::ExtraSystems(*this);
    const AvatarTransformBindings& skeleton = *m_AvatarData->skeletonBindings;
    // A human avatar moves bones that no curve names directly, so its whole default pose is
    // written as well. It comes before the bound transform values, which therefore have the last
    // word on a transform that both cover.
    if (kinetra::IsHumanConstant(m_AvatarData->constant) && skeleton.defaultPose != nullptr)
        WritePoseToTransforms(skeleton, *skeleton.defaultPose, 1, extra);
    const Transform* own = m_ApplyRootMotion ? GetGameObject().QueryTransform() : nullptr;
    WriteBoundTransformValues(bound, defaults, own, extra);
}

void Animator::ReleaseRenderersToReset()
{
    m_RenderersToReset.clear();
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (PPtr<RuntimeAnimatorController>(controller) == m_Controller)
        return;
    // An override controller resolves to the controller beneath it. One with nothing beneath is
    // refused with an error before any state changes, so the present controller stays in use.
    const AnimatorController* underlying = controller != nullptr ? controller->GetAnimatorController() : nullptr;
    QUARN_LOG_RETURN_VOID_IF(controller != nullptr && underlying == nullptr, kModeError,
                             Format("Could not set Runtime Animator Controller. The controller %s is an "
                                    "AnimatorOverrideController with no AnimatorController to override.",
                                    controller->GetName())
                                 .c_str(),
                             "Modules/Animation/Animator", __LINE__, GetInstanceID());
    const AnimatorController* current = ResolveController();
    // Both controllers rest on the same state machines, as when one override is exchanged for
    // another over the same base. Only the clips differ, so the playable stays and its graph is
    // kept instead of starting anew.
    if (underlying != nullptr && underlying == current && m_AvatarData != nullptr && !m_ControllerPlayable.IsNull())
    {
        RuntimeAnimatorController* old = GetRuntimeAnimatorController();
        m_Controller = controller;
        // The defaults must be written while the old bindings are still in place, since
        // RebindClips below replaces them.
        RestoreDefaultValues();
        if (old != nullptr)
            old->RemoveUser(*this);
        controller->AddUser(*this);
        if (AnimatorControllerPlayable* playable = GetControllerPlayable())
        {
            // The playable takes the new controller and its clips before RebindClips, because
            // BindController collects the clips from the playables and would otherwise bind the
            // old ones again.
            playable->ReplaceControllerKeepGraph(controller);
            playable->RebindStateClips();
        }
        AnimatorBindingAccess::RebindClips(*this);
        return;
    }
    m_Controller = controller;
    // The saved defaults belong to the old controller's value layout. Dropping them lets the next
    // binding save its own.
    AnimatorBindingAccess::DropSavedDefaults(*this);
    Rebind(true);
    if (IsAddedToManager())
        StartGraph();
}

const kinetra::SkeletonMatrixPose* Animator::GetSkeletonMatrices(int32_t rootBone, kinetra::float4& rootRotation,
                                                                kinetra::SkeletonMatrixPose*& temporary)
{
    // Both results are set before the first return. A null temporary tells the caller that there
    // is nothing to free, and the identity rotation stands when there is no skeleton or the bone
    // index is out of range.
    temporary = nullptr;
    rootRotation = kinetra::QuaternionIdentity();
    if (m_AvatarData == nullptr || m_AvatarData->output == nullptr || m_AvatarData->output->m_MatrixPose == nullptr)
        return nullptr;
    const kinetra::Skeleton* skeleton = m_AvatarData->constant->m_AvatarSkeleton.Get();
    if (skeleton == nullptr)
        return nullptr;
    kinetra::memory::HeapAllocator scratch(kMemTempJobAlloc);
    kinetra::SkeletonPose* global = kinetra::BuildSkeletonPose(*skeleton, scratch);
    const bool inRange = rootBone >= 0 && static_cast<uint32_t>(rootBone) < skeleton->m_Count;
    // Once a pose has been written the matrices are already in the avatar output, and the global
    // pose is computed only for the root bone's rotation. The returned pointer belongs to the
    // animator and is valid until its bindings are cleared.
    if (m_AvatarData->memory->m_Written && m_AvatarData->output->m_SkeletonPose != nullptr)
    {
        kinetra::PoseLocalToGlobal(*skeleton, *m_AvatarData->output->m_SkeletonPose, *global);
        if (inRange)
            rootRotation = global->m_X[static_cast<uint32_t>(rootBone)].q;
        kinetra::ReleaseSkeletonPose(global, scratch);
        return m_AvatarData->output->m_MatrixPose;
    }
    kinetra::SkeletonPose* local = kinetra::BuildSkeletonPose(*skeleton, scratch);
    const kinetra::SkeletonPose* defaults = m_AvatarData->constant->m_DefaultPose.Get();
    // The skeleton's own pose stands in when the avatar has no default pose. With neither, the
    // pose stays as it was built, apart from the root set below.
    if (defaults == nullptr)
        defaults = m_AvatarData->constant->m_AvatarSkeletonPose.Get();
    if (defaults != nullptr)
        kinetra::CopySkeletonPose(*defaults, *local);
    if (local->m_Count > 0)
        local->m_X[0] = m_AvatarData->memory->m_AvatarX;
    kinetra::PoseLocalToGlobal(*skeleton, *local, *global);
    temporary = kinetra::BuildMatrixPose(*skeleton, scratch);
    kinetra::PoseToMatrices(*global, *temporary);
    if (inRange)
        rootRotation = global->m_X[static_cast<uint32_t>(rootBone)].q;
    kinetra::ReleaseSkeletonPose(local, scratch);
    kinetra::ReleaseSkeletonPose(global, scratch);
    return temporary;
}

// Accepts only what GetSkeletonMatrices stored in its temporary argument, not its return value,
// which may be the avatar output's own matrices. The allocator is made anew here, so its label
// must stay the same as the one the pose was allocated with.
void Animator::FreeSkeletonMatrices(kinetra::SkeletonMatrixPose* temporary)
{
    kinetra::memory::HeapAllocator scratch(kMemTempJobAlloc);
    kinetra::ReleaseMatrixPose(temporary, scratch);
}
