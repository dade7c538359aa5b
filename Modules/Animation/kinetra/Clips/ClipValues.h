#pragma once
// Sampled clip curves as typed values: three curves make a position or a scale, four a quaternion
// (normalised), three in degrees an Euler rotation turned into a quaternion by its rotation order,
// one a float or an int (an object reference looked up in the clip's table). Also the clip's start,
// stop and reference values, the root transforms root motion needs, and values to and from
// skeleton poses. Run per frame in animation jobs; nothing allocates.
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/Clips/ClipBindingMaps.h"
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/ValueArray.h"

#include <cstdint>

namespace kinetra
{
inline constexpr int32_t kRotationOrderCount = 6;

// Rotations about x, y and z by the given degrees combined in the order's sequence (order 0 is
// qz * qy * qx, the right-most applied first); not normalised.
float4 EulerDegreesToQuaternion(float x, float y, float z, int32_t order);

// Four curves as a unit quaternion; a zero-length one is the identity.
float4 ReadQuaternionCurves(const float* curves);

// Every value the maps animate from curves, flag 1; the others from defaults with defaultFlag.
// requestMask (null for all) limits positions, rotations, scales and floats; ints always convert.
// Bools are untouched.
void ClipCurvesToValues(const ValueArray& defaults, const float* curves, const ClipBindingMaps& maps,
                        int32_t tableStride, ValueArray& output, ValueArrayMask& outputMask, bool defaultFlag,
                        const ValueArrayMask* requestMask);
void ClipCurvesToFloatValues(const ValueArray& defaults, const float* curves, const ClipBindingMaps& maps,
                             ValueArray& output, ValueArrayMask& outputMask, bool defaultFlag,
                             const ValueArrayMask* requestMask);
// The three values of one transform; an index of -1 is skipped.
void ClipCurvesToTransformValues(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                                 const ValueArray& defaults, const float* curves, const ClipBindingMaps& maps,
                                 ValueArray& output, ValueArrayMask& outputMask, bool defaultFlag);

// The values at the clip's start and stop and its additive reference (the start without a reference
// pose), for masked values the maps animate; the others stay as they are.
void ClipStartStopReferenceValues(const ClipMuscleConstant& constant, const ClipBindingMaps& maps,
                                  const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                                  ValueArray& reference);
void ClipStartStopReferenceFloatValues(const ClipMuscleConstant& constant, const ClipBindingMaps& maps,
                                       const ValueArrayMask& mask, ValueArray& start, ValueArray& stop,
                                       ValueArray& reference);
// One transform as xforms: unmapped or unrequested parts are zero translation, identity rotation,
// unit scale.
void ClipStartStopReferenceTransform(int32_t positionIndex, int32_t rotationIndex, int32_t scaleIndex,
                                     const ClipMuscleConstant& constant, const ClipBindingMaps& maps,
                                     const ValueArrayMask* requestMask, xform& start, xform& stop, xform& reference);

struct ClipRootTransforms
{
    xform m_First;
    xform m_Second;
    xform m_Stop;
    xform m_Start;
    bool m_PositionAnimated = false;
    bool m_RotationAnimated = false;
};
// The root's transform from two samples of the clip and at its stop and start.
void SampleClipRootTransforms(int32_t positionIndex, int32_t rotationIndex, const ClipMuscleConstant& constant,
                              const float* firstCurves, const float* secondCurves, const ClipBindingMaps& maps,
                              ClipRootTransforms& output);

// Transforms firstTransform .. count - 1 from the values (the default pose's where a value index is
// -1); a skip list entry other than -1 leaves its transform out.
void ValueArrayToSkeletonPose(uint32_t transformCount, const SkeletonPose& defaultPose, const ValueArray& values,
                              const ValueTransformIndices* indices, SkeletonPose& output, const int32_t* skipList,
                              uint32_t firstTransform);
void SkeletonPoseToValueArray(uint32_t nodeCount, const SkeletonPose& pose, const ValueTransformIndices* indices,
                              ValueArray& values);

// Root motion moved into a generic avatar's root-motion bone: the last node d of the root-motion
// skeleton keeps the global transform its values give while the skeleton's root takes root (the
// nodes between take the avatar's default pose; with a human description only the bone's own chain
// is kept). The values of d and its ancestors below the root are rewritten. indices are by avatar
// node; localPose and globalPose are scratch poses of the root-motion skeleton's node count. An
// avatar without a root-motion skeleton of at least two nodes is left alone.
void BakeRootMotionBone(const AvatarConstant& avatar, const ValueTransformIndices* indices, const xform& root,
                        ValueArray& values, SkeletonPose& localPose, SkeletonPose& globalPose);
} // namespace kinetra
