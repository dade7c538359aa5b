/*
 * Moves a content rectangle behind a view rectangle in answer to drags, the wheel, scrollbars and
 * normalized positions set by callers. Layout passes first fit the view and the bars to each
 * other. After that, input handlers write the content's anchored position and LateUpdate adds
 * spring-back and coasting, then reports the result to bars and listeners. Nearly every step works
 * on two stored boxes, the view's and the content's, both in the view's local space, so they have
 * to be refreshed after a move and before they are compared. Velocity is also shared: dragging
 * builds it up, LateUpdate spends it, and a press or a set position clears it.
 */
#include "ScriptAPI/UI/ScrollRect.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/LayoutRebuilder.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"
#include "ScriptAPI/UIModule/UISystemProfilerApi.h"

#include <cmath>
#include <limits>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// A gap between content and view edge up to this size counts as none, so rounding does not keep
// the spring running.
constexpr float kEdgeTolerance = 0.001f;
constexpr float kScrollingNeededMargin = 0.01f;
// Smallest change of local position that SetNormalizedPosition carries out.
constexpr float kSkippedMove = 0.01f;
// Share of a small overstretch that stays visible: close to the edge the content follows at about
// 0.55 units per unit dragged.
constexpr float kRubberBandStiffness = 0.55f;
// In units per second; slower movement is set to zero, since a decaying speed would otherwise
// never quite reach it.
constexpr float kStopSpeed = 1.0f;
// Multiplied by the frame time to give the blend towards the newest drag speed: a 0.02 s frame
// takes over 0.2 of it.
constexpr float kVelocityFollowRate = 10.0f;
constexpr float kWheelSpringFactor = 3.0f;

Vector2 XY(Vector3 v)
{
    return Vector2{v.x, v.y};
}
} // namespace

void ScrollRect::Ctor()
{
    m_OnValueChanged = ScriptRuntime::New<Events::QuarnEventOf<Vector2>>();
    // One four-corner buffer, reused by each GetBounds call instead of allocating a new one.
    m_Corners = System::Array<Vector3>::New(4);
}

Ref<System::Action<float>> ScrollRect::HorizontalListener()
{
    // Adding and removing both go through this helper, so the two sides name the same method on
    // the same object.
    return System::Action<float>::Bind<&ScrollRect::SetHorizontalNormalizedPosition>(this);
}

Ref<System::Action<float>> ScrollRect::VerticalListener()
{
    return System::Action<float>::Bind<&ScrollRect::SetVerticalNormalizedPosition>(this);
}

