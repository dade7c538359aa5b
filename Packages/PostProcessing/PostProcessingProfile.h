#pragma once
// The post-processing stack's profile: the settings asset its effects read. MotionBlurModel: the motion
// blur effect's model, whose enabled flag turned on runs the model's validation (counted in
// validationCount), and turned off does not. The effects themselves draw nothing. Main thread.
#include "ScriptAPI/Core/ScriptableObject.h"

#include <cstdint>

namespace PostProcessing
{
class SCRIPT_ATTR(Serializable) MotionBlurModel final : public System::Object
{
    SCRIPT_CLASS(MotionBlurModel, System::Object)

public:
    bool get_enabled() { return m_Enabled; }
    void set_enabled(bool value);
    // Brings the settings into their ranges after a change.
    void OnValidate() { ++validationCount; }

    int32_t validationCount = 0;

private:
    bool m_Enabled = false;
};

class PostProcessingProfile final : public QuarnEngine::ScriptableObject
{
    SCRIPT_CLASS(PostProcessingProfile, QuarnEngine::ScriptableObject)

public:
    void Ctor();

    ScriptRuntime::Ref<MotionBlurModel> motionBlur;
};
} // namespace PostProcessing
