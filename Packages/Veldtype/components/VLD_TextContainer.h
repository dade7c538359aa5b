#pragma once
// VLD_TextContainer ("Layout/Text Container"): a rectangle (size, pivot and which standard pivot that
// is) and margins kept for the text of its object. Each accepted change pushes the size and pivot to
// the object's rectangle transform, marks the text's vertices and hands it the margins at once; nothing
// is queued. Its start-up warns, naming the object. Main thread.
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"

#include <cstdint>

namespace Veldtype
{
// The nine standard pivots; any other pivot is Custom, which stands for (0, 0).
enum class VLD_TextContainerAnchors : int32_t
{
    TopLeft = 0,
    Top = 1,
    TopRight = 2,
    Left = 3,
    Middle = 4,
    Right = 5,
    BottomLeft = 6,
    Bottom = 7,
    BottomRight = 8,
    Custom = 9,
};

class VLD_TextContainer : public QuarnEngine::UI::UIBehaviour
{
    SCRIPT_CLASS(VLD_TextContainer, QuarnEngine::UI::UIBehaviour)

public:
    void Ctor();

    bool get_hasChanged() { return m_hasChanged; }
    void set_hasChanged(bool value) { m_hasChanged = value; }
    QuarnEngine::Vector2 get_pivot() { return m_pivot; }
    void set_pivot(QuarnEngine::Vector2 value);
    VLD_TextContainerAnchors get_anchorPosition() { return m_anchorPosition; }
    void set_anchorPosition(VLD_TextContainerAnchors value);
    QuarnEngine::Rect get_rect() { return m_rect; }
    void set_rect(QuarnEngine::Rect value);
    QuarnEngine::Vector2 get_size() { return QuarnEngine::Vector2{m_rect.get_width(), m_rect.get_height()}; }
    // Only a new size changes anything.
    void set_size(QuarnEngine::Vector2 value);
    float get_width() { return m_rect.get_width(); }
    // Pushed even when unchanged.
    void set_width(float value);
    float get_height() { return m_rect.get_height(); }
    void set_height(float value);
    bool get_isDefaultWidth() { return m_isDefaultWidth; }
    bool get_isDefaultHeight() { return m_isDefaultHeight; }
    bool get_isAutoFitting() { return m_isAutoFitting; }
    void set_isAutoFitting(bool value) { m_isAutoFitting = value; }
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> get_corners() { return m_corners; }
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> get_worldCorners() { return m_worldCorners; }
    QuarnEngine::Vector4 get_margins() { return m_margins; }
    void set_margins(QuarnEngine::Vector4 value);
    ScriptRuntime::Ref<QuarnEngine::RectTransform> get_rectTransform();
    ScriptRuntime::Ref<VLD_Text> get_textComponent();

    void OnContainerChanged();
    void SetRect(QuarnEngine::Vector2 size);
    void UpdateCorners();
    static QuarnEngine::Vector2 GetPivot(VLD_TextContainerAnchors anchor);
    static VLD_TextContainerAnchors GetAnchorPosition(QuarnEngine::Vector2 pivot);

    static constexpr QuarnEngine::Vector2 s_defaultSize{100.0f, 100.0f};
    SCRIPT_HIDDEN static constexpr const char* kStartWarningBefore = "The text container of object \"";
    SCRIPT_HIDDEN static constexpr const char* kStartWarningAfter =
        "\" is kept for stored scenes only: set the text's rectangle transform and margins instead.";

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    bool m_hasChanged = false;
    QuarnEngine::Vector2 m_pivot{0.0f, 0.0f};
    VLD_TextContainerAnchors m_anchorPosition = VLD_TextContainerAnchors::Middle;
    QuarnEngine::Rect m_rect{};
    bool m_isDefaultWidth = false;
    bool m_isDefaultHeight = false;
    bool m_isAutoFitting = false;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> m_corners;
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> m_worldCorners;
    QuarnEngine::Vector4 m_margins{0.0f, 0.0f, 0.0f, 0.0f};
    ScriptRuntime::Ref<QuarnEngine::RectTransform> m_rectTransform;
    ScriptRuntime::Ref<VLD_Text> m_textComponent;
};
} // namespace Veldtype

SCRIPT_ENUM(Veldtype::VLD_TextContainerAnchors)
