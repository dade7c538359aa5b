#pragma once
// A canvas scaler's reference resolution divided by a display scale factor (DisplayScaleSettings), with
// its reference pixels per unit corrected for factors above 1 so that sprites stay sharp. Null references
// raise NullReferenceException. Main thread.
#include "Game/Screens/DisplayScaleSettings.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UI/CanvasScaler.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;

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
