#pragma once
// Sizes that follow the screen: the event system's drag threshold from a distance in centimetres, a
// text's font size and a transform's scale by the reference height of the canvas scaler above them
// (relative to 1080 rows), and a canvas scaler's reference resolution divided by a display scale factor
// (DisplayScaleSettings), with its reference pixels per unit corrected for factors above 1 so that
// sprites stay sharp. Null references raise NullReferenceException. Main thread.
#include "Game/Screens/DisplayScaleSettings.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "ScriptAPI/UI/CanvasScaler.h"
#include "ScriptAPI/UI/Text.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

// The reference height the canvases' sizes were made for.
inline constexpr float kCanvasReferenceHeight = 1080.0f;

// (1080 / the scaler's reference height) raised to exponent.
float CanvasHeightFactor(const Ref<QuarnEngine::UI::CanvasScaler>& scaler, float exponent);

class DragThresholdSetter final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(DragThresholdSetter, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Resolves the event system, then sets its threshold to the distance in whole pixels, rounded up.
    Ref<System::Object> OnInitialize() override;

    float dragDistanceCm = 0.03f;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};

class CanvasFontSizeAdapter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CanvasFontSizeAdapter, QuarnEngine::MonoBehaviour)

public:
    void Start();

    Ref<Veldtype::VeldtypeTextUI> textMeshText;
    Ref<QuarnEngine::UI::Text> uiText;
    Ref<QuarnEngine::UI::CanvasScaler> canvasScaler;
    float exponent = -1.0f;
};

class CanvasScaleAdapter final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(CanvasScaleAdapter, QuarnEngine::MonoBehaviour)

public:
    void Awake();
    void Start();
    // The local scale recorded at Awake times the canvas height factor.
    void Apply();

    Ref<QuarnEngine::UI::CanvasScaler> canvasScaler;
    float exponent = -1.0f;
    QuarnEngine::Vector3 baseScale;
};

class CanvasReferenceScaler final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(CanvasReferenceScaler, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Resolves the scale settings, then takes the object's scaler and records its reference values.
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    // ApplyScale each frame with applyEveryFrame, once initialised.
    void Update();

    // The chosen factor, at most maxScale.
    float get_EffectiveScale();
    void ApplyScale();

    Ref<DisplayScaleSettings> scaleSettings;
    int32_t scaleChoice = 0;
    bool applyEveryFrame = false;
    float maxScale = 999.0f;
    Ref<QuarnEngine::UI::CanvasScaler> canvasScaler;
    QuarnEngine::Vector2 baseReferenceResolution;
    float baseReferencePixelsPerUnit = 0.0f;

private:
    Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik
