#pragma once
// The clip constant: what the runtime plays of an animation clip, one relocatable block built from
// the clip's curves. It holds the sampled curves (a streamed part of cubic segments, a dense part of
// samples at a fixed rate and a constant part), each value's start and stop, the root and foot
// transforms with the average speeds, which clip value drives each humanoid curve, the additive
// reference pose and the loop and root-motion settings. Stored in every backend ("ClipMuscleConstant"
// version 3, "HumanPose" version 2); the converting reader brings versions 1 and 2 up to date.
// Built and read on the main thread, then read by any number of animation jobs at once.
#include "Modules/Animation/kinetra/Float4.h"
#include "Modules/Animation/kinetra/Human/Hand.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Modules/Animation/kinetra/memory/BlobTransfer.h"
#include "Runtime/BaseClasses/Serialize/Blobification/OffsetPtr.h"

#include <cstdint>
#include <limits>

namespace kinetra
{
inline constexpr uint32_t kGoalCount = 4;
inline constexpr int32_t kClipMuscleConstantVersion = 3;
inline constexpr int32_t kHumanPoseVersion = 2;

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    float4 m_HintT;
    float m_HintWeightT = 0;

    static const char* GetTypeString() { return "HumanGoal"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferXform(transfer, m_X, "m_X");
        transfer.Transfer(m_WeightT, "m_WeightT");
        transfer.Transfer(m_WeightR, "m_WeightR");
        TransferFloat3(transfer, m_HintT, "m_HintT");
        transfer.Transfer(m_HintWeightT, "m_HintWeightT");
    }
};

// A pose of the human body: root, look-at, the four goals, both hands, the body muscles and the
// translation degrees of freedom. The default is the identity pose.
struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition;
    float4 m_LookAtWeight;
    HumanGoal m_GoalArray[kGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kBodyMuscleCount] = {};
    float4 m_TDoFArray[kTranslationDoFCount] = {};

    static const char* GetTypeString() { return "HumanPose"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        if constexpr (!BlobLayoutTransfer<TransferFunction>)
            transfer.SetVersion(kHumanPoseVersion);
        TransferXform(transfer, m_RootX, "m_RootX");
        TransferFloat3(transfer, m_LookAtPosition, "m_LookAtPosition");
        TransferFloat4(transfer, m_LookAtWeight, "m_LookAtWeight");
        TransferStaticVector(transfer, m_GoalArray, "m_GoalArray");
        transfer.Transfer(m_LeftHandPose, "m_LeftHandPose");
        transfer.Transfer(m_RightHandPose, "m_RightHandPose");
        TransferStaticVector(transfer, m_DoFArray, "m_DoFArray");
        TransferStaticVectorFloat3(transfer, m_TDoFArray, "m_TDoFArray");
    }
};

struct ValueDelta
{
    float m_Start = 0;
    float m_Stop = 0;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_Stop, "m_Stop");
    }
};

// Frames in increasing time, as 32-bit words: the time (a float), the key count, then per key the
// curve index and the four coefficients of the cubic segment that starts at the frame's time. The
// last frame has time +infinity and no keys.
struct StreamedClip
{
    uint32_t m_DataCount = 0;
    OffsetPtr<uint32_t> data;
    uint32_t curveCount = 0;

    static const char* GetTypeString() { return "StreamedClip"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_DataCount, data, "data");
        transfer.Transfer(curveCount, "curveCount");
    }
};

// The time of a streamed curve's first segment when it holds the curve's first value as a constant.
inline constexpr float kStreamedClipFirstTime = -std::numeric_limits<float>::max();

struct StreamedKey
{
    uint32_t curveIndex = 0;
    float coefficients[4] = {};
};
struct StreamedFrame
{
    float time = 0;
    const StreamedKey* keys = nullptr;
    uint32_t keyCount = 0;
};

// The words of the frames given (in increasing time), ending with the +infinity frame: an empty list
// gives that frame alone. Every array comes from allocator.
void SetStreamedClipFrames(StreamedClip& clip, const StreamedFrame* frames, uint32_t frameCount, uint32_t curveCount,
                           RuntimeBaseAllocator& allocator);
// The words make frames of increasing time whose keys name curves below curveCount, and end with
// the +infinity frame with nothing after it.
bool IsStreamedClipWellFormed(const StreamedClip& clip);

struct DenseClip
{
    int32_t m_FrameCount = 0;
    uint32_t m_CurveCount = 0;
    float m_SampleRate = 0;
    float m_BeginTime = 0;
    uint32_t m_SampleCount = 0;
    OffsetPtr<float> m_SampleArray; // frame after frame

    static const char* GetTypeString() { return "DenseClip"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FrameCount, "m_FrameCount");
        transfer.Transfer(m_CurveCount, "m_CurveCount");
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_BeginTime, "m_BeginTime");
        TransferBlobArray(transfer, m_SampleCount, m_SampleArray, "m_SampleArray");
    }
};

struct ConstantClip
{
    uint32_t m_DataCount = 0;
    OffsetPtr<float> data;

    static const char* GetTypeString() { return "ConstantClip"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferBlobArray(transfer, m_DataCount, data, "data");
    }
};

