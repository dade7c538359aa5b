#pragma once
// What connects an animator's compiled data to the objects it animates and writes evaluated values
// back: the walk that gives every transform under the animator its path hash (and avatar node); avatar
// transform bindings (avatar nodes, or the root's exposed children, to live transforms); the
// animation-set bindings record (every value of a set bound to a transform or property, with its value
// storage and defaults); the write-back of transforms with the hierarchy's change marking and of
// float, discrete and reference values (each object woken once per run of changes). Destroyed targets
// are nulled in place. Main thread, except the writes, which run where the animator runs them (two
// animators that share transforms must not write concurrently).
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IAnimationBinding;
class Object;
class Transform;
struct AnimationSetBindings;
struct GenericBinding;

namespace kinetra
{
class PathHash;
}

// How transforms are matched to avatar-skeleton nodes.
enum class AvatarBindingMode : int32_t
{
    // The animator's hierarchy is optimized away: nodes by the avatar's skeleton name IDs, values
    // through the avatar's skeleton pose.
    kOptimized = 0,
    // The animator keeps its hierarchy: nodes by the avatar skeleton's node IDs.
    kHierarchy = 1,
};

// One transform of a collected hierarchy.
struct CollectedTransform
{
    uint32_t pathHash = 0;
    Transform* transform = nullptr;
    int32_t node = -1; // avatar-skeleton node, -1 for none
};

// Appends transform and its descendants in depth-first pre-order, each with the path hash that
// `path` continued by the names below gives, and its avatar node by mode (avatar may be null).
void CollectTransforms(Transform& transform, const kinetra::PathHash& path, dynamic_array<CollectedTransform>& entries,
                       const kinetra::AvatarConstant* avatar, AvatarBindingMode mode);

// One exposed child of the root: its transform, its own avatar node and its skinned mesh's root
// bone node.
struct ExposedTransform
{
    Transform* transform = nullptr;
    int32_t node = -1;
    int32_t rootBoneNode = -1;
};

struct AvatarTransformBindings
{
    uint64_t nodeCount = 0;
    Transform** nodeTransforms = nullptr; // per avatar-skeleton node, null where unbound
    int32_t rootInstanceID = 0;           // the root's game object, 0 without one
    uint64_t exposedCount = 0;
    ExposedTransform* exposedTransforms = nullptr;
    kinetra::SkeletonPose* defaultPose = nullptr; // of the avatar skeleton, or null
};

// The avatar nodes of the human bones and of the path from the hips up to the root, each bound to
// the first transform met in depth-first order; a generic avatar binds none.
AvatarTransformBindings* BuildHumanTransformBindings(Transform& root, const kinetra::AvatarConstant* avatar,
                                                     kinetra::RuntimeBaseAllocator& allocator);
// The root's direct children that stand for an avatar node.
AvatarTransformBindings* BuildExposedTransformBindings(Transform& root, const kinetra::AvatarConstant* avatar,
                                                       kinetra::RuntimeBaseAllocator& allocator);
// Stops tracking and frees everything; null does nothing.
void ReleaseAvatarTransformBindings(AvatarTransformBindings* bindings, kinetra::RuntimeBaseAllocator& allocator);
// The local translation (fourth lane 0) and rotation of every bound node; scales are left alone.
void ReadPoseFromTransforms(const AvatarTransformBindings& bindings, kinetra::SkeletonPose& pose);
// Writes translation and normalised rotation of every bound node from `first` on (scales are not
// written), marking what changed with extraSystems added.
void WritePoseToTransforms(const AvatarTransformBindings& bindings, const kinetra::SkeletonPose& pose, uint32_t first,
                           uint64_t extraSystems);

// One value bound to its target: a transform (kind = the transform kind, 1 to 4) or a property
// (kind = the binding kind code of its property binding, which reads and writes it at boundIndex).
// Every field -1 and the target null until bound; a destroyed target becomes null.
struct BoundValue
{
    int32_t kind = -1;
    int32_t boundIndex = -1;
    const IAnimationBinding* binding = nullptr;
    Object* target = nullptr;

    bool IsBoundProperty() const { return kind > 0 && binding != nullptr && target != nullptr; }
};

// Binds generic values to properties (the animator's binder). Each returns false, leaving the entry
// unbound, when the object under transform has no such property.
class IAnimationPropertyBinder
{
public:
    virtual ~IAnimationPropertyBinder() = default;
    // A float property (discrete values bind through it too).
    virtual bool BindFloatProperty(const GenericBinding& binding, Transform& transform, BoundValue& entry) const = 0;
    // An integer or object-reference property.
    virtual bool BindReferenceProperty(const GenericBinding& binding, Transform& transform,
                                       BoundValue& entry) const = 0;
};

// The value storage of a bindings record: a copy of the first values of the set's constant, a value
// array for it holding the defaults, and each avatar node's value indices.
struct BindingValues
{
    kinetra::ValueArrayConstant* constant = nullptr;
    kinetra::ValueArray* values = nullptr;
    uint32_t nodeCount = 0;
    kinetra::ValueTransformIndices* nodeIndices = nullptr; // all -1 until assigned
    const AnimationSetBindings* set = nullptr;
};

// One bound transform's writes, resolved with the record: its target (null once destroyed, as in
// its entries) and the index in its kind's value group of the target's position, rotation and scale,
// -1 where it has none. A write-back reaches each target once and marks it once; a target bound twice
// for one kind gets a further write after this one, so the later binding still wins.
struct TransformWrite
{
    static constexpr int32_t kPosition = 0;
    static constexpr int32_t kRotation = 1;
    static constexpr int32_t kScale = 2;
    static constexpr int32_t kKinds = 3;
    Object* target = nullptr;
    int32_t value[kKinds] = {-1, -1, -1};
};

