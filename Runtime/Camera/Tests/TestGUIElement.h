#pragma once
// A GUI element for the camera tests: a fixed pixel rectangle; each render appends its name to a
// shared log. Registered with the camera tests' object model.
#include "Runtime/Camera/GUILayer.h"

#include <string>
#include <vector>

class TestGUIElement final : public GUIElement
{
    QUARN_DECLARE_OBJECT(TestGUIElement, GUIElement)
public:
    TestGUIElement(MemLabelId label, ObjectCreationMode mode) : GUIElement(label, mode) {}
    void RenderGUIElement(const Rectf& cameraRect, Camera& camera) override;
    Rectf GetScreenRect(const Rectf& cameraRect) override { return m_Rect; }

    static std::vector<std::string>& RenderLog();
    Rectf m_Rect;

protected:
    ~TestGUIElement() override = default;
};