struct Clip
{
    StreamedClip m_StreamedClip;
    DenseClip m_DenseClip;
    ConstantClip m_ConstantClip;

    static const char* GetTypeString() { return "Clip"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StreamedClip, "m_StreamedClip");
        transfer.Transfer(m_DenseClip, "m_DenseClip");
        transfer.Transfer(m_ConstantClip, "m_ConstantClip");
    }
};

struct ClipMuscleConstant
{
    HumanPose m_DeltaPose;
    xform m_StartX;
    xform m_StopX;
    xform m_LeftFootStartX;
    xform m_RightFootStartX;
    float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0;
    float m_StopTime = 1;
    float m_OrientationOffsetY = 0;
    float m_Level = 0;
    float m_CycleOffset = 0;
    float m_AverageAngularSpeed = 0;
    int32_t m_IndexArray[kHumanoidCurveCount];
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    uint32_t m_ValueArrayReferencePoseCount = 0;
    OffsetPtr<float> m_ValueArrayReferencePose;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_StartAtOrigin = true;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    ClipMuscleConstant();

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Entries 0-6 of the index array are set.
bool HasMotionCurves(const ClipMuscleConstant& constant);
// Entries 7-13.
bool HasRootCurves(const ClipMuscleConstant& constant);
// Any of entries 14-199.
bool HasHumanCurves(const ClipMuscleConstant& constant);

// After reading data of storedVersion: versions up to 1 kept the loop flag in m_LoopBlend; up to 2
// had three fewer muscles before the index array's entry 51.
void ConvertClipMuscleConstantFromVersion(ClipMuscleConstant& constant, int32_t storedVersion);

// What the runtime relies on when it samples the constant: well-formed streamed words, a dense part
// of frame count x curve count samples (at least one frame when it has curves), one start/stop pair per clip value (the values of the three
// parts together), a reference pose of one value each or none, and humanoid entries that name a
// clip value or none.
bool IsClipMuscleConstantWellFormed(const ClipMuscleConstant& constant);

// The bytes the blob writer lays the constant out in: the room a reader of it needs.
uint32_t MeasureClipMuscleConstant(ClipMuscleConstant& constant);

template <class TransferFunction> void ClipMuscleConstant::Transfer(TransferFunction& transfer)
{
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
        transfer.SetVersion(kClipMuscleConstantVersion);
    transfer.Transfer(m_DeltaPose, "m_DeltaPose");
    TransferXform(transfer, m_StartX, "m_StartX");
    TransferXform(transfer, m_StopX, "m_StopX");
    TransferXform(transfer, m_LeftFootStartX, "m_LeftFootStartX");
    TransferXform(transfer, m_RightFootStartX, "m_RightFootStartX");
    TransferFloat3(transfer, m_AverageSpeed, "m_AverageSpeed");
    TransferOffsetPtr(transfer, m_Clip, "m_Clip");
    transfer.Transfer(m_StartTime, "m_StartTime");
    transfer.Transfer(m_StopTime, "m_StopTime");
    transfer.Transfer(m_OrientationOffsetY, "m_OrientationOffsetY");
    transfer.Transfer(m_Level, "m_Level");
    transfer.Transfer(m_CycleOffset, "m_CycleOffset");
    transfer.Transfer(m_AverageAngularSpeed, "m_AverageAngularSpeed");
    TransferStaticVector(transfer, m_IndexArray, "m_IndexArray");
    TransferBlobArray(transfer, m_ValueArrayDeltaCount, m_ValueArrayDelta, "m_ValueArrayDelta");
    TransferBlobArray(transfer, m_ValueArrayReferencePoseCount, m_ValueArrayReferencePose, "m_ValueArrayReferencePose");
    transfer.Transfer(m_Mirror, "m_Mirror");
    transfer.Transfer(m_LoopTime, "m_LoopTime");
    transfer.Transfer(m_LoopBlend, "m_LoopBlend");
    transfer.Transfer(m_LoopBlendOrientation, "m_LoopBlendOrientation");
    transfer.Transfer(m_LoopBlendPositionY, "m_LoopBlendPositionY");
    transfer.Transfer(m_LoopBlendPositionXZ, "m_LoopBlendPositionXZ");
    transfer.Transfer(m_StartAtOrigin, "m_StartAtOrigin");
    transfer.Transfer(m_KeepOriginalOrientation, "m_KeepOriginalOrientation");
    transfer.Transfer(m_KeepOriginalPositionY, "m_KeepOriginalPositionY");
    transfer.Transfer(m_KeepOriginalPositionXZ, "m_KeepOriginalPositionXZ");
    transfer.Transfer(m_HeightFromFeet, "m_HeightFromFeet");
    if constexpr (!BlobLayoutTransfer<TransferFunction>)
    {
        transfer.Align();
        if constexpr (TransferFunction::IsSafeReading())
        {
            if (transfer.IsVersionAtMost(2))
                ConvertClipMuscleConstantFromVersion(*this, transfer.IsVersionAtMost(1) ? 1 : 2);
        }
    }
}
} // namespace kinetra
