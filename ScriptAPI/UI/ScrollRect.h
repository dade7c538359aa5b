#pragma once
// The canvas UI's scroll view: a content rectangle moved inside a viewport (the component's own
// rectangle when none is set) by drags, the scroll wheel and two optional scroll bars. Beyond its limits
// the content is free (Unrestricted), pulled back by a damped spring (Elastic) or held (Clamped);
// released, it keeps a velocity that decays by `decelerationRate` per second whatever the frame rate.
// Each frame whose bounds or position changed reports the normalized position (0 to 1 per axis) through
// onValueChanged and sets the bars; a bar that hides itself may give its room back to the viewport.
// Main thread: event handlers, the registry's rebuild, the layout passes and the late update.
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/EventData.h"
#include "ScriptAPI/UI/EventSystems/EventHandlers.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/LayoutUtility.h"

namespace QuarnEngine::UI
{
class Scrollbar;

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IEndDragHandler,
                   public IDragHandler,
                   public IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutGroup,
                   public ILayoutController
{
    SCRIPT_CLASS(ScrollRect, UIBehaviour)

public:
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };
    enum class ScrollbarVisibility : int32_t
    {
        Permanent = 0,
        AutoHide = 1,
        AutoHideAndExpandViewport = 2,
    };

    void Ctor();

    ScriptRuntime::Ref<RectTransform> get_content() { return m_Content; }
    void set_content(ScriptRuntime::Ref<RectTransform> value) { m_Content = value; }
    bool get_horizontal() { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() { return m_MovementType; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    ScriptRuntime::Ref<RectTransform> get_viewport() { return m_Viewport; }
    void set_viewport(ScriptRuntime::Ref<RectTransform> value);
    ScriptRuntime::Ref<Scrollbar> get_horizontalScrollbar() { return m_HorizontalScrollbar; }
    // Moves this view's listener from the old bar to the new one.
    void set_horizontalScrollbar(ScriptRuntime::Ref<Scrollbar> value);
    ScriptRuntime::Ref<Scrollbar> get_verticalScrollbar() { return m_VerticalScrollbar; }
    void set_verticalScrollbar(ScriptRuntime::Ref<Scrollbar> value);
    ScrollbarVisibility get_horizontalScrollbarVisibility() { return m_HorizontalScrollbarVisibility; }
    void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility get_verticalScrollbarVisibility() { return m_VerticalScrollbarVisibility; }
    void set_verticalScrollbarVisibility(ScrollbarVisibility value);
    float get_horizontalScrollbarSpacing() { return m_HorizontalScrollbarSpacing; }
    void set_horizontalScrollbarSpacing(float value);
    float get_verticalScrollbarSpacing() { return m_VerticalScrollbarSpacing; }
    void set_verticalScrollbarSpacing(float value);
    ScriptRuntime::Ref<Events::QuarnEventOf<Vector2>> get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScriptRuntime::Ref<Events::QuarnEventOf<Vector2>> value) { m_OnValueChanged = value; }
    Vector2 get_velocity() { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }

    // The viewport, or the component's own rectangle without one.
    ScriptRuntime::Ref<RectTransform> get_viewRect();
    ScriptRuntime::Ref<RectTransform> get_rectTransform();
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value);
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value);
    // Always while not playing; else the content exceeds the view on that axis by more than 0.01.
    bool get_hScrollingNeeded();
    bool get_vScrollingNeeded();
    void StopMovement();
    // The frame's step after the pointer events: springs, inertia, and the report of a change.
    virtual void LateUpdate();

    // Without content the view counts as inactive.
    bool IsActive() override;
    void OnInitializePotentialDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnBeginDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnEndDrag(ScriptRuntime::Ref<PointerEventData> eventData) override;
    void OnScroll(ScriptRuntime::Ref<PointerEventData> data) override;

    void Rebuild(CanvasUpdate executing) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    ScriptRuntime::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    // The view has no opinion on its own size.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return -1.0f; }
    float get_preferredWidth() override { return -1.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return -1; }
    // Lays out the viewport and the scroll bars that give their room to it.
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    virtual void SetNormalizedPosition(float value, int32_t axis);
    virtual void SetContentAnchoredPosition(Vector2 position);
    void UpdateBounds();
    // How far the content moved by delta must move back to lie within its limits.
    Vector2 CalculateOffset(Vector2 delta);
    void SetDirty();
    void SetDirtyCaching();

