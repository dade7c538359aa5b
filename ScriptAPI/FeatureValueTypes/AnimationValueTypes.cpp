#include "ScriptAPI/FeatureValueTypes/AnimationValueTypes.h"

#include "Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
namespace AnimationValueTypesCpp
{
// The animator's own hash native: no Animator script class is needed to reach it.
int32_t StringToHash(const ScriptRuntime::Ref<System::String>& text)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Animator__StringToHash> s_StringToHash(
        "QuarnEngine.Animator::StringToHash(System.String)");
    return s_StringToHash(text.Get());
}
} // namespace AnimationValueTypesCpp

bool AnimatorStateInfo::IsTag(ScriptRuntime::Ref<System::String> tag) const
{
    return AnimationValueTypesCpp::StringToHash(tag) == m_Tag;
}

bool AnimatorStateInfo::IsName(ScriptRuntime::Ref<System::String> name) const
{
    int32_t hash = AnimationValueTypesCpp::StringToHash(name);
    return hash == m_FullPath || hash == m_Name || hash == m_Path;
}
} // namespace QuarnEngine
