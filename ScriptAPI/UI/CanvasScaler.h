#pragma once
// The canvas scaler: sets, every frame, the scale factor and the reference pixels per unit of the root
// canvas on its object, so that one UI layout fits screens of every resolution and density: a constant
// factor, a factor from the screen size against a reference resolution (matching the width, the
// height or a geometric blend, or the smaller or larger ratio), or one from the screen's density. It
// writes to the canvas only when a value changed; a nested canvas is left alone. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class CanvasScaler : public UIBehaviour
{
    SCRIPT_CLASS(CanvasScaler, UIBehaviour)

public:
    enum class ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum class Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    ScaleMode get_uiScaleMode() { return m_UiScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() { return m_ScaleFactor; }
    // Never below 0.01.
    void set_scaleFactor(float value);
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    // Each component is kept at least 0.00001 from zero, with its sign (zero counts as positive).
    void set_referenceResolution(Vector2 value);
    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
    // Never below 1.
    void set_defaultSpriteDPI(float value);
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void Update();

    // Nothing for a missing or nested canvas; a world-space canvas by its own case, else by the mode.
    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    // Each writes to the canvas only when the value differs from the one written last.
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("Determines how UI elements in the Canvas are scaled."))
    ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI."))
    float m_ReferencePixelsPerUnit = 100.0f;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("Scales all UI elements in the Canvas by this factor."))
    float m_ScaleFactor = 1.0f;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode."))
    Vector2 m_ReferenceResolution{800.0f, 600.0f};
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution."))
    ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("Determines if the scaling is using the width or height as reference, or a mix in between."))
    float m_MatchWidthOrHeight = 0.0f;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("The physical unit to specify positions and sizes in."))
    Unit m_PhysicalUnit = Unit::Points;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("The DPI to assume if the screen DPI is not known."))
    float m_FallbackScreenDPI = 96.0f;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per Unit' setting."))
    float m_DefaultSpriteDPI = 96.0f;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Tooltip("The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text."))
    float m_DynamicPixelsPerUnit = 1.0f;

private:
    ScriptRuntime::Ref<Canvas> m_Canvas;
    float m_PrevScaleFactor = 1.0f;
    float m_PrevReferencePixelsPerUnit = 100.0f;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::CanvasScaler::ScaleMode)
SCRIPT_ENUM(QuarnEngine::UI::CanvasScaler::ScreenMatchMode)
SCRIPT_ENUM(QuarnEngine::UI::CanvasScaler::Unit)
