#pragma once
// The layout element: sizes a designer states for a rectangle, which override by priority what the
// other layout elements on its object report (a negative size states nothing), and the switch that
// leaves the rectangle out of its parent's layout group. The content size fitter sets its own rectangle
// to the minimum or preferred size its object reports, in the layout passes; the aspect ratio fitter
// keeps its rectangle at a width-to-height ratio at once, outside them. Main thread.
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer
{
    SCRIPT_CLASS(LayoutElement, UIBehaviour)

public:
    bool get_ignoreLayout() override { return m_IgnoreLayout; }
    void set_ignoreLayout(bool value) { SetAndMarkDirty(*this, m_IgnoreLayout, value); }
    float get_minWidth() override { return m_MinWidth; }
    void set_minWidth(float value) { SetAndMarkDirty(*this, m_MinWidth, value); }
    float get_minHeight() override { return m_MinHeight; }
    void set_minHeight(float value) { SetAndMarkDirty(*this, m_MinHeight, value); }
    float get_preferredWidth() override { return m_PreferredWidth; }
    void set_preferredWidth(float value) { SetAndMarkDirty(*this, m_PreferredWidth, value); }
    float get_preferredHeight() override { return m_PreferredHeight; }
    void set_preferredHeight(float value) { SetAndMarkDirty(*this, m_PreferredHeight, value); }
    float get_flexibleWidth() override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { SetAndMarkDirty(*this, m_FlexibleWidth, value); }
    float get_flexibleHeight() override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { SetAndMarkDirty(*this, m_FlexibleHeight, value); }
    int32_t get_layoutPriority() override { return m_LayoutPriority; }
    void set_layoutPriority(int32_t value) { SetAndMarkDirty(*this, m_LayoutPriority, value); }

    // The element states sizes; it computes none.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}

    // While active, marks the layout of its rectangle.
    SCRIPT_HIDDEN void SetDirty();
    // Grows at every dirtying call of any layout element (a stated size or the ignore switch changed, the
    // element enabled, disabled, moved or animated), so that sizes read from elements of this very class
    // and kept for a while can tell that they may have gone stale. Main thread.
    SCRIPT_HIDDEN static uint64_t StatedSizeChanges() { return s_StatedSizeChanges; }
    // The count StatedSizeChanges reached at this element's last dirtying call (0 before any): a size
    // kept from this element with the stamp it was read under is current while the stamp stands.
    SCRIPT_HIDDEN uint64_t StatedSizeStamp() const { return m_StatedSizeStamp; }
    // The element whose dirtying call took the count to `count`, for the last kChangesKept counts (compare
    // it, never follow it: the element may be gone); null where unknown. Sizes kept at an earlier count
    // find through it which elements changed since, without reading every element's stamp.
    SCRIPT_HIDDEN static constexpr uint64_t kChangesKept = 64;
    SCRIPT_HIDDEN static const LayoutElement* ChangedAt(uint64_t count)
    {
        return count + kChangesKept > s_StatedSizeChanges ? s_ChangedElements[count % kChangesKept] : nullptr;
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnBeforeTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;

    SCRIPT_ATTR(SerializeField) bool m_IgnoreLayout = false;
    SCRIPT_ATTR(SerializeField) float m_MinWidth = -1.0f;
    SCRIPT_ATTR(SerializeField) float m_MinHeight = -1.0f;
    SCRIPT_ATTR(SerializeField) float m_PreferredWidth = -1.0f;
    SCRIPT_ATTR(SerializeField) float m_PreferredHeight = -1.0f;
    SCRIPT_ATTR(SerializeField) float m_FlexibleWidth = -1.0f;
    SCRIPT_ATTR(SerializeField) float m_FlexibleHeight = -1.0f;
    SCRIPT_ATTR(SerializeField) int32_t m_LayoutPriority = 1;

private:
    SCRIPT_HIDDEN static inline uint64_t s_StatedSizeChanges = 0;
    SCRIPT_HIDDEN static inline const LayoutElement* s_ChangedElements[kChangesKept] = {};
    SCRIPT_HIDDEN uint64_t m_StatedSizeStamp = 0;
};

class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController, public ILayoutController
{
    SCRIPT_CLASS(ContentSizeFitter, UIBehaviour)

public:
    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };

    FitMode get_horizontalFit() { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value) { SetAndMarkDirty(*this, m_HorizontalFit, value); }
    FitMode get_verticalFit() { return m_VerticalFit; }
    void set_verticalFit(FitMode value) { SetAndMarkDirty(*this, m_VerticalFit, value); }

    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }

    // While active, marks the layout of its rectangle.
    SCRIPT_HIDDEN void SetDirty();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    SCRIPT_ATTR(SerializeField) FitMode m_HorizontalFit = FitMode::Unconstrained;
    SCRIPT_ATTR(SerializeField) FitMode m_VerticalFit = FitMode::Unconstrained;

private:
    SCRIPT_HIDDEN void HandleSelfFittingAlongAxis(int32_t axis);
    SCRIPT_HIDDEN ScriptRuntime::Ref<RectTransform> Rect();

    ScriptRuntime::Ref<RectTransform> m_Rect;
};

class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController, public ILayoutController
{
    SCRIPT_CLASS(AspectRatioFitter, UIBehaviour)

public:
    enum class AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    AspectMode get_aspectMode() { return m_AspectMode; }
    void set_aspectMode(AspectMode value) { SetAndMarkDirty(*this, m_AspectMode, value); }
    float get_aspectRatio() { return m_AspectRatio; }
    void set_aspectRatio(float value) { SetAndMarkDirty(*this, m_AspectRatio, value); }

    // The fitter takes no part in the layout passes.
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}

    // Fits the rectangle at once.
    SCRIPT_HIDDEN void SetDirty() { UpdateRect(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    SCRIPT_ATTR(SerializeField) AspectMode m_AspectMode = AspectMode::None;
    SCRIPT_ATTR(SerializeField) float m_AspectRatio = 1.0f;

private:
    SCRIPT_HIDDEN void UpdateRect();
    // The size delta that makes the rectangle size long on the axis under its current anchors.
    SCRIPT_HIDDEN float GetSizeDeltaToProduceSize(float size, int32_t axis);
    // (0, 0) when the parent is no rectangle.
    SCRIPT_HIDDEN Vector2 GetParentSize();
    SCRIPT_HIDDEN ScriptRuntime::Ref<RectTransform> Rect();

    ScriptRuntime::Ref<RectTransform> m_Rect;
};
} // namespace QuarnEngine::UI

SCRIPT_ENUM(QuarnEngine::UI::ContentSizeFitter::FitMode)
SCRIPT_ENUM(QuarnEngine::UI::AspectRatioFitter::AspectMode)
