#pragma once
// The summary values a built clip's constant carries so that root motion and blend trees need not
// sample the clip again: every curve's start and stop value, the root at both ends, for a humanoid
// clip the start pose relative to the stop pose and the feet at the start, and the average linear
// and angular speed. Runs on the thread that builds the clip; all memory is local to the call.
#include "Modules/Animation/kinetra/Clips/ClipConstant.h"

#include <cstdint>

namespace kinetra
{
// SampleClipStartStop's flag: also the delta pose and the feet at the start.
inline constexpr uint32_t kClipSampleHumanoid = 1u << 0;
// The interval count the clip builder averages speeds over.
inline constexpr int32_t kClipAverageSpeedIntervals = 20;

// Samples the clip at m_StartTime and m_StopTime into m_ValueArrayDelta, m_StartX and m_StopX, and
// with kClipSampleHumanoid m_DeltaPose, m_LeftFootStartX and m_RightFootStartX.
void SampleClipStartStop(ClipMuscleConstant& constant, uint32_t flags);
// m_AverageSpeed and m_AverageAngularSpeed over intervals equal steps from m_StartTime to
// m_StopTime; zero for a clip whose start and stop times are equal or for a negative count.
void ComputeClipAverageSpeeds(ClipMuscleConstant& constant, int32_t intervals);
// The curves of the constant's clip, streamed, dense and constant together.
uint32_t ClipCurveCount(const ClipMuscleConstant& constant);
} // namespace kinetra
