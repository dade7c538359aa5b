/*
 * Hangs a set of UI fixtures below a menu canvas: buttons in awkward places, sprite images, a
 * slider and a scroll view. AddTo makes one stretched "Fixtures" object and passes it to a
 * function per group. These build their objects with Placed for a fixed box or Filling for a
 * stretched one, both resting on Child, and colour them through AddImage. Creation order matters
 * throughout, because later siblings are drawn over earlier ones.
 */
#include "Tools/PlayerDataBuilder/SampleMenuFixtures.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

namespace SampleMenuFixturesCpp
{
using namespace SampleMenuFixtures;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::UI::Image;
using ScriptRuntime::Ref;
using SceneObject = Ref<QuarnEngine::GameObject>;

// A child with a rectangle transform: centred in its parent at the box, or (without a box) stretched
// over it less the size delta's shrink.
SceneObject Child(const char* name, const SceneObject& parent, Ref<RectTransform>& rect)
{
    SceneObject made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    // Placed in the parent's space: a child keeping its world position would sit off by the parent's.
    made->get_transform()->SetParent(parent->get_transform(), false);
    // The rectangle takes the place of the object's plain transform, which is what RectOf relies
    // on.
    rect = made->AddComponent<RectTransform>();
    return made;
}

// The anchors stay together at the parent's centre, so the size delta is the size itself: x 100
// with width 40 covers 80 to 120 from the centre.
SceneObject Placed(const char* name, const SceneObject& parent, const Box& box)
{
    Ref<RectTransform> rect;
    SceneObject made = Child(name, parent, rect);
    rect->set_anchoredPosition(Vector2{box.x, box.y});
    rect->set_sizeDelta(Vector2{box.width, box.height});
    return made;
}

// With the anchors on the parent's corners the size delta is added to the parent's size: zero
// fills it exactly, and a width of -20 would leave 10 free on each side.
SceneObject Filling(const char* name, const SceneObject& parent, Vector2 sizeDelta = {})
{
    Ref<RectTransform> rect;
    SceneObject made = Child(name, parent, rect);
    rect->set_anchorMin(Vector2{0.0f, 0.0f});
    rect->set_anchorMax(Vector2{1.0f, 1.0f});
    rect->set_sizeDelta(sizeDelta);
    return made;
}

// Meant for objects made through Child, whose transform is a rectangle.
Ref<RectTransform> RectOf(const SceneObject& object)
{
    return ScriptRuntime::As<RectTransform>(object->get_transform());
}

// Takes exactly three bytes, checked at compile time, and makes an opaque image. The division is
// in floats, so 90 becomes about 0.353; whole-number division would give 0.
Ref<Image> AddImage(const SceneObject& object, const uint8_t (&colour)[3])
{
    object->AddComponent<QuarnEngine::CanvasRenderer>();
    Ref<Image> image = object->AddComponent<Image>();
    image->set_color(QuarnEngine::Color{colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f});
    return image;
}

// Looks the sprite up by its exact name. If none matches, the image stays a plain white box; if a
// name occurs twice, the last one wins, since the loop runs to the end. White leaves the sprite's
// own colours unchanged.
Ref<Image> AddSpriteImage(const SceneObject& object, const std::vector<std::pair<std::string, Object*>>& sprites,
                          const char* path)
{
    constexpr uint8_t kWhite[3] = {255, 255, 255};
    Ref<Image> image = AddImage(object, kWhite);
    for (const auto& [name, asset] : sprites)
        if (name == path)
            image->set_sprite(ScriptRuntime::As<QuarnEngine::Sprite>(GetOrCreateScriptingWrapper(asset)));
    return image;
}

void AddTapFixtures(const SceneObject& fixtures)
{
    constexpr uint8_t kGrey[3] = {90, 90, 90};
    constexpr uint8_t kDark[3] = {30, 30, 30};
    SceneObject covered = Placed("Covered", fixtures, kCovered);
    // The cover has the same box but is a sibling without a button, so a tap that hits it doesn't
    // pass to this one.
    covered->AddComponent<QuarnEngine::UI::Button>()->set_targetGraphic(AddImage(covered, kGrey));
    // Made after the button, so drawn over it and hit first.
    AddImage(Placed("Cover", fixtures, kCovered), kDark);
    SceneObject offScreen = Placed("Off Screen", fixtures, kOffScreen);
    offScreen->AddComponent<QuarnEngine::UI::Button>()->set_targetGraphic(AddImage(offScreen, kGrey));
    SceneObject disabled = Placed("Disabled", fixtures, kDisabled);
    Ref<QuarnEngine::UI::Button> button = disabled->AddComponent<QuarnEngine::UI::Button>();
    button->set_targetGraphic(AddImage(disabled, kGrey));
    // Only the button is turned off; its image is still there to be hit.
    button->set_interactable(false);
}

void AddImageFixtures(const SceneObject& fixtures, const std::vector<std::pair<std::string, Object*>>& sprites)
{
    Ref<Image> panel = AddSpriteImage(Placed("Panel", fixtures, kPanel), sprites, "samplesprites/panel");
    // Sliced keeps the sprite's borders at their own size while the sides stretch, and without the
    // centre only the frame is drawn.
    panel->set_type(Image::Type::Sliced);
    panel->set_fillCenter(false);

    Ref<Image> radial = AddSpriteImage(Placed("Radial", fixtures, kRadial), sprites, "samplesprites/red");
    radial->set_type(Image::Type::Filled);
    // The origin is a bare number whose meaning depends on the fill method, so the two must change
    // together. Filling runs clockwise from the bottom: an amount of 0.25 would show the lower
    // left quarter.
    radial->set_fillMethod(Image::FillMethod::Radial360);
    radial->set_fillOrigin(static_cast<int32_t>(Image::Origin360::Bottom));
    radial->set_fillClockwise(true);
    radial->set_fillAmount(kRadialAmount);

    constexpr uint8_t kWhite[3] = {255, 255, 255};
    SceneObject mask = Placed("Mask", fixtures, kMask);
    // The mask takes its shape from this image, which is itself not shown; the sprite below it
    // appears only inside that shape.
    AddImage(mask, kWhite);
    mask->AddComponent<QuarnEngine::UI::Mask>()->set_showMaskGraphic(false);
    AddSpriteImage(Placed("Masked", mask, Box{0.0f, 0.0f, kMaskedSize, kMaskedSize}), sprites, "samplesprites/green");
}

void AddSlider(const SceneObject& fixtures)
{
    SceneObject object = Placed("Slider", fixtures, kSlider);
    Ref<QuarnEngine::UI::Slider> slider = object->AddComponent<QuarnEngine::UI::Slider>();
    slider->set_transition(QuarnEngine::UI::Selectable::Transition::None);
    // Track, fill and handle are made in this order so that the handle is drawn on top.
    AddImage(Filling("Track", object), kTrackColour);
    SceneObject fill = Filling("Fill", Filling("Fill Area", object));
    AddImage(fill, kFillColour);
    // The slider moves the handle by its anchors within the slide area. Once both horizontal
    // anchors meet at the value's position, the size delta alone gives the width, so a zero here
    // would make the handle vanish.
    SceneObject handle = Filling("Handle", Filling("Handle Slide Area", object), Vector2{kHandleWidth, 0.0f});
    slider->set_targetGraphic(AddImage(handle, kHandleColour));
    slider->set_fillRect(RectOf(fill));
    slider->set_handleRect(RectOf(handle));
    slider->set_value(kSliderValue);
}

void AddScrollView(const SceneObject& fixtures)
{
    constexpr uint8_t kBackground[3] = {20, 20, 20};
    SceneObject view = Placed("Scroll View", fixtures, kScrollView);
    AddImage(view, kBackground);
    SceneObject viewport = Filling("Viewport", view);
    // Clips the items to the viewport's rectangle and needs no image of its own.
    viewport->AddComponent<QuarnEngine::UI::RectMask2D>();
    Ref<RectTransform> content;
    SceneObject column = Child("Content", viewport, content);
    // Hung from the viewport's top edge, as wide as the viewport.
    content->set_anchorMin(Vector2{0.0f, 1.0f});
    content->set_anchorMax(Vector2{1.0f, 1.0f});
    content->set_pivot(Vector2{0.5f, 1.0f});
    // Zero width means as wide as the viewport; the height holds all the items, and what exceeds
    // the viewport is the distance to scroll.
    content->set_sizeDelta(Vector2{0.0f, kItemHeight * kItemCount});
    for (int32_t i = 0; i < kItemCount; ++i)
    {
        Ref<RectTransform> rect;
        const std::string name = "Item " + std::to_string(i);
        SceneObject item = Child(name.c_str(), column, rect);
        rect->set_anchorMin(Vector2{0.0f, 1.0f});
        rect->set_anchorMax(Vector2{1.0f, 1.0f});
        rect->set_pivot(Vector2{0.5f, 1.0f});
        // Offsets run downwards from the content's top edge: with a height of 40, item 2 would sit
        // at -80 and cover 80 to 120 below the top.
        rect->set_anchoredPosition(Vector2{0.0f, -kItemHeight * static_cast<float>(i)});
        rect->set_sizeDelta(Vector2{0.0f, kItemHeight});
        // The colour table needs an entry for every index below the item count.
        AddImage(item, kItemColours[i]);
    }
    Ref<QuarnEngine::UI::ScrollRect> scroll = view->AddComponent<QuarnEngine::UI::ScrollRect>();
    scroll->set_content(content);
    scroll->set_viewport(RectOf(viewport));
    scroll->set_horizontal(false);
    scroll->set_vertical(true);
    // Elastic lets a drag pull the content past its ends and then springs it back, and inertia
    // keeps it moving after release, so its position settles only some frames later.
    scroll->set_movementType(QuarnEngine::UI::ScrollRect::MovementType::Elastic);
    scroll->set_inertia(true);
}
} // namespace SampleMenuFixturesCpp

void SampleMenuFixtures::AddTo(GameObject& canvas, const std::vector<std::pair<std::string, Object*>>& sprites)
{
    using namespace SampleMenuFixturesCpp;
    // The caller holds the native object, while everything here is built through script objects,
    // so the canvas's wrapper is fetched or made first.
    SceneObject list = ScriptRuntime::As<QuarnEngine::GameObject>(GetOrCreateScriptingWrapper(&canvas));
    // Has no image, so it takes no taps itself.
    SceneObject fixtures = Filling("Fixtures", list);
    AddTapFixtures(fixtures);
    AddImageFixtures(fixtures, sprites);
    AddSlider(fixtures);
    AddScrollView(fixtures);
}
