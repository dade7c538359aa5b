#pragma once
// Drop-downs tapped as a player taps them: the tap fixture with the parts every drop-down of the tests
// is made of (its option texts, its graphics, its template's boxes), for the UI's own drop-down and the
// rich-text one alike.
#include "Runtime/Export/Tests/UITapFixture.h"

#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <initializer_list>

namespace UIControlTests
{
class DropdownTapFixture : public UITapFixture
{
protected:
    using UITapFixture::UITapFixture;

    static Ref<System::Collections::Generic::List<System::String>> Texts(std::initializer_list<const char*> texts)
    {
        auto list = ScriptRuntime::New<System::Collections::Generic::List<System::String>>();
        for (const char* text : texts)
            list->Add(System::String::FromUtf8(text));
        return list;
    }
    // A canvas renderer and an image on the object.
    static Ref<QuarnEngine::GameObject> Graphic(Ref<QuarnEngine::GameObject> object)
    {
        object->AddComponent<QuarnEngine::CanvasRenderer>();
        object->AddComponent<QuarnEngine::UI::Image>();
        return object;
    }

    struct TemplateParts
    {
        Ref<QuarnEngine::GameObject> object;
        Ref<QuarnEngine::RectTransform> rect;
        Ref<QuarnEngine::GameObject> item;
    };
    // Under the drop-down, still active: a template 150 points high hanging 2 points below it, its
    // content 28 points high at the template's top, and one item 20 points high across the content's
    // middle, a graphic with a toggle. The caller gives the item its label, then deactivates the
    // template.
    TemplateParts MakeTemplate(const Ref<QuarnEngine::GameObject>& dropdown)
    {
        TemplateParts parts;
        parts.object = Object("Template", dropdown);
        parts.rect = RectOf(parts.object);
        parts.rect->set_anchorMin(Vector2{0.0f, 0.0f});
        parts.rect->set_anchorMax(Vector2{1.0f, 0.0f});
        parts.rect->set_pivot(Vector2{0.5f, 1.0f});
        parts.rect->set_anchoredPosition(Vector2{0.0f, -2.0f});
        parts.rect->set_sizeDelta(Vector2{0.0f, 150.0f});
        Ref<QuarnEngine::GameObject> content = Object("Content", parts.object);
        Ref<QuarnEngine::RectTransform> contentRect = RectOf(content);
        contentRect->set_anchorMin(Vector2{0.0f, 1.0f});
        contentRect->set_anchorMax(Vector2{1.0f, 1.0f});
        contentRect->set_pivot(Vector2{0.5f, 1.0f});
        contentRect->set_anchoredPosition(Vector2{0.0f, 0.0f});
        contentRect->set_sizeDelta(Vector2{0.0f, 28.0f});
        parts.item = Graphic(Object("Item", content));
        Ref<QuarnEngine::RectTransform> itemRect = RectOf(parts.item);
        itemRect->set_anchorMin(Vector2{0.0f, 0.5f});
        itemRect->set_anchorMax(Vector2{1.0f, 0.5f});
        itemRect->set_sizeDelta(Vector2{0.0f, 20.0f});
        itemRect->set_anchoredPosition(Vector2{0.0f, 0.0f});
        parts.item->AddComponent<QuarnEngine::UI::Toggle>();
        return parts;
    }
};
} // namespace UIControlTests
