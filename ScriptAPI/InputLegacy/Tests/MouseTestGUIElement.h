#pragma once
// A legacy GUI element for the mouse dispatch's tests: a fixed pixel rectangle over its camera's image,
// drawing nothing. Registered with the tests' object model (RegisterMouseTestClasses).
#include "Runtime/Camera/GUILayer.h"

namespace InputLegacyTests
{
class MouseTestGUIElement final : public GUIElement
{
    QUARN_DECLARE_OBJECT(MouseTestGUIElement, GUIElement)
public:
    MouseTestGUIElement(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    void RenderGUIElement(const Rectf&, Camera&) override {}
    Rectf GetScreenRect(const Rectf&) override { return m_Rect; }

    Rectf m_Rect;

protected:
    ~MouseTestGUIElement() override = default;
};

// The tests' native classes: this element and the 2D physics tests' colliders.
void RegisterMouseTestClasses();
} // namespace InputLegacyTests