void ScrollRect::set_viewport(Ref<RectTransform> value)
{
    m_Viewport = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbar(Ref<Scrollbar> value)
{
    // The old bar must lose its listener before the field is overwritten, or it would go on moving
    // this content.
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(HorizontalListener());
    m_HorizontalScrollbar = value;
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->get_onValueChanged()->AddListener(HorizontalListener());
    // The bar's rectangle and thickness are cached, so a plain SetDirty would lay out with the old
    // bar's values.
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbar(Ref<Scrollbar> value)
{
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->get_onValueChanged()->RemoveListener(VerticalListener());
    m_VerticalScrollbar = value;
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->get_onValueChanged()->AddListener(VerticalListener());
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
{
    m_HorizontalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
{
    m_VerticalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbarSpacing(float value)
{
    m_HorizontalScrollbarSpacing = value;
    // The spacing is read directly during layout and is not part of the cached data, so marking
    // the layout is enough.
    SetDirty();
}

void ScrollRect::set_verticalScrollbarSpacing(float value)
{
    m_VerticalScrollbarSpacing = value;
    SetDirty();
}

Ref<RectTransform> ScrollRect::get_viewRect()
{
    // The assigned viewport wins; without one the component's own rectangle serves as the view.
    // The choice is kept in m_ViewRect.
    if (!m_ViewRect)
        m_ViewRect = m_Viewport;
    if (!m_ViewRect)
        m_ViewRect = get_rectTransform();
    return m_ViewRect;
}

Ref<RectTransform> ScrollRect::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = get_gameObject()->GetComponent<RectTransform>();
    return m_Rect;
}

bool ScrollRect::IsActive()
{
    // Being active includes having a content, which is why handlers that test this can use
    // m_Content without a further check.
    return UIBehaviour::IsActive() && m_Content;
}

void ScrollRect::StopMovement()
{
    m_Velocity = Vector2{};
}

// Canvas element and layout.

void ScrollRect::Rebuild(CanvasUpdate executing)
{
    // The cache has to be filled before layout, because SetLayoutHorizontal and SetLayoutVertical
    // read the expand flags and bar sizes from it.
    if (executing == CanvasUpdate::Prelayout)
        UpdateCachedData();
    if (executing != CanvasUpdate::PostLayout)
        return;
    // By now sizes are final. Recording them as the previous state keeps LateUpdate from reporting
    // the layout's own change as a scroll.
    UpdateBounds();
    UpdateScrollbars(Vector2{});
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void ScrollRect::UpdateCachedData()
{
    Ref<Transform> own = get_transform();
    m_HorizontalScrollbarRect = m_HorizontalScrollbar ? m_HorizontalScrollbar->get_gameObject()->GetComponent<RectTransform>()
                                                      : Ref<RectTransform>();
    m_VerticalScrollbarRect = m_VerticalScrollbar ? m_VerticalScrollbar->get_gameObject()->GetComponent<RectTransform>()
                                                  : Ref<RectTransform>();
    // Expansion sets anchors and sizes relative to the parent, so it works only when view and bars
    // are direct children of this object. A view that falls back to the own rectangle fails this
    // test and turns expansion off.
    const bool viewIsChild = get_viewRect()->get_transform()->get_parent() == own;
    // A bar that is absent passes, so the other one can still expand the view alone.
    const bool hBarIsChild = !m_HorizontalScrollbarRect || m_HorizontalScrollbarRect->get_transform()->get_parent() == own;
    const bool vBarIsChild = !m_VerticalScrollbarRect || m_VerticalScrollbarRect->get_transform()->get_parent() == own;
    const bool allAreChildren = viewIsChild && hBarIsChild && vBarIsChild;
    m_HSliderExpand = allAreChildren && m_HorizontalScrollbarRect &&
                      m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VSliderExpand = allAreChildren && m_VerticalScrollbarRect &&
                      m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_HSliderHeight = m_HorizontalScrollbarRect ? m_HorizontalScrollbarRect->get_rect().m_Height : 0.0f;
    m_VSliderWidth = m_VerticalScrollbarRect ? m_VerticalScrollbarRect->get_rect().m_Width : 0.0f;
}

// Unlike UpdateBounds, this keeps content smaller than the view at its true size.
void ScrollRect::RecomputeBounds()
{
    m_ViewBounds = ViewBounds();
    m_ContentBounds = GetBounds();
}

void ScrollRect::SetLayoutHorizontal()
{
    // The view is first stretched over the whole parent, so that the tests below measure it
    // without any bar. Shrinking from the previous pass would otherwise keep a bar alive that is
    // no longer needed.
    if (m_HSliderExpand || m_VSliderExpand)
    {
        Ref<RectTransform> view = get_viewRect();
        view->set_anchorMin(Vector2{0.0f, 0.0f});
        view->set_anchorMax(Vector2{1.0f, 1.0f});
        view->set_sizeDelta(Vector2{});
        view->set_anchoredPosition(Vector2{});
        LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
        RecomputeBounds();
    }
    if (m_VSliderExpand && get_vScrollingNeeded())
    {
        Ref<RectTransform> view = get_viewRect();
        // With a bar 20 wide and a spacing of -3 the size delta becomes -17, so the view ends 17
        // units short of its parent's width.
        view->set_sizeDelta(Vector2{-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y});
        // A narrower view can change the content's height, for example through wrapped text, so
        // the content is laid out again before the horizontal test.
        LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
        RecomputeBounds();
    }
    if (m_HSliderExpand && get_hScrollingNeeded())
    {
        Ref<RectTransform> view = get_viewRect();
        view->set_sizeDelta(Vector2{view->get_sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)});
        RecomputeBounds();
    }
    // The vertical bar is needed only since the horizontal one lowered the view.
    if (m_VSliderExpand && get_vScrollingNeeded())
    {
        Ref<RectTransform> view = get_viewRect();
        const Vector2 sizeDelta = view->get_sizeDelta();
        // A zero x means the vertical bar has not taken its room yet, a negative y that the
        // horizontal one has. Example: content 95 high fits a view of 100, but a bar of 20 leaves
        // 80, and now the vertical bar is needed as well.
        if (sizeDelta.x == 0.0f && sizeDelta.y < 0.0f)
            view->set_sizeDelta(Vector2{-(m_VSliderWidth + m_VerticalScrollbarSpacing), sizeDelta.y});
    }
}

void ScrollRect::SetLayoutVertical()
{
    // The bars are placed from the stored bounds; these are then taken again because the view may
    // have changed size since.
    UpdateScrollbarLayout();
    RecomputeBounds();
}

// Each bar spans its side of the parent and gives up the other bar's thickness plus spacing while
// that one is needed, so they do not overlap in the corner. Hence the vertical flag governs the
// horizontal bar and the other way round.
void ScrollRect::UpdateScrollbarLayout()
{
    if (m_VSliderExpand && m_HorizontalScrollbar && m_HorizontalScrollbarRect)
    {
        Ref<RectTransform> bar = m_HorizontalScrollbarRect;
        bar->set_anchorMin(Vector2{0.0f, bar->get_anchorMin().y});
        bar->set_anchorMax(Vector2{1.0f, bar->get_anchorMax().y});
        bar->set_anchoredPosition(Vector2{0.0f, bar->get_anchoredPosition().y});
        const float width = get_vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0.0f;
        bar->set_sizeDelta(Vector2{width, bar->get_sizeDelta().y});
    }
    if (m_HSliderExpand && m_VerticalScrollbar && m_VerticalScrollbarRect)
    {
        Ref<RectTransform> bar = m_VerticalScrollbarRect;
        bar->set_anchorMin(Vector2{bar->get_anchorMin().x, 0.0f});
        bar->set_anchorMax(Vector2{bar->get_anchorMax().x, 1.0f});
        bar->set_anchoredPosition(Vector2{bar->get_anchoredPosition().x, 0.0f});
        const float height = get_hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f;
        bar->set_sizeDelta(Vector2{bar->get_sizeDelta().x, height});
    }
}

// Lifecycle.

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->get_onValueChanged()->AddListener(HorizontalListener());
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->get_onValueChanged()->AddListener(VerticalListener());
    // Registering directly gets Rebuild called, and with it the cache filled, even when there is
    // no content and SetDirty does nothing.
    CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<ICanvasElement>(this));
    SetDirty();
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnregisterForRebuild(Ref<ICanvasElement>(this));
    if (m_HorizontalScrollbar)
        m_HorizontalScrollbar->get_onValueChanged()->RemoveListener(HorizontalListener());
    if (m_VerticalScrollbar)
        m_VerticalScrollbar->get_onValueChanged()->RemoveListener(VerticalListener());
    // A drag cut off by disabling does not resume: OnDrag ignores events until a new OnBeginDrag.
    m_Dragging = false;
    m_Scrolling = false;
    // After the next enabling, positions must not be computed from the old layout;
    // EnsureLayoutHasRebuilt forces a new one.
    m_HasRebuiltLayout = false;
    m_Velocity = Vector2{};
    // Marked directly instead of through SetDirty, whose IsActive test could swallow the request.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void ScrollRect::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ScrollRect::SetDirtyCaching()
{
    if (!IsActive())
        return;
    // Registering this element as well as marking the layout is what brings the Prelayout call
    // that refreshes the cached bar data.
    CanvasUpdateRegistry::RegisterForLayoutRebuild(Ref<ICanvasElement>(this));
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ScrollRect::EnsureLayoutHasRebuilt()
{
    // Forces the pending layout once, before positions are first used. During a layout rebuild it
    // holds back, as forcing the canvases then would re-enter the rebuild.
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

// Bounds and offsets.

Bounds ScrollRect::ViewBounds()
{
    const Rect rect = get_viewRect()->get_rect();
    Bounds bounds{};
    // The rectangle is relative to the view's pivot, so its centre is generally not the origin.
    bounds.Ctor(Vector3{rect.get_center().x, rect.get_center().y, 0.0f}, Vector3{rect.m_Width, rect.m_Height, 0.0f});
    return bounds;
}

Bounds ScrollRect::GetBounds()
{
    if (!m_Content)
        return Bounds{};
    // Going through world corners takes in the content's scale and rotation; a rotated content
    // yields the upright box around it. Without a content the box is empty.
    m_Content->GetWorldCorners(m_Corners);
    const Matrix4x4 toLocal = get_viewRect()->get_worldToLocalMatrix();
    // Starting from the opposite extremes lets the first corner replace both values.
    Vector3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Vector3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = toLocal.MultiplyPoint3x4((*m_Corners)[i]);
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    Bounds bounds{};
    bounds.Ctor(min, Vector3{});
    bounds.Encapsulate(max);
    return bounds;
}

void ScrollRect::UpdateBounds()
{
    m_ViewBounds = ViewBounds();
    m_ContentBounds = GetBounds();
    if (!m_Content)
        return;
    // Content smaller than the view counts as exactly as large, grown away from its pivot.
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 contentCentre = m_ContentBounds.get_center();
    const Vector2 pivot = m_Content->get_pivot();
    const Vector3 excess = m_ViewBounds.get_size() - contentSize;
    if (excess.x > 0.0f)
    {
        // Example: view 0 to 100, content 0 to 60, pivot x 0. The excess is 40, the centre moves
        // from 30 by 20 to 50 and the box becomes 0 to 100, with the left edge unmoved. A pivot of
        // 1 keeps the right edge instead, 0.5 grows both sides equally.
        contentCentre.x -= excess.x * (pivot.x - 0.5f);
        contentSize.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0.0f)
    {
        contentCentre.y -= excess.y * (pivot.y - 0.5f);
        contentSize.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.set_center(contentCentre);
}

// Returns the correction that closes any gap between content and view once the content has moved
// by delta; zero means no gap. UpdateBounds has made the content at least as large as the view, so
// at most one side of an axis can show a gap. Example: with view 0 to 100 and the content's left
// edge ending at 30, offset.x is -30. A disabled axis stays at zero.
Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset{};
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min = XY(m_ContentBounds.get_min()) + delta;
    Vector2 max = XY(m_ContentBounds.get_max()) + delta;
    const Vector2 viewMin = XY(m_ViewBounds.get_min());
    const Vector2 viewMax = XY(m_ViewBounds.get_max());
    if (m_Horizontal)
    {
        if (viewMin.x - min.x < -kEdgeTolerance)
            offset.x = viewMin.x - min.x;
        else if (viewMax.x - max.x > kEdgeTolerance)
            offset.x = viewMax.x - max.x;
    }
    if (m_Vertical)
    {
        if (viewMax.y - max.y > kEdgeTolerance)
            offset.y = viewMax.y - max.y;
        else if (viewMin.y - min.y < -kEdgeTolerance)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    // Grows with the overstretch but stays below viewSize, and keeps the sign. Example: 100 over a
    // view of 200 gives 100 * 0.55 / 200 = 0.275, then (1 - 1 / 1.275) * 200, about 43.
    return (1.0f - 1.0f / (std::fabs(overStretching) * kRubberBandStiffness / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

// Pointer input.

void ScrollRect::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // Pressing alone catches coasting content, even if no drag follows.
    m_Velocity = Vector2{};
}

void ScrollRect::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !IsActive())
        return;
    UpdateBounds();
    // Cursor and content start are stored together; OnDrag works from this pair on each event, so
    // rounding does not add up over a long drag.
    m_PointerStartLocalCursor = Vector2{};
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(),
                                                             eventData->get_pressEventCamera(), m_PointerStartLocalCursor);
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // The velocity is left as it is, so that LateUpdate can let the content coast on.
    m_Dragging = false;
}

void ScrollRect::OnDrag(Ref<PointerEventData> eventData)
{
    if (!m_Dragging || eventData->get_button() != PointerEventData::InputButton::Left || !IsActive())
        return;
    Vector2 localCursor{};
    // When the pointer cannot be mapped onto the view's plane, the content stays where it is.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(),
                                                                  eventData->get_pressEventCamera(), localCursor))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    // The stored bounds belong to the current position, so the offset is asked for the step from
    // there, not from the drag's start.
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    position = position + offset;
    if (m_MovementType == MovementType::Elastic)
    {
        // Position now sits at the edge. Dragged 100 past it in a view of 200, offset is -100 and
        // RubberDelta about -43, so the content shows 43 past the edge.
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, m_ViewBounds.get_size().x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, m_ViewBounds.get_size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnScroll(Ref<PointerEventData> data)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->get_scrollDelta();
    // The wheel's y runs the other way round from the content's.
    delta.y = -delta.y;
    if (m_Vertical && !m_Horizontal)
    {
        // With one axis enabled, the stronger of the two deltas drives it: (3, -1) on a
        // vertical-only view scrolls by 3 in y. A sideways wheel or trackpad movement thus still
        // counts.
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    // Softens the elastic return in the coming LateUpdate, which clears the flag again.
    if (data->IsScrolling())
        m_Scrolling = true;
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = anchored + delta * m_ScrollSensitivity;
    // Only Clamped is corrected at once; in Elastic mode the overshoot stays and LateUpdate pulls
    // it back.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - anchored);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    const Vector2 anchored = m_Content->get_anchoredPosition();
    // The single place where input and inertia lose movement along a disabled axis. The bounds are
    // refreshed only after a real move.
    if (!m_Horizontal)
        position.x = anchored.x;
    if (!m_Vertical)
        position.y = anchored.y;
    if (position != anchored)
    {
        m_Content->set_anchoredPosition(position);
        UpdateBounds();
    }
}

// The frame's integration and report.

void ScrollRect::LateUpdate()
{
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    // Unscaled time keeps scrolling alive while the game's time scale is zero.
    const float deltaTime = Time::get_unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2{});
    // During a drag OnDrag alone sets the position; spring and inertia would pull against the
    // pointer.
    if (!m_Dragging && (offset != Vector2{} || m_Velocity != Vector2{}))
    {
        const Vector2 anchored = m_Content->get_anchoredPosition();
        Vector2 position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // Decided per axis: one can spring back while the other still coasts. The target is
            // the current position plus offset, which is the edge itself, and SmoothDamp updates
            // speed for the next frame.
            if (m_MovementType == MovementType::Elastic && offset.get_Item(axis) != 0.0f)
            {
                float speed = m_Velocity.get_Item(axis);
                const float smoothTime = m_Scrolling ? m_Elasticity * kWheelSpringFactor : m_Elasticity;
                position.set_Item(axis, Mathf::SmoothDamp(anchored.get_Item(axis), anchored.get_Item(axis) + offset.get_Item(axis),
                                                          speed, smoothTime, std::numeric_limits<float>::infinity(), deltaTime));
                if (std::fabs(speed) < kStopSpeed)
                    speed = 0.0f;
                m_Velocity.set_Item(axis, speed);
            }
            else if (m_Inertia)
            {
                // The rate is the share of speed left after one second, whatever the frame rate:
                // at 0.135, a speed of 1000 falls to 135 in a second.
                float speed = m_Velocity.get_Item(axis) * std::pow(m_DecelerationRate, deltaTime);
                if (std::fabs(speed) < kStopSpeed)
                    speed = 0.0f;
                m_Velocity.set_Item(axis, speed);
                position.set_Item(axis, position.get_Item(axis) + speed * deltaTime);
            }
            else
            {
                m_Velocity.set_Item(axis, 0.0f);
            }
        }
        if (m_MovementType == MovementType::Clamped)
        {
            // Coasting may have run past the edge. The new offset stops it there and is also what
            // the scrollbars are given below.
            offset = CalculateOffset(position - anchored);
            position = position + offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging && m_Inertia && deltaTime > 0.0f)
    {
        // Example: 10 units in 0.02 s is 500 per second; from rest, the blend of 0.2 makes the
        // velocity 100. Blending keeps one jerky frame before release from setting the coasting
        // speed. The test for a positive deltaTime guards the division.
        const Vector2 newVelocity = (m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime;
        m_Velocity = Vector2::Lerp(m_Velocity, newVelocity, deltaTime * kVelocityFollowRate);
    }
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds || m_Content->get_anchoredPosition() != m_PrevPosition)
    {
        UpdateScrollbars(offset);
        UISystemProfilerApi::AddMarker(System::String::FromUtf8("ScrollRect.value"), Ref<QuarnEngine::Object>(this));
        if (m_OnValueChanged)
            m_OnValueChanged->Invoke(get_normalizedPosition());
        // Recorded after the callback, so a move made by a listener becomes part of the previous
        // state and is not reported again next frame.
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    m_Scrolling = false;
}

void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = m_Content ? m_Content->get_anchoredPosition() : Vector2{};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    if (m_HorizontalScrollbar)
    {
        const float contentSize = m_ContentBounds.get_size().x;
        // The handle shows the visible share of the content and shrinks while overstretched: view
        // 100, content 400 and offset 20 give 80 / 400 = 0.2. Empty content gives a full handle.
        m_HorizontalScrollbar->set_size(contentSize > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().x - std::fabs(offset.x)) / contentSize)
                                                           : 1.0f);
        m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
    }
    if (m_VerticalScrollbar)
    {
        const float contentSize = m_ContentBounds.get_size().y;
        m_VerticalScrollbar->set_size(contentSize > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().y - std::fabs(offset.y)) / contentSize)
                                                         : 1.0f);
        m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
    }
}

