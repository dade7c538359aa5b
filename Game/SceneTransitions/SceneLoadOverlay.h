#pragma once
// SceneLoadOverlay: fades the canvas group on its own object with the scene loader's countdown: alpha
// Elapsed / defaultDelay of the loader while it waits (the loader's default delay, whatever the request
// gave), 1 while the scene loads, 0 once idle; ray casts are blocked while it waits or loads. It acts in
// its refresh, when the loader changed. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SceneLoader;

class SceneLoadOverlay final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SceneLoadOverlay, Ostrevan::ExtendedBehaviour)

public:
    // The canvas group first, then the base routine with the loader's resolution.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<QuarnEngine::CanvasGroup> canvasGroup;
    Ref<SceneLoader> loader;
};
} // namespace Brenvik
