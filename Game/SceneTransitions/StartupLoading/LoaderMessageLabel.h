#pragma once
// LoaderMessageLabel: shows the message of the BundleSceneLoader it resolves (its error text, or empty),
// following it through its change notifications. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UI/Text.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class BundleSceneLoader;

class LoaderMessageLabel final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LoaderMessageLabel, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<QuarnEngine::UI::Text> text;
    Ref<BundleSceneLoader> loader;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