void ScrollRect::UpdateScrollbarVisibility()
{
    const auto show = [](const Ref<Scrollbar>& bar, ScrollbarVisibility visibility, bool axisEnabled, bool needed) {
        if (!bar)
            return;
        // A permanent bar follows only its axis switch; the other modes look only at whether the
        // content overflows.
        const bool wanted = visibility == ScrollbarVisibility::Permanent ? axisEnabled : needed;
        Ref<GameObject> object = bar->get_gameObject();
        if (object->get_activeSelf() != wanted)
            object->SetActive(wanted);
    };
    show(m_VerticalScrollbar, m_VerticalScrollbarVisibility, m_Vertical, get_vScrollingNeeded());
    show(m_HorizontalScrollbar, m_HorizontalScrollbarVisibility, m_Horizontal, get_hScrollingNeeded());
}

// Normalized positions.

bool ScrollRect::ScrollingNeeded(int32_t axis)
{
    // Outside play mode each axis counts as needed, so automatically hidden bars stay visible
    // while editing.
    if (!Application::get_isPlaying())
        return true;
    // Compares the stored bounds without refreshing them, so callers need them current. The margin
    // keeps a bar from flickering when both sizes are nearly equal.
    return m_ContentBounds.get_size().get_Item(axis) > m_ViewBounds.get_size().get_Item(axis) + kScrollingNeededMargin;
}

