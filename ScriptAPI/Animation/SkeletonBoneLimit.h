#pragma once
// QuarnEngine.SkeletonBoneLimit: the rotation limits of one human bone in an avatar description
// (minimum and maximum in degrees per axis, the centre value), the bone's length, and whether the
// limits replace the defaults. Plain values, any thread.
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
struct SkeletonBoneLimit
{
    SCRIPT_STRUCT(SkeletonBoneLimit)
    Vector3 m_Min;
    Vector3 m_Max;
    Vector3 m_Value;
    float m_Length;
    bool m_Modified;
};
} // namespace QuarnEngine
