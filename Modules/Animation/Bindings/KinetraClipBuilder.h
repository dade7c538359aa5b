#pragma once
// Compiles an animation clip's curves into its runtime clip constant: each curve is classified as
// constant (one value), dense (sampled at the clip's rate, when that is no larger than its keys)
// or streamed (cubic segments), its values are numbered (streamed, then dense, then constant;
// within each positions, rotations, Euler rotations, scales, floats, object references) and its
// GenericBinding recorded in the same order, then the streamed and dense builders write the parts.
// One builder per compilation, on the caller's stack; it points at the clip's curves, which must
// not change until BuildClip returns. Main thread.
#include "Modules/Animation/Assets/AnimationClipBindings.h"
#include "Modules/Animation/Assets/AnimationClipCurves.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <limits>

enum class ClipCurveGroup : uint32_t
{
    kStreamed = 0,
    kDense = 1,
    kConstant = 2,
};
inline constexpr uint32_t kClipCurveGroupCount = 3;

struct KinetraClipBuilder
{
    struct Group
    {
        dynamic_array<const AnimationCurveTpl<Vector3f>*> positions{kMemDynamicArray};
        dynamic_array<const AnimationCurveTpl<Vector3f>*> eulers{kMemDynamicArray};
        dynamic_array<const AnimationCurveTpl<Quaternionf>*> rotations{kMemDynamicArray};
        dynamic_array<const AnimationCurveTpl<Vector3f>*> scales{kMemDynamicArray};
        dynamic_array<const AnimationCurveTpl<float>*> floats{kMemDynamicArray};
        dynamic_array<const PPtrCurve*> references{kMemDynamicArray}; // the streamed group's only
        uint32_t valueCount = 0;
        uint32_t keyCount = 0;
        dynamic_array<GenericBinding> bindings{kMemDynamicArray};
    };

    KinetraClipBuilder();

    // Per humanoid curve, the value index of the clip curve that animates it, or -1.
    int32_t m_IndexArray[kinetra::kHumanoidCurveCount];
    Group m_Groups[kClipCurveGroupCount];
    uint32_t m_BindingCount = 0;
    uint32_t m_ValueCount = 0;
    bool m_HasEvents = false;
    float m_StartTime = std::numeric_limits<float>::infinity();
    float m_StopTime = -std::numeric_limits<float>::infinity();
    float m_SampleRate = 30.0f;
};

// Curves without keys, or whose first or last key time is not finite, are left out.
void AddPositionCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path, KinetraClipBuilder& builder,
                      bool highQuality);
void AddRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const char* path, KinetraClipBuilder& builder,
                      bool highQuality);
// The binding's customType holds the curve's rotation order.
void AddEulerCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path, KinetraClipBuilder& builder,
                   bool highQuality);
void AddScaleCurve(const AnimationCurveTpl<Vector3f>& curve, const char* path, KinetraClipBuilder& builder,
                   bool highQuality);
// A float curve on Transform is refused with a warning: transforms animate through their own kinds.
void AddFloatCurve(const AnimationCurveTpl<float>& curve, const GenericBinding& binding, KinetraClipBuilder& builder,
                   bool highQuality);
// Streamed; one on Transform, or without keys, is left out silently.
void AddPPtrCurve(const PPtrCurve& curve, const GenericBinding& binding, KinetraClipBuilder& builder);

// Counts and numbers the values; false when there is nothing to build (no value and no events).
bool PrepareBuild(KinetraClipBuilder& builder);
// The compiled constant from allocator; bindings receives the bindings in value order and the
// objects the reference curves switch between.
kinetra::ClipMuscleConstant* BuildClip(KinetraClipBuilder& builder, AnimationClipBindingConstant& bindings,
                                       kinetra::RuntimeBaseAllocator& allocator);

// Where a curve goes: used by the Add operations, and by tests of the thresholds. Unusable curves
// give false.
bool ClassifyVector3Curve(const AnimationCurveTpl<Vector3f>& curve, float sampleRate, bool highQuality,
                          ClipCurveGroup& group);
bool ClassifyRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, float sampleRate, bool highQuality,
                           ClipCurveGroup& group);
bool ClassifyFloatCurve(const AnimationCurveTpl<float>& curve, float sampleRate, bool highQuality,
                        ClipCurveGroup& group);
