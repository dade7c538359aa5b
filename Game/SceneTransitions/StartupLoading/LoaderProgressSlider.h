#pragma once
// LoaderProgressSlider: shows the progress of the BundleSceneLoader it resolves as its slider's
// normalised value, following the loader through its change notifications. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/Slider.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class BundleSceneLoader;

class LoaderProgressSlider final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LoaderProgressSlider, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    // The loader's progress as the slider's normalised value.
    void OnRefresh() override;

    Ref<QuarnEngine::UI::Slider> slider;
    Ref<BundleSceneLoader> loader;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
