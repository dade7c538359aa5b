/*
 * Assembles user interface objects by adding components to scene objects the caller supplies. Each
 * function works on one object and keeps no state between calls. The rectangle is a separate step:
 * Place sets it, and of the other functions only MakeOverlayCanvas calls Place itself, so labels
 * and tap targets get their position and size from the caller.
 */
#include "Tools/PlayerDataBuilder/SampleCanvas.h"

#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "ScriptAPI/UI/CanvasScaler.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

namespace SampleCanvas
{
// Sets neither anchors nor pivot, so the position and size hold relative to the component's
// defaults.
ScriptRuntime::Ref<QuarnEngine::RectTransform> Place(const SceneObject& object, float x, float y, float width, float height)
{
    ScriptRuntime::Ref<QuarnEngine::RectTransform> rect = object->AddComponent<QuarnEngine::RectTransform>();
    rect->set_anchoredPosition(QuarnEngine::Vector2{x, y});
    rect->set_sizeDelta(QuarnEngine::Vector2{width, height});
    return rect;
}

void AddLabel(const SceneObject& object, const char* text)
{
    ScriptRuntime::Ref<Veldtype::VeldtypeTextUI> label = object->AddComponent<Veldtype::VeldtypeTextUI>();
    label->m_text = System::String::FromUtf8(text);
    label->m_fontSize = kLabelFontSize;
    // Kept equal to the size above, so both fields agree on the label's size.
    label->m_fontSizeBase = kLabelFontSize;
    label->m_fontColor = QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    label->m_textAlignment = Veldtype::VLD_TextAlignment::MiddleCenter;
    label->m_isAlignmentEnumConverted = true;
    label->m_enableWordWrapping = false;
    label->m_enableKerning = true;
}

// The colour is red, green, blue, alpha from 0 to 1; taking the array by reference makes an array
// of another length fail to compile. The image is returned so that a control can be given it as
// its target.
ScriptRuntime::Ref<QuarnEngine::UI::Graphic> AddTapTarget(const SceneObject& object, const float (&color)[4])
{
    object->AddComponent<QuarnEngine::CanvasRenderer>();
    ScriptRuntime::Ref<QuarnEngine::UI::Image> image = object->AddComponent<QuarnEngine::UI::Image>();
    image->set_color(QuarnEngine::Color{color[0], color[1], color[2], color[3]});
    return image;
}

void MakeOverlayCanvas(const SceneObject& object, bool withRaycaster)
{
    Place(object, 0.0f, 0.0f, kReferenceWidth, kReferenceHeight);
    object->AddComponent<QuarnEngine::Canvas>()->set_renderMode(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    ScriptRuntime::Ref<QuarnEngine::UI::CanvasScaler> scaler = object->AddComponent<QuarnEngine::UI::CanvasScaler>();
    scaler->set_uiScaleMode(QuarnEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(QuarnEngine::Vector2{kReferenceWidth, kReferenceHeight});
    // Halfway between matching width and matching height. On a 2560 x 1440 screen both ratios are
    // 2, so the weighting matters only when the screen's shape differs from 16:9.
    scaler->set_matchWidthOrHeight(0.5f);
    if (withRaycaster)
        object->AddComponent<QuarnEngine::UI::GraphicRaycaster>();
}

void AddEventSystem(const SceneObject& object)
{
    object->AddComponent<QuarnEngine::UI::EventSystem>();
    object->AddComponent<QuarnEngine::UI::StandaloneInputModule>();
}
} // namespace SampleCanvas
