#pragma once
// SceneLoadUiState: mirrors the scene loader's countdown into its UI state key ("SceneLoadWaiting"): the
// active value ("active") only while the loader waits (not while the scene loads), else the empty
// string. It acts in its refresh, when the loader changed. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneLoader;
class UiStateModel;

class SceneLoadUiState final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneLoadUiState, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kKey = "SceneLoadWaiting";
    SCRIPT_HIDDEN static constexpr const char* kActiveValue = "active";

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<SceneLoader> loader;
    Ref<UiStateModel> uiStates;
};
} // namespace Brenvik
