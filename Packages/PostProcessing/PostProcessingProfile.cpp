#include "Packages/PostProcessing/PostProcessingProfile.h"

namespace PostProcessing
{
void MotionBlurModel::set_enabled(bool value)
{
    m_Enabled = value;
    if (value)
        OnValidate();
}

void PostProcessingProfile::Ctor()
{
    motionBlur = ScriptRuntime::New<MotionBlurModel>();
    QuarnEngine::ScriptableObject::Ctor();
}
} // namespace PostProcessing
