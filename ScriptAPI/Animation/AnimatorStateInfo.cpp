/*
 * Answers tag and name queries by hashing the given text and comparing integers, so two texts with
 * equal hashes match alike.
 */
#include "ScriptAPI/Animation/AnimatorStateInfo.h"

#include "ScriptAPI/Animation/Animator.h"

namespace QuarnEngine
{
bool AnimatorStateInfo::IsTag(ScriptRuntime::Ref<System::String> tag) const
{
    return Animator::StringToHash(tag) == m_Tag;
}

bool AnimatorStateInfo::IsName(ScriptRuntime::Ref<System::String> name) const
{
    int32_t hash = Animator::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}
} // namespace QuarnEngine
