#pragma once
// RectTransform (class ID 224, namespace "UI"): the transform of canvas UI elements. Here only its
// anchored position, which the game object's transform repairs set; anchors, pivot, size and the
// rectangle recalculation come with the UI layout subsystem.
//
// Threads: main thread.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Transform/Transform.h"

class RectTransform final : public Transform
{
    QUARN_DECLARE_OBJECT(RectTransform, Transform)
public:
    RectTransform(MemLabelId label, ObjectCreationMode mode) : Transform(label, mode) {}

    void Reset() override;
    // After replacing a plain transform: the old local x and y become the anchored position.
    void OnReplacedTransform() override;

    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    void SetAnchoredPosition(const Vector2f& position) { m_AnchoredPosition = position; }

protected:
    ~RectTransform() override = default;

private:
    Vector2f m_AnchoredPosition;
};
