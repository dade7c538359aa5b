/*
 * Keeps a text's container rectangle, pivot, named anchor and margins in step with each other and
 * passes changes on to the object's rect transform and text. The setters store the new value,
 * raise m_hasChanged and end in OnContainerChanged, which recomputes the corners before it writes
 * the size to the transform and marks the text dirty. In the other direction,
 * OnRectTransformDimensionsChange reads the transform's size and pivot and feeds them through the
 * same setters.
 */
#include "Packages/Veldtype/components/VLD_TextContainer.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

#include <array>
#include <string>

namespace Veldtype
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace TextContainerDetail
{
// Pivots of the anchors 0..8.
constexpr std::array<Vector2, 9> kPivots{Vector2{0.0f, 1.0f}, Vector2{0.5f, 1.0f}, Vector2{1.0f, 1.0f},
                                         Vector2{0.0f, 0.5f}, Vector2{0.5f, 0.5f}, Vector2{1.0f, 0.5f},
                                         Vector2{0.0f, 0.0f}, Vector2{0.5f, 0.0f}, Vector2{1.0f, 0.0f}};
} // namespace TextContainerDetail

void VLD_TextContainer::Ctor()
{
    m_anchorPosition = VLD_TextContainerAnchors::Middle;
    // UpdateCorners writes into m_corners in place, so the array has to exist before the first
    // change is handled.
    m_corners = System::Array<Vector3>::New(4);
    m_worldCorners = System::Array<Vector3>::New(4);
    UIBehaviour::Ctor();
}

void VLD_TextContainer::set_pivot(Vector2 value)
{
    if (value == m_pivot)
        return;
    m_pivot = value;
    // Pivot and anchor are two forms of one setting, so each setter derives the other: pivot (1,
    // 0.5) matches entry 5 of kPivots, while (0.3, 0.5) matches none and gives Custom.
    m_anchorPosition = GetAnchorPosition(value);
    m_hasChanged = true;
    OnContainerChanged();
}

void VLD_TextContainer::set_anchorPosition(VLD_TextContainerAnchors value)
{
    if (value == m_anchorPosition)
        return;
    m_anchorPosition = value;
    m_pivot = GetPivot(value);
    m_hasChanged = true;
    OnContainerChanged();
}

void VLD_TextContainer::set_rect(QuarnEngine::Rect value)
{
    if (value == m_rect)
        return;
    m_rect = value;
    m_hasChanged = true;
    OnContainerChanged();
}

void VLD_TextContainer::set_size(Vector2 value)
{
    if (value == get_size())
        return;
    SetRect(value);
    m_isDefaultWidth = false;
    m_isDefaultHeight = false;
    m_hasChanged = true;
    OnContainerChanged();
}

// Unlike set_size this has no equality test, so setting the present width still clears the default
// flag and notifies. The height and its flag stay as they were.
void VLD_TextContainer::set_width(float value)
{
    SetRect(Vector2{value, m_rect.get_height()});
    m_isDefaultWidth = false;
    m_hasChanged = true;
    OnContainerChanged();
}

void VLD_TextContainer::set_height(float value)
{
    SetRect(Vector2{m_rect.get_width(), value});
    m_isDefaultHeight = false;
    m_hasChanged = true;
    OnContainerChanged();
}

void VLD_TextContainer::set_margins(QuarnEngine::Vector4 value)
{
    if (value == m_margins)
        return;
    m_margins = value;
    m_hasChanged = true;
    OnContainerChanged();
}

Ref<QuarnEngine::RectTransform> VLD_TextContainer::get_rectTransform()
{
    if (!static_cast<bool>(m_rectTransform))
        m_rectTransform = get_gameObject()->GetComponent<QuarnEngine::RectTransform>();
    return m_rectTransform;
}

