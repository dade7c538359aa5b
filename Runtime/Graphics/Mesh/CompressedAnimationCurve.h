#pragma once
// A rotation curve in its lossy stored form, packed with the mesh code's bit packers: key times in
// hundredths of a second, delta-coded (integer form); key values as 32-bit quaternions; slopes at 6
// bits each (float form): the in-slopes alone when every key's slopes agree, else the in-slopes
// followed by the out-slopes. Decompressed keys are unweighted (weights 1/3) and start at time 0
// when the curve had keys before 0. Any thread, one curve at a time.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Math/AnimationCurve.h"

#include <cstdint>

struct CompressedAnimationCurve
{
    core::string m_Path{kMemAnimation};
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool kMayHoldReferences = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

// The bits of the slopes.
constexpr int32_t kCompressedSlopeBits = 6;

void CompressRotationCurve(const AnimationCurveTpl<Quaternionf>& curve, const core::string& path,
                           CompressedAnimationCurve& out);
// Never fails. Damaged vectors give no more keys than both the times and the quaternions hold (an
// inconsistent one counts as empty), and slopes past the stored ones stay 0.
void DecompressRotationCurve(const CompressedAnimationCurve& compressed, AnimationCurveTpl<Quaternionf>& curve,
                             core::string& path);