private:
    SCRIPT_HIDDEN void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    SCRIPT_HIDDEN void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<float>> HorizontalListener();
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Action<float>> VerticalListener();
    SCRIPT_HIDDEN void EnsureLayoutHasRebuilt();
    SCRIPT_HIDDEN Bounds GetBounds();
    SCRIPT_HIDDEN Bounds ViewBounds();
    SCRIPT_HIDDEN void RecomputeBounds();
    SCRIPT_HIDDEN float NormalizedPosition(int32_t axis);
    SCRIPT_HIDDEN void UpdatePrevData();
    SCRIPT_HIDDEN void UpdateScrollbars(Vector2 offset);
    SCRIPT_HIDDEN void UpdateScrollbarVisibility();
    SCRIPT_HIDDEN void UpdateCachedData();
    SCRIPT_HIDDEN void UpdateScrollbarLayout();
    SCRIPT_HIDDEN bool ScrollingNeeded(int32_t axis);
    SCRIPT_HIDDEN static float RubberDelta(float overStretching, float viewSize);

    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<RectTransform> m_Content;
    SCRIPT_ATTR(SerializeField) bool m_Horizontal = true;
    SCRIPT_ATTR(SerializeField) bool m_Vertical = true;
    SCRIPT_ATTR(SerializeField) MovementType m_MovementType = MovementType::Elastic;
    SCRIPT_ATTR(SerializeField) float m_Elasticity = 0.1f;
    SCRIPT_ATTR(SerializeField) bool m_Inertia = true;
    SCRIPT_ATTR(SerializeField) float m_DecelerationRate = 0.135f;
    SCRIPT_ATTR(SerializeField) float m_ScrollSensitivity = 1.0f;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<RectTransform> m_Viewport;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Scrollbar> m_HorizontalScrollbar;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Scrollbar> m_VerticalScrollbar;
    SCRIPT_ATTR(SerializeField) ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    SCRIPT_ATTR(SerializeField) ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    SCRIPT_ATTR(SerializeField) float m_HorizontalScrollbarSpacing = 0.0f;
    SCRIPT_ATTR(SerializeField) float m_VerticalScrollbarSpacing = 0.0f;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Events::QuarnEventOf<Vector2>> m_OnValueChanged;

    Vector2 m_PointerStartLocalCursor{};
    Vector2 m_ContentStartPosition{};
    ScriptRuntime::Ref<RectTransform> m_ViewRect;
    Bounds m_ContentBounds{};
    Bounds m_ViewBounds{};
    Vector2 m_Velocity{};
    bool m_Dragging = false;
    bool m_Scrolling = false;
    Vector2 m_PrevPosition{};
    Bounds m_PrevContentBounds{};
    Bounds m_PrevViewBounds{};
    bool m_HasRebuiltLayout = false;
    bool m_HSliderExpand = false;
    bool m_VSliderExpand = false;
    float m_HSliderHeight = 0.0f;
    float m_VSliderWidth = 0.0f;
    ScriptRuntime::Ref<RectTransform> m_Rect;
    ScriptRuntime::Ref<RectTransform> m_HorizontalScrollbarRect;
    ScriptRuntime::Ref<RectTransform> m_VerticalScrollbarRect;
    ScriptRuntime::Ref<System::Array<Vector3>> m_Corners;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::ScrollRect::MovementType)
SCRIPT_ENUM(QuarnEngine::UI::ScrollRect::ScrollbarVisibility)
