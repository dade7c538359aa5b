#pragma once
// A clip muscle constant made at run time for a clip assembled in memory, and the readers that pull
// transforms and whole human poses out of curve values through the constant's humanoid index array
// (motion 0-6, root 7-13, the feet and hands 14-41, muscles 42-136, translation 137-199). Pure
// functions on caller-owned records; any thread once the constant is built.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Human/Hand.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Modules/Animation/kinetra/memory/Allocators.h"

#include <cstdint>

namespace kinetra
{
// First entries of the seven-entry transform groups (T.x, T.y, T.z, Q.x, Q.y, Q.z, Q.w).
inline constexpr int32_t kMotionGroup = 0;
inline constexpr int32_t kRootGroup = kFirstRootCurve;
inline constexpr int32_t kLeftFootGroup = kFirstGoalCurve;
inline constexpr int32_t kRightFootGroup = kFirstGoalCurve + 7;
inline constexpr int32_t kTransformGroupSize = 7;
inline constexpr int32_t kFirstLeftHandMuscleCurve = kFirstMuscleCurve + static_cast<int32_t>(kBodyMuscleCount);
inline constexpr int32_t kFirstRightHandMuscleCurve = kFirstLeftHandMuscleCurve + static_cast<int32_t>(kHandMuscleCount);
inline constexpr int32_t kFirstTranslationDoFCurve = kFirstRightHandMuscleCurve + static_cast<int32_t>(kHandMuscleCount);

// A constant pointing at clip with the run-time defaults (no loop, times 0 to 1, original height
// kept), one zeroed start/stop pair per curve of the clip (none and a null array for 0) and no
// reference pose. Every array comes from allocator.
ClipMuscleConstant* CreateClipMuscleConstant(Clip& clip, RuntimeBaseAllocator& allocator);

// The transform of the group starting at base: a missing curve reads 0, a missing Q.w 1; the
// rotation is normalised, the scale is 1.
xform GetXFromValues(const ClipMuscleConstant& constant, const float* values, int32_t base);
// The same from the start, respectively stop, values of the constant's delta array.
xform GetDeltaStartX(const ClipMuscleConstant& constant, int32_t base);
xform GetDeltaStopX(const ClipMuscleConstant& constant, int32_t base);

// Root, the four goals' transforms, body and finger muscles and translation degrees of freedom of
// pose; motion, look-at, goal weights and hints and the hands' grab values stay as they are.
void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const float* values, HumanPose& pose);
void GetHumanPoseFromDeltaStart(const ClipMuscleConstant& constant, const ValueDelta* deltas, HumanPose& pose);
} // namespace kinetra
