#include "ScriptAPI/FeatureValueTypes/AnimationValueTypes.h"

#include "Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
bool AnimatorStateInfo::IsTag(ScriptRuntime::Ref<System::String> tag) const
{
    // The animator's own hash native: no Animator script class is needed to reach it.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Animator__StringToHash> s_StringToHash(
        "QuarnEngine.Animator::StringToHash(System.String)");
    return s_StringToHash(tag.Get()) == m_Tag;
}
} // namespace QuarnEngine