bool ScrollRect::get_hScrollingNeeded()
{
    return ScrollingNeeded(0);
}

bool ScrollRect::get_vScrollingNeeded()
{
    return ScrollingNeeded(1);
}

float ScrollRect::NormalizedPosition(int32_t axis)
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.get_size().get_Item(axis);
    const float viewSize = m_ViewBounds.get_size().get_Item(axis);
    const float viewMin = m_ViewBounds.get_min().get_Item(axis);
    const float contentMin = m_ContentBounds.get_min().get_Item(axis);
    // Nothing is hidden here, and the division below would be by zero or nearly so; the answer is
    // one end or the other.
    if (contentSize <= viewSize || Mathf::Approximately(contentSize, viewSize))
        return viewMin > contentMin ? 1.0f : 0.0f;
    // 0 when the lower or left edges meet, 1 when the opposite ones do. Example: view 0 to 100,
    // content -150 to 250 gives 150 / 300 = 0.5. Overstretched content yields values outside 0 to
    // 1.
    return (viewMin - contentMin) / (contentSize - viewSize);
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    return NormalizedPosition(0);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    return NormalizedPosition(1);
}

void ScrollRect::set_horizontalNormalizedPosition(float value)
{
    SetNormalizedPosition(value, 0);
}

void ScrollRect::set_verticalNormalizedPosition(float value)
{
    SetNormalizedPosition(value, 1);
}

