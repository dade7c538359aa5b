/*
 * Builds the number field as a small tree of script objects: the field with its background image,
 * a clipping viewport inside it and a label inside that. Each object is parented to the one made
 * before it, so the tree grows from the outside in. The field component is added early, but gets
 * its viewport and label only at the end, when both exist.
 */
#include "Tools/PlayerDataBuilder/SampleMenuInputField.h"

#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/controls/VLD_InputField.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "Tools/PlayerDataBuilder/SampleFont.h"

namespace SampleMenuInputFieldCpp
{
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
using SceneObject = Ref<QuarnEngine::GameObject>;

// A child stretched over its parent, placed in the parent's space.
SceneObject Filling(const char* name, const SceneObject& parent, Ref<RectTransform>& rect)
{
    // The name is converted to a script string, and the new rect goes back through the out
    // parameter because the caller needs it to wire up the field.
    SceneObject made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    made->get_transform()->SetParent(parent->get_transform(), false);
    rect = made->AddComponent<RectTransform>();
    rect->set_anchorMin(Vector2{0.0f, 0.0f});
    rect->set_anchorMax(Vector2{1.0f, 1.0f});
    // A rect's size is its anchors' span plus this delta, so zero gives exactly the parent's size:
    // inside the 200 x 40 field, both the viewport and the label come out 200 x 40.
    rect->set_sizeDelta(Vector2{});
    return made;
}
} // namespace SampleMenuInputFieldCpp

void SampleMenuInputField::AddTo(GameObject& canvas, const SampleFont::Assets& font)
{
    using namespace SampleMenuInputFieldCpp;
    // The canvas arrives as a native object; the tree is built from script types, so its wrapper
    // is needed as the parent.
    SceneObject list = ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(&canvas));
    SceneObject object = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(kObjectName));
    object->get_transform()->SetParent(list->get_transform(), false);
    Ref<RectTransform> rect = object->AddComponent<RectTransform>();
    // The anchors stay at their defaults, so the offset counts from the canvas's centre: the field
    // covers x -100 to 100 and y -320 to -280.
    rect->set_anchoredPosition(Vector2{kField.x, kField.y});
    rect->set_sizeDelta(Vector2{kField.width, kField.height});
    object->AddComponent<QuarnEngine::CanvasRenderer>();
    Ref<QuarnEngine::UI::Image> background = object->AddComponent<QuarnEngine::UI::Image>();
    background->set_color(QuarnEngine::Color{kBackground[0], kBackground[1], kBackground[2], 1.0f});
    Ref<Veldtype::VLD_InputField> field = object->AddComponent<Veldtype::VLD_InputField>();
    field->set_targetGraphic(background);

    Ref<RectTransform> viewportRect;
    SceneObject viewport = Filling("Text Area", object, viewportRect);
    viewport->AddComponent<QuarnEngine::UI::RectMask2D>();
    Ref<RectTransform> labelRect;
    SceneObject labelObject = Filling(kLabelName, viewport, labelRect);
    Ref<Veldtype::VeldtypeTextUI> label = labelObject->AddComponent<Veldtype::VeldtypeTextUI>();
    // A stored text keeps the settings' defaults from replacing the size set here when it wakes; the
    // field writes its own text into it.
    label->m_text = System::String::FromUtf8(" ");
    // The font asset is found by position: the font's asset list must hold at least four entries,
    // with the font asset fourth.
    label->m_fontAsset = ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(GetOrCreateScriptingWrapper(font.assets[3]));
    label->m_fontSize = kFontSize;
    label->m_fontSizeBase = kFontSize;
    label->m_fontColor = QuarnEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
    label->m_textAlignment = Veldtype::VLD_TextAlignment::MiddleLeft;
    label->m_isAlignmentEnumConverted = true;
    label->m_enableWordWrapping = false;

    field->set_textViewport(viewportRect);
    field->set_textComponent(label);
    field->set_contentType(Veldtype::VLD_InputContentType::IntegerNumber);
}
