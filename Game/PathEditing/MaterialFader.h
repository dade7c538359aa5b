#pragma once
// MaterialFader: moves one float of its renderer's own material instance between 0 and 1 over
// fadeDuration seconds of frame time, towards 1 while its switchable source is on, towards 0 otherwise;
// while the level editor paints paths the renderer shows the alternative material and
// the fade, whose time still moves, writes nothing. It owns the material instance and destroys it with
// itself. Main thread.
#include "Game/EditorModes/EditorToolMode.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Renderer.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelEditor;
class SwitchableObject;

class MaterialFader final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(MaterialFader, Ostrevan::ExtendedBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kFadeProperty = "_Fade";

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void Update();
    float Progress();
    void ApplyProgress(float value);
    void OnDestroy();

    Ref<SwitchableObject> fadeSource;
    float fadeDuration = 1.0f;
    Ref<QuarnEngine::Material> alternativeMaterial;
    Ref<QuarnEngine::Material> material;
    float fadeTime = 0.0f;
    bool fadingIn = false;
    Ref<LevelEditor> modeSource;
    Ref<QuarnEngine::Renderer> targetRenderer;

private:
    Ref<System::Collections::IEnumerator> Initialize();
};
} // namespace Brenvik