Vector2 ScrollRect::get_normalizedPosition()
{
    return Vector2{get_horizontalNormalizedPosition(), get_verticalNormalizedPosition()};
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hiddenLength = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
    // The inverse of NormalizedPosition: for 0.25, view 0 to 100 and content 400 long, the
    // content's lower edge belongs at -0.25 * 300 = -75. The value is not clamped, so one outside
    // 0 to 1 places the content past the edge.
    const float contentMinTarget = m_ViewBounds.get_min().get_Item(axis) - value * hiddenLength;
    Vector3 localPosition = m_Content->get_localPosition();
    // Shifts the local position by the distance between the wanted and the present edge, which
    // needs no knowledge of the content's anchors or pivot.
    const float newPosition = localPosition.get_Item(axis) + contentMinTarget - m_ContentBounds.get_min().get_Item(axis);
    // Returning here also leaves the velocity alone, so a bar that merely echoes the position it
    // was just given does not stop the coasting.
    if (std::fabs(localPosition.get_Item(axis) - newPosition) <= kSkippedMove)
        return;
    localPosition.set_Item(axis, newPosition);
    m_Content->set_localPosition(localPosition);
    // Otherwise leftover inertia would carry the content away from the position just set; the
    // other axis keeps its speed.
    m_Velocity.set_Item(axis, 0.0f);
    UpdateBounds();
}
} // namespace QuarnEngine::UI
