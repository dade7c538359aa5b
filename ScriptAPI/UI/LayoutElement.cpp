/*
 * Turns changes to the layout element and the two fitters into layout work. LayoutElement stamps
 * each dirtying call in a shared count and ring of recent callers, which lets kept sizes be
 * checked cheaply, and then asks LayoutRebuilder for a rebuild. ContentSizeFitter also asks for a
 * rebuild, and does its sizing when the layout passes call it back. AspectRatioFitter instead
 * resizes its rectangle directly whenever it is dirtied or its dimensions change.
 */
#include "ScriptAPI/UI/LayoutElement.h"

#include "ScriptAPI/UI/LayoutRebuilder.h"

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
float AlongAxis(Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}
} // namespace

void LayoutElement::SetDirty()
{
    // Stamped even while inactive, as kept sizes must notice the change whether or not a rebuild
    // is asked for. The count rises before use, so the first stamp is 1 and 0 means no call yet.
    m_StatedSizeStamp = ++s_StatedSizeChanges;
    // The slot is the count modulo kChangesKept: count 65 overwrites slot 1, which held count 1,
    // and ChangedAt(1) then answers null.
    s_ChangedElements[s_StatedSizeChanges % kChangesKept] = this;
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(ScriptRuntime::As<RectTransform>(get_transform()));
}

void LayoutElement::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutElement::OnDisable()
{
    SetDirty();
    UIBehaviour::OnDisable();
}

void LayoutElement::OnTransformParentChanged()
{
    SetDirty();
}

// Runs while the old parent is still in place; OnTransformParentChanged repeats the call under the
// new one.
void LayoutElement::OnBeforeTransformParentChanged()
{
    SetDirty();
}

void LayoutElement::OnDidApplyAnimationProperties()
{
    SetDirty();
}

Ref<RectTransform> ContentSizeFitter::Rect()
{
    // A null result is not remembered as an answer, so the cast is tried again at the next call.
    if (!m_Rect)
        m_Rect = ScriptRuntime::As<RectTransform>(get_transform());
    return m_Rect;
}

void ContentSizeFitter::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(Rect());
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    // Marks directly rather than through SetDirty, so the request does not depend on what IsActive
    // answers during disabling.
    LayoutRebuilder::MarkLayoutForRebuild(Rect());
    UIBehaviour::OnDisable();
}

void ContentSizeFitter::OnRectTransformDimensionsChange()
{
    SetDirty();
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fit = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    Ref<RectTransform> rect = Rect();
    if (fit == FitMode::Unconstrained || !rect)
        return;
    const float size = fit == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

Ref<RectTransform> AspectRatioFitter::Rect()
{
    if (!m_Rect)
        m_Rect = ScriptRuntime::As<RectTransform>(get_transform());
    return m_Rect;
}

void AspectRatioFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(Rect());
    UIBehaviour::OnDisable();
}

void AspectRatioFitter::OnRectTransformDimensionsChange()
{
    UpdateRect();
}

Vector2 AspectRatioFitter::GetParentSize()
{
    Ref<RectTransform> parent = ScriptRuntime::As<RectTransform>(Rect()->get_parent());
    return parent ? parent->get_rect().get_size() : Vector2{0.0f, 0.0f};
}

// A size is the parent's size times the anchor span, plus the size delta; this solves for the
// delta. For 150 in a parent of 200, anchors 0 and 1 give -50, while coinciding anchors give 150.
float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    Ref<RectTransform> rect = Rect();
    return size - AlongAxis(GetParentSize(), axis) * (AlongAxis(rect->get_anchorMax(), axis) - AlongAxis(rect->get_anchorMin(), axis));
}

void AspectRatioFitter::UpdateRect()
{
    Ref<RectTransform> rect = Rect();
    if (!IsActive() || !rect)
        return;
    switch (m_AspectMode)
    {
    case AspectMode::WidthControlsHeight:
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect->get_rect().get_width() / m_AspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect->get_rect().get_height() * m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        // The anchors are stretched first because GetSizeDeltaToProduceSize reads them below.
        rect->set_anchorMin(Vector2{0.0f, 0.0f});
        rect->set_anchorMax(Vector2{1.0f, 1.0f});
        rect->set_anchoredPosition(Vector2{0.0f, 0.0f});
        Vector2 sizeDelta{0.0f, 0.0f};
        const Vector2 parentSize = GetParentSize();
        // The ratio is width to height. In a 300 by 100 parent with ratio 2, the full height needs
        // width 200, which is under 300. FitInParent then sets x to 200 - 300 = -100, giving 200
        // by 100; EnvelopeParent sets y to 150 - 100 = 50, giving 300 by 150. The other axis keeps
        // delta 0 and spans the parent.
        if ((parentSize.y * m_AspectRatio < parentSize.x) != (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    case AspectMode::None:
        break;
    }
}
} // namespace QuarnEngine::UI
