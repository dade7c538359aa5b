/*
 * Derives the anchored position from the local x and y on replacement, dropping z; Reset restores
 * its default.
 */
#include "Runtime/Transform/RectTransform.h"

QUARN_IMPLEMENT_OBJECT(RectTransform, 224, "UI", TypeFlags::Sealed)

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchoredPosition = Vector2f();
}

void RectTransform::OnReplacedTransform()
{
    const Vector3f position = GetLocalPosition();
    m_AnchoredPosition = Vector2f(position.x, position.y);
}
