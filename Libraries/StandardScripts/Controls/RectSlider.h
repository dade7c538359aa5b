#pragma once
// A canvas control selecting a rotatable rectangle inside a two-dimensional range by six handles: one
// per edge, one that moves the whole rectangle and one that turns it. The selection rectangle shows the
// value by its anchors and rotation. Limits and minimum sizes clamp the value unless clamping is off;
// the component setters round to hundredths (half to even), the value setter does not. With an empty
// range (minimum equal to maximum on an axis) the visuals are left as they were, since the normalised
// value is not finite. Main thread, except adding and removing the four end and start callbacks.
#include "Libraries/StandardScripts/Controls/RectSliderValue.h"
#include "Libraries/StandardScripts/Utilities/Callbacks.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/Selectable.h"

namespace Ostrevan
{
class RectSlider : public QuarnEngine::UI::Selectable, public QuarnEngine::UI::ICanvasElement
{
    SCRIPT_CLASS(RectSlider, QuarnEngine::UI::Selectable)

public:
    using RectTransform = QuarnEngine::RectTransform;
    using PointerEventData = QuarnEngine::UI::PointerEventData;

    RectSlider();

    SCRIPT_EVENT_ON(moveStarted, m_MoveStarted, SimpleCallback)
    SCRIPT_EVENT_ON(moveEnded, m_MoveEnded, SimpleCallback)
    SCRIPT_EVENT_ON(rotateEnded, m_RotateEnded, SimpleCallback)
    SCRIPT_EVENT_ON(resizeEnded, m_ResizeEnded, SimpleCallback)

    Ref<RectTransform> get_dragArea() { return m_DragArea; }
    void set_dragArea(Ref<RectTransform> value);
    Ref<RectTransform> get_selectionRect() { return m_SelectionRect; }
    void set_selectionRect(Ref<RectTransform> value);
    Ref<RectTransform> get_draggedHandle() { return m_DraggedHandle; }

    bool get_clampToLimits() { return m_ClampToLimits; }
    void set_clampToLimits(bool value) { m_ClampToLimits = value; }
    float get_minWidth() { return m_MinWidth; }
    void set_minWidth(float value);
    float get_minHeight() { return m_MinHeight; }
    void set_minHeight(float value);
    float get_minX() { return m_MinX; }
    void set_minX(float value);
    float get_maxX() { return m_MaxX; }
    void set_maxX(float value);
    float get_minY() { return m_MinY; }
    void set_minY(float value);
    float get_maxY() { return m_MaxY; }
    void set_maxY(float value);
    bool get_wholeNumbers() { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    // 1 with whole numbers, else a tenth of the horizontal range.
    float get_stepSize() { return m_WholeNumbers ? 1.0f : (m_MaxX - m_MinX) * 0.1f; }

    float get_xMin() { return m_Value.xMin; }
    void set_xMin(float value);
    float get_xMax() { return m_Value.xMax; }
    void set_xMax(float value);
    float get_yMin() { return m_Value.yMin; }
    void set_yMin(float value);
    float get_yMax() { return m_Value.yMax; }
    void set_yMax(float value);
    float get_angle() { return m_Value.angle; }
    void set_angle(float value);

    RectSliderValue get_value() { return m_Value; }
    void set_value(RectSliderValue value) { Set(value, true); }
    // Each edge mapped into its range without clamping; the angle as it is.
    RectSliderValue get_normalizedValue();
    void set_normalizedValue(RectSliderValue value);
    Ref<RectSliderEvent> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(Ref<RectSliderEvent> value) { m_OnValueChanged = value; }

    Ref<RectTransform> xMinHandle;
    Ref<RectTransform> xMaxHandle;
    Ref<RectTransform> yMaxHandle;
    Ref<RectTransform> yMinHandle;
    Ref<RectTransform> moveHandle;
    Ref<RectTransform> rotateHandle;

    void Set(RectSliderValue value) { Set(value, true); }

    void OnPointerDown(Ref<PointerEventData> eventData) override;
    void OnPointerUp(Ref<PointerEventData> eventData) override;
    void OnDrag(Ref<PointerEventData> eventData);
    void OnInitializePotentialDrag(Ref<PointerEventData> eventData);

    void Rebuild(QuarnEngine::UI::CanvasUpdate executing) override;
    Ref<QuarnEngine::Transform> get_transform() override { return QuarnEngine::Component::get_transform(); }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() override { return !ScriptRuntime::Ref<QuarnEngine::Object>(this); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;

private:
    SCRIPT_HIDDEN void Set(RectSliderValue candidate, bool send);
    SCRIPT_HIDDEN RectSliderValue ClampValue(RectSliderValue v);
    // Rounds, bounds and stores one component (0 xMin, 1 xMax, 2 yMin, 3 yMax, 4 angle).
    SCRIPT_HIDDEN void SetComponent(int component, float input);
    SCRIPT_HIDDEN void SetLimit(float& field, float value);
    SCRIPT_HIDDEN void UpdateVisuals();
    SCRIPT_HIDDEN void UpdateCachedReferences();
    SCRIPT_HIDDEN bool MayDrag(const Ref<PointerEventData>& eventData);
    SCRIPT_HIDDEN void UpdateDrag(const Ref<PointerEventData>& eventData, const Ref<QuarnEngine::Camera>& camera);

    Ref<SimpleCallback> m_MoveStarted;
    Ref<SimpleCallback> m_MoveEnded;
    Ref<SimpleCallback> m_RotateEnded;
    Ref<SimpleCallback> m_ResizeEnded;
    bool m_ClampToLimits = true;
    float m_MinWidth = 0.0f;
    float m_MinHeight = 0.0f;
    float m_MinX = 0.0f;
    float m_MaxX = 1.0f;
    float m_MinY = 0.0f;
    float m_MaxY = 1.0f;
    bool m_WholeNumbers = false;
    Ref<RectSliderEvent> m_OnValueChanged;
    Ref<RectTransform> m_SelectionRect;
    RectSliderValue m_Value{};
    Ref<RectTransform> m_DragArea;
    QuarnEngine::Vector2 m_GrabOffset{};
    QuarnEngine::DrivenRectTransformTracker m_Tracker{};
    Ref<RectTransform> m_DraggedHandle;
};
} // namespace Ostrevan