Ref<VLD_Text> VLD_TextContainer::get_textComponent()
{
    // A failed lookup is repeated on the next call, so a text added later is still found.
    if (!static_cast<bool>(m_textComponent))
        m_textComponent = get_gameObject()->GetComponent<VLD_Text>();
    return m_textComponent;
}

void VLD_TextContainer::SetRect(Vector2 size)
{
    m_rect = QuarnEngine::Rect{m_rect.get_x(), m_rect.get_y(), size.x, size.y};
}

Vector2 VLD_TextContainer::GetPivot(VLD_TextContainerAnchors anchor)
{
    const int32_t index = static_cast<int32_t>(anchor);
    // Values outside 0 to 8 have no table entry and get pivot (0, 0).
    if (index < 0 || index >= static_cast<int32_t>(TextContainerDetail::kPivots.size()))
        return Vector2{0.0f, 0.0f};
    return TextContainerDetail::kPivots[static_cast<size_t>(index)];
}

VLD_TextContainerAnchors VLD_TextContainer::GetAnchorPosition(Vector2 pivot)
{
    for (size_t i = 0; i < TextContainerDetail::kPivots.size(); ++i)
        if (pivot == TextContainerDetail::kPivots[i])
            return static_cast<VLD_TextContainerAnchors>(i);
    return VLD_TextContainerAnchors::Custom;
}

void VLD_TextContainer::UpdateCorners()
{
    // The corners are relative to the pivot and run bottom left, top left, top right, bottom
    // right; the rectangle's x and y play no part. A 200 by 50 rectangle with pivot (0.5, 0.5)
    // gives (-100, -25), (-100, 25), (100, 25), (100, -25).
    const float w = m_rect.get_width();
    const float h = m_rect.get_height();
    const float px = m_pivot.x;
    const float py = m_pivot.y;
    (*m_corners)[0] = Vector3{-px * w, -py * h, 0.0f};
    (*m_corners)[1] = Vector3{-px * w, (1.0f - py) * h, 0.0f};
    (*m_corners)[2] = Vector3{(1.0f - px) * w, (1.0f - py) * h, 0.0f};
    (*m_corners)[3] = Vector3{(1.0f - px) * w, -py * h, 0.0f};
    // This tests the cached field, not the getter, so nothing reaches the transform until
    // get_rectTransform has been called or one was added.
    if (static_cast<bool>(m_rectTransform))
        m_rectTransform->set_pivot(m_pivot);
}

void VLD_TextContainer::OnContainerChanged()
{
    UpdateCorners();
    if (static_cast<bool>(m_rectTransform))
    {
        m_rectTransform->set_sizeDelta(get_size());
        m_rectTransform->set_hasChanged(true);
    }
    if (Ref<VLD_Text> text = get_textComponent())
    {
        text->SetVerticesDirty();
        text->set_margin(m_margins);
    }
}

void VLD_TextContainer::Awake()
{
    QuarnEngine::Debug::LogWarning(
        System::String::FromUtf8(std::string(kStartWarningBefore) + get_gameObject()->get_name()->ToUtf8() + kStartWarningAfter),
        Ref<QuarnEngine::Object>(this));
}

void VLD_TextContainer::OnEnable()
{
    OnContainerChanged();
}

void VLD_TextContainer::OnDisable() {}

void VLD_TextContainer::OnRectTransformDimensionsChange()
{
    // The getter call also fills m_rectTransform, which the lines below use directly.
    if (!static_cast<bool>(get_rectTransform()))
        m_rectTransform = get_gameObject()->AddComponent<QuarnEngine::RectTransform>();
    const Vector2 size = m_rectTransform->get_sizeDelta();
    // A size equal to s_defaultSize is not taken over, which leaves m_rect and the default flags
    // alone.
    if (size != s_defaultSize)
        set_size(size);
    set_pivot(m_rectTransform->get_pivot());
    m_hasChanged = true;
    // Runs even if neither setter found a change, so the text is marked dirty on every call.
    OnContainerChanged();
}
} // namespace Veldtype
