#pragma once
// What an animator binds: its avatar data (the avatar constant in use, the evaluation records of
// kinetra/EvaluationRecords.h and the skeleton-to-transform bindings) and its controller bindings
// (the animation set of its clips and that set bound to the hierarchy). Each group comes from an
// allocator of the animator's memory label that counts its live blocks, so that a test sees every
// block given back. Main thread.
#include "Modules/Animation/Bindings/AvatarBindings.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Modules/Animation/kinetra/memory/PooledAllocator.h"

#include <cstdint>

struct AnimationSetBindings;
class Transform;

class Animator;

// A heap allocator that counts, in its owner's counter, the blocks it handed out and did not get back.
class CountingAllocator final : public kinetra::RuntimeBaseAllocator
{
public:
    CountingAllocator(MemLabelId label, int64_t& liveBlocks) : m_Heap(label), m_LiveBlocks(liveBlocks) {}
    void* Allocate(uint64_t size, uint64_t alignment) override;
    void Deallocate(void* pointer) override;
    MemLabelId GetLabel() const { return m_Heap.GetLabel(); }
    // Blocks every animator's binding allocators hold now (main thread).
    static int64_t GetAllLiveBlocks() { return s_AllLiveBlocks; }

private:
    kinetra::memory::PooledAllocator m_Heap;
    int64_t& m_LiveBlocks;
    static inline int64_t s_AllLiveBlocks = 0;
};

struct AnimatorAvatarData
{
    AnimatorAvatarData(MemLabelId label, int64_t& liveBlocks) : allocator(label, liveBlocks) {}

    CountingAllocator allocator;
    const kinetra::AvatarConstant* constant = nullptr;
    bool ownsConstant = false;
    kinetra::AvatarInput* input = nullptr;
    kinetra::AvatarOutput* output = nullptr;
    kinetra::AvatarMemory* memory = nullptr;
    kinetra::AvatarWorkspace* workspace = nullptr;
    AvatarTransformBindings* skeletonBindings = nullptr;
    bool valid = false;
};

struct AnimatorControllerBindings
{
    AnimatorControllerBindings(MemLabelId label, int64_t& liveBlocks) : allocator(label, liveBlocks) {}

    CountingAllocator allocator;
    // The controller's own set, or one built from the animator's clips (then owned).
    const AnimationSetBindings* set = nullptr;
    AnimationSetBindings* ownedSet = nullptr;
    AnimationSetBindingConstant* bound = nullptr;
};

// The animator's binding steps that its message handlers and module code call.
struct AnimatorBindingAccess
{
    static void DropSavedDefaults(Animator& animator);
    static void DestroyControllerPlayable(Animator& animator);
    // The clips of the controller playables are bound again (an override clip changed).
    static void RebindClips(Animator& animator);
    static void MarkHasEvents(Animator& animator);
    static void ForgetAvatarRoot(Animator& animator);
};

// The transform among start and its descendants (depth first) that matches most of the skeleton
// below node 0; null when none matches any node. With a transform hierarchy a child matches a node
// by its path hash from the candidate, else a direct child of the candidate by its name's hash.
Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameIDs, Transform& start,
                          bool hasTransformHierarchy);
