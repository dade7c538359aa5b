/*
 * Fits interface sizes to the canvas or the screen. The font and transform adapters look up the
 * scaler above them and apply one factor at Start. The other two components initialise in a
 * coroutine that waits for the base class and a component lookup before using the result. The
 * reference scaler also records the scaler's starting values there, and its refresh and per-frame
 * update derive the scaled ones from that record.
 */
#include "Game/Screens/CanvasScaling.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ScreenUtility.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
using QuarnEngine::UI::CanvasScaler;

float CanvasHeightFactor(const Ref<CanvasScaler>& scaler, float exponent)
{
    // With exponent -1 a reference height of 720 gives (1080 / 720)^-1 = 0.667 and one of 2160
    // gives 2; at 1080 the factor is 1 whatever the exponent.
    return std::pow(kCanvasReferenceHeight / scaler->get_referenceResolution().y, exponent);
}

void DragThresholdSetter::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> DragThresholdSetter::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> DragThresholdSetter::InitializeSteps()
{
    Ref<QuarnEngine::UI::EventSystem> eventSystem;
    // The lookup fills the local eventSystem, so it may be read only after this yield.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<QuarnEngine::UI::EventSystem>(this, eventSystem)));
    // At 40 dots per centimetre, 0.03 cm is 1.2 pixels, which rounds up to 2.
    const float pixels = std::ceil(dragDistanceCm * Ostrevan::ScreenUtility::DotsPerCentimeter());
    eventSystem->set_pixelDragThreshold(static_cast<int32_t>(pixels));
}

void CanvasFontSizeAdapter::Start()
{
    textMeshText = GetComponent<Veldtype::VeldtypeTextUI>();
    uiText = GetComponent<QuarnEngine::UI::Text>();
    canvasScaler = GetComponentInParent<CanvasScaler>();
    const float factor = CanvasHeightFactor(canvasScaler, exponent);
    // Scales the current size, so a second run would compound; factor 0.667 turns size 20 into 13.
    if (uiText)
        uiText->set_fontSize(static_cast<int32_t>(std::lround(factor * static_cast<float>(uiText->get_fontSize()))));
    if (textMeshText)
        textMeshText->set_fontSize(std::round(textMeshText->get_fontSize() * factor));
}

void CanvasScaleAdapter::Awake()
{
    canvasScaler = GetComponentInParent<CanvasScaler>();
    // Kept so that Apply can run again without multiplying an already scaled value.
    baseScale = get_transform()->get_localScale();
}

void CanvasScaleAdapter::Start()
{
    Apply();
}

void CanvasScaleAdapter::Apply()
{
    get_transform()->set_localScale(baseScale * CanvasHeightFactor(canvasScaler, exponent));
}

void CanvasReferenceScaler::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> CanvasReferenceScaler::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> CanvasReferenceScaler::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<DisplayScaleSettings>(this, scaleSettings)));
    canvasScaler = GetComponent<CanvasScaler>();
    // Must be read before the first ApplyScale, which always starts from these values and so does
    // not compound.
    baseReferenceResolution = canvasScaler->get_referenceResolution();
    baseReferencePixelsPerUnit = canvasScaler->get_referencePixelsPerUnit();
}

void CanvasReferenceScaler::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    ApplyScale();
}

void CanvasReferenceScaler::Update()
{
    // Before the initialisation there is nothing to scale from.
    if (applyEveryFrame && canvasScaler)
        ApplyScale();
}

float CanvasReferenceScaler::get_EffectiveScale()
{
    return std::min(scaleSettings->GetScale(scaleChoice != 0), maxScale);
}

void CanvasReferenceScaler::ApplyScale()
{
    const float scale = get_EffectiveScale();
    canvasScaler->set_referenceResolution(baseReferenceResolution / scale);
    // With base 100, uiScaleAlternate 2 and an effective scale capped at 1.5, this sets 100 * 2 /
    // 1.5 = 133.3.
    if (get_EffectiveScale() > 1.0f)
        canvasScaler->set_referencePixelsPerUnit(baseReferencePixelsPerUnit * scaleSettings->uiScaleAlternate /
                                                 get_EffectiveScale());
}
} // namespace Brenvik
