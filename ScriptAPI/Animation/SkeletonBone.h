#pragma once
// QuarnEngine.SkeletonBone: in an avatar description, one transform of the reference skeleton (by
// name, with its parent's name) in its reference pose. Plain values, any thread.
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
struct SkeletonBone
{
    SCRIPT_STRUCT(SkeletonBone)
    ScriptRuntime::Ref<System::String> m_Name;
    ScriptRuntime::Ref<System::String> m_ParentName;
    Vector3 m_Position;
    Quaternion m_Rotation;
    Vector3 m_Scale;
};
} // namespace QuarnEngine
