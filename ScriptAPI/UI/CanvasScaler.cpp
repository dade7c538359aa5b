#include "ScriptAPI/UI/CanvasScaler.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"

#include <algorithm>
#include <cmath>

namespace QuarnEngine::UI
{
namespace
{
constexpr float kMinResolution = 0.00001f;
constexpr float kLogBase = 2.0f;

// Units per inch of each physical unit; any other value counts as 1.
float UnitsPerInch(CanvasScaler::Unit unit)
{
    switch (unit)
    {
    case CanvasScaler::Unit::Centimeters: return 2.54f;
    case CanvasScaler::Unit::Millimeters: return 25.4f;
    case CanvasScaler::Unit::Inches: return 1.0f;
    case CanvasScaler::Unit::Points: return 72.0f;
    case CanvasScaler::Unit::Picas: return 6.0f;
    }
    return 1.0f;
}

float AwayFromZero(float value)
{
    if (value > -kMinResolution && value < kMinResolution)
        return value < 0.0f ? -kMinResolution : kMinResolution;
    return value;
}

float LogBase2(float value)
{
    return static_cast<float>(std::log(static_cast<double>(value)) / std::log(static_cast<double>(kLogBase)));
}
} // namespace

void CanvasScaler::set_scaleFactor(float value)
{
    m_ScaleFactor = std::max(0.01f, value);
}

void CanvasScaler::set_referenceResolution(Vector2 value)
{
    m_ReferenceResolution = Vector2{AwayFromZero(value.x), AwayFromZero(value.y)};
}

void CanvasScaler::set_defaultSpriteDPI(float value)
{
    m_DefaultSpriteDPI = std::max(1.0f, value);
}

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    m_Canvas = get_gameObject()->GetComponent<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
    UIBehaviour::OnDisable();
}

void CanvasScaler::Update()
{
    Handle();
}

void CanvasScaler::Handle()
{
    if (!m_Canvas || !m_Canvas->get_isRootCanvas())
        return;
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize: HandleConstantPixelSize(); break;
    case ScaleMode::ScaleWithScreenSize: HandleScaleWithScreenSize(); break;
    case ScaleMode::ConstantPhysicalSize: HandleConstantPhysicalSize(); break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    Vector2 screenSize{static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height())};
    const int32_t displayIndex = m_Canvas->get_targetDisplay();
    ScriptRuntime::Ref<System::Array<Display>> displays = Display::get_displays();
    if (displayIndex > 0 && displayIndex < displays->Length())
    {
        ScriptRuntime::Ref<Display> display = (*displays)[displayIndex];
        screenSize = Vector2{static_cast<float>(display->get_renderingWidth()), static_cast<float>(display->get_renderingHeight())};
    }
    float scaleFactor = 0.0f;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        const float logWidth = LogBase2(screenSize.x / m_ReferenceResolution.x);
        const float logHeight = LogBase2(screenSize.y / m_ReferenceResolution.y);
        const float logWeightedAverage = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
        scaleFactor = std::pow(kLogBase, logWeightedAverage);
        break;
    }
    case ScreenMatchMode::Expand:
        scaleFactor = std::min(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        scaleFactor = std::max(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    }
    SetScaleFactor(scaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float currentDpi = Screen::get_dpi();
    const float dpi = currentDpi == 0.0f ? m_FallbackScreenDPI : currentDpi;
    const float targetDpi = UnitsPerInch(m_PhysicalUnit);
    SetScaleFactor(dpi / targetDpi);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * targetDpi / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    if (scaleFactor == m_PrevScaleFactor)
        return;
    if (m_Canvas)
        m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    if (m_Canvas)
        m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}
} // namespace QuarnEngine::UI