// One write of the write-back's kept plan: a live target's slot and its value indices, each within
// its group's size or -1.
struct TransformWriteStep
{
    TransformAccess slot;
    int32_t value[TransformWrite::kKinds] = {-1, -1, -1};
};

// The write-back's plan: the writes of live targets with a slot, but the excluded one, in the writes'
// order, read from the targets once rather than every frame. It stands while the slot change count
// (Transform::GetSlotChangeCount()), the excluded transform and the value groups' sizes are those it
// was made for; a destroyed target drops it (kNotMade).
struct TransformWritePlan
{
    static constexpr uint64_t kNotMade = ~uint64_t(0);
    uint64_t slotChangeCount = kNotMade;
    const Transform* excluded = nullptr;
    uint32_t groupCounts[TransformWrite::kKinds] = {0, 0, 0};
    // The first bound target's hierarchy (null where that target has no slot): it completes its
    // pending work before the writes.
    TransformHierarchy* fenceHierarchy = nullptr;
    // Every step reaches the first step's hierarchy and none writes a scale.
    bool oneHierarchyWithoutScale = false;
    uint32_t stepCount = 0;
    TransformWriteStep* steps = nullptr; // room for every write
};

// The animation-set bindings record: every value of an animation set bound to its target, in one
// block (AnimationSetBindingConstant.h builds it).
struct AnimationSetBindingConstant
{
    uint32_t transformBindingCount = 0;
    BoundValue* transformBindings = nullptr;
    // The transform bindings by target, in the order the targets first appear (hierarchy form only).
    uint32_t transformWriteCount = 0;
    TransformWrite* transformWrites = nullptr;
    // Made by the write-back, which runs where the animator runs it.
    mutable TransformWritePlan writePlan;
    uint32_t floatBindingCount = 0;
    BoundValue* floatBindings = nullptr;
    uint32_t discreteBindingCount = 0;
    BoundValue* discreteBindings = nullptr;
    uint32_t referenceBindingCount = 0;
    BoundValue* referenceBindings = nullptr;
    // Reference values follow the discrete ones in the value array's ints: the first reference
    // value's index there (the discrete binding count).
    uint32_t referenceValueOffset = 0;
    BindingValues* bindingValues = nullptr;
    // The transform bindings were trimmed and none of them differs from its default.
    bool transformsAtDefault = false;
    // The root transform's value indices, -1 where it has none.
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    // Optimized form: per exposed transform, 1 when a scale is animated above it without a human
    // bone in between.
    uint32_t exposedCount = 0;
    uint8_t* exposedScaled = nullptr;
};

BindingValues* CreateBindingValues(const AnimationSetBindings& set, const kinetra::ValueArrayConstant& constant,
                                   uint32_t valueCount, const kinetra::AvatarConstant* avatar,
                                   kinetra::RuntimeBaseAllocator& allocator);
void DestroyBindingValues(BindingValues* values, kinetra::RuntimeBaseAllocator& allocator);

// One past the last of the set's constant transform bindings whose current value differs from its
// default by more than 1e-5 on some component; the set's animated transform count when none does.
// entryIndex (hierarchy mode) names each transform binding's collected entry, -1 for none.
uint32_t CountChangedTransformBindings(const AnimationSetBindings& set, const CollectedTransform* entries,
                                       const int32_t* entryIndex, const kinetra::AvatarConstant* avatar,
                                       AvatarBindingMode mode);
// Each node's value indices from the first count transform bindings of the set.
void AssignTransformValueIndices(const AnimationSetBindings& set, const kinetra::Skeleton* skeleton, uint32_t count,
                                 const int32_t* entryIndex, const CollectedTransform* entries,
                                 AvatarBindingMode mode, kinetra::ValueTransformIndices* nodeIndices);
// Registers (once) the destruction callback on every bound target / removes it.
void TrackBindingTargets(AnimationSetBindingConstant& record);
void UntrackBindingTargets(AnimationSetBindingConstant& record);
// The holder's values become the targets' current ones (optimized mode: the avatar's skeleton pose).
void ReadBindingDefaults(AnimationSetBindingConstant& record, const kinetra::AvatarConstant* avatar,
                         AvatarBindingMode mode);
// Untracks, destroys the holder and frees the record's block; null does nothing.
void ReleaseAnimationSetBindings(AnimationSetBindingConstant* record, kinetra::RuntimeBaseAllocator& allocator);

// Write the values into the bound properties; each object whose value changed is woken
// (AwakeFromLoad, AnimatedValuesWritten) once per run of consecutive changed bindings.
void ApplyFloatBindings(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values);
void ApplyDiscreteBindings(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values);
void ApplyReferenceBindings(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values);

// The root's bound position and rotation (unless skipTranslationAndRotation) and scale from the
// values into access; true when anything changed.
bool WriteRootTransformValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                              const kinetra::ValueArray& values, const TransformAccess& access,
                              bool skipTranslationAndRotation, uint64_t extraSystems);
// Every transform binding but those on `excluded` (which still consume their values). Without
// queueChanges (a job writing), the caller queues the written hierarchies for the change dispatch.
void WriteBoundTransformValues(const AnimationSetBindingConstant& record, const kinetra::ValueArray& values,
                               const Transform* excluded, uint64_t extraSystems, bool queueChanges = true);
