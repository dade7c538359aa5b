#pragma once
// Two components for demonstration scenes. SceneSwitcher lists scene names (sorted) in a dropdown, shows
// the active scene's name and description, and loads the previous or next scene from two buttons, the
// dropdown or the arrow-like keys. CameraFittedCanvas places its canvas's rectangle in front of the main
// camera and sizes and scales it to fill the camera's view at planeDistance with a scale factor
// independent of the resolution; it refits when RequestRefit asks. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Dropdown.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

class SceneSwitcher final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(SceneSwitcher, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kDefaultDescription = "A demonstration scene.";
    SCRIPT_HIDDEN static constexpr const char* kDescriptionSuffix = "\nUse the arrows or the list to change scenes.";

    void Ctor();
    void Start();
    void Update();
    void OnEnable();
    void OnDisable();
    // The option at the clamped index; nothing when it names the active scene.
    void LoadIndex(int32_t index);
    void Previous();
    void Next();
    void UpdateButtons();
    // The fixed description of a scene, or the default one.
    static Ref<System::String> DescriptionOf(Ref<System::String> sceneName);

    Ref<System::Collections::Generic::List<System::String>> sceneNames;
    Ref<QuarnEngine::UI::Text> sceneLabel;
    Ref<QuarnEngine::UI::Text> descriptionLabel;
    Ref<QuarnEngine::UI::Dropdown> dropdown;
    Ref<QuarnEngine::UI::Button> previousButton;
    Ref<QuarnEngine::UI::Button> nextButton;

private:
    SCRIPT_HIDDEN static Ref<System::Array<QuarnEngine::KeyCode>> Keys(bool next);

    Ref<System::Action<int32_t>> m_OnPicked;
    Ref<System::Action<>> m_OnPrevious;
    Ref<System::Action<>> m_OnNext;
};

class CameraFittedCanvas final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CameraFittedCanvas, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void Update() { RefitStep(); }
    // The next frame's step fits the canvas again (see RefitStep).
    void RequestRefit() { refitPending = kRefitReads; }
    // Nothing unless a refit was asked for: then the canvas goes to screen-space overlay, the last sent
    // values are forgotten, and (the request still standing) the reference size comes from the canvas's
    // pixel rectangle and the canvas is fitted to the main camera.
    void RefitStep();
    void FitToCamera(Ref<QuarnEngine::Camera> camera);

    float matchWidthOrHeight = 0.0f;
    float planeDistance = 1.0f;
    Ref<QuarnEngine::Canvas> canvas;
    Ref<QuarnEngine::RectTransform> rectTransform;
    QuarnEngine::Vector2 referenceSize{};
    float lastScaleX = -1.0f;
    float lastScaleY = -1.0f;
    float lastWidth = -1.0f;
    float lastHeight = -1.0f;
    // Reads of a refit request left: one request passes both of the step's reads.
    int32_t refitPending = 0;
    float lastScaleFactor = 1.0f;

private:
    static constexpr int32_t kRefitReads = 2;
    SCRIPT_HIDDEN bool TakeRefitRead();
};
} // namespace OstrevanPlugins
