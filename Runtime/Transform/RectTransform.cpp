#include "Runtime/Transform/RectTransform.h"

QUARN_IMPLEMENT_OBJECT(RectTransform, 224, "UI", TypeFlags::Sealed)

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchoredPosition = Vector2f();
}
