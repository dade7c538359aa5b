#pragma once
// QuarnEngine.HumanBone: in an avatar description, the transform (by name) that plays one human bone
// (by its human name), with that bone's limits. Plain values, any thread.
#include "ScriptAPI/Animation/SkeletonBoneLimit.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
struct HumanBone
{
    SCRIPT_STRUCT(HumanBone)
    ScriptRuntime::Ref<System::String> m_BoneName;
    ScriptRuntime::Ref<System::String> m_HumanName;
    SkeletonBoneLimit m_Limit;
};
} // namespace QuarnEngine
