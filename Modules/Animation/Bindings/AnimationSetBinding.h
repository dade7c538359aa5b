#pragma once
// The values a list of clips animates together: the union of the clips' bindings sorted into
// transforms (animated first, then those every clip holds at one constant), floats, ints and
// object references; the value constant that describes the resulting value array; per clip the maps
// from each value to the clip's curve; and the index of the "GravityWeight" value. Built on the main
// thread when an animator or controller binds; read-only afterwards, shared by the animation jobs.
// Every record comes from the caller's allocator.
#include "Modules/Animation/Assets/AnimationClipBindings.h"
#include "Modules/Animation/kinetra/Clips/ClipBindingMaps.h"
#include "Modules/Animation/kinetra/ValueArray.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AnimationClip;

// The transform kinds a transform binding's attribute names.
enum class TransformBindingKind : uint32_t
{
    kPosition = 1,
    kRotation = 2,
    kScale = 3,
    kEulerRotation = 4,
};

struct AnimationSetClip
{
    AnimationClip* m_Clip = nullptr;
    uint32_t m_BoundCurveCount = 0;
    kinetra::ClipBindingMaps m_Maps;
};

struct AnimationSet
{
    uint32_t m_ClipCount = 0;
    AnimationSetClip* m_Clips = nullptr;
    kinetra::ValueArrayConstant* m_Constant = nullptr;
    int32_t m_GravityWeightIndex = -1;
    // Bytes of one entry of a clip's object-reference table.
    int32_t m_ReferenceStride = 4;
    bool m_HasRootMotion = false;
};

struct TransformBindingKey
{
    uint32_t path = 0;
    uint32_t attribute = 0;
};

struct AnimationSetBindings
{
    uint32_t m_FloatBindingCount = 0;
    GenericBinding* m_FloatBindings = nullptr;
    uint32_t m_IntBindingCount = 0;
    GenericBinding* m_IntBindings = nullptr;
    uint32_t m_ReferenceBindingCount = 0;
    GenericBinding* m_ReferenceBindings = nullptr;
    // The first m_AnimatedTransformCount transform bindings are animated by some clip.
    uint32_t m_AnimatedTransformCount = 0;
    uint32_t m_TransformBindingCount = 0;
    TransformBindingKey* m_TransformBindings = nullptr;
    // The constant transforms' values in transform order, 3 or 4 floats each.
    uint32_t m_ConstantValueCount = 0;
    float* m_ConstantValues = nullptr;
    AnimationSet* m_AnimationSet = nullptr;
};

// Curves a binding occupies in a clip: 3, 4, 3, 3 for transform attributes 1 to 4, else 1.
uint32_t BindingValueCount(uint32_t attribute);
// Null clips, and clips without a runtime clip, give entries without maps.
AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<AnimationClip*>& clips,
                                                 kinetra::RuntimeBaseAllocator& allocator);
// Clips that do not resolve count as null.
AnimationSetBindings* CreateAnimationSetBindings(const dynamic_array<PPtr<AnimationClip>>& clips,
                                                 kinetra::RuntimeBaseAllocator& allocator);
// Null is ignored.
void DestroyAnimationSetBindings(AnimationSetBindings* bindings, kinetra::RuntimeBaseAllocator& allocator);
