#include "Tools/PlayerDataBuilder/SamplePostProcessing.h"

#include "Packages/PostProcessing/PostProcessingBehaviour.h"
#include "Packages/PostProcessing/PostProcessingProfile.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Core/GameObject.h"

namespace SamplePostProcessingProfiles
{
Object* AddTo(GameObject& camera, SamplePostProcessing kind, MadeObjects& objects)
{
    using namespace PostProcessing;
    if (kind == SamplePostProcessing::None)
        return nullptr;
    Ref<PostProcessingBehaviour> behaviour =
        ScriptRuntime::Cast<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(&camera))->AddComponent<PostProcessingBehaviour>();
    if (kind == SamplePostProcessing::WithoutProfile)
        return nullptr;
    Ref<PostProcessingProfile> profile = ScriptRuntime::Cast<PostProcessingProfile>(
        QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<PostProcessingProfile>()).Get());
    profile->set_name(System::String::FromUtf8(kProfileName));
    ColorGradingModel::Settings settings = ColorGradingModel::Settings::get_defaultSettings();
    settings.tonemapping.tonemapper = ColorGradingModel::Tonemapper::None;
    if (kind == SamplePostProcessing::Grey)
        settings.basic.saturation = 0.0f;
    profile->colorGrading->set_settings(settings);
    profile->colorGrading->set_enabled(true);
    Object* native = static_cast<Object*>(profile->GetCachedPtr());
    objects.Adopt(*native);
    behaviour->profile = profile;
    return native;
}
} // namespace SamplePostProcessingProfiles
