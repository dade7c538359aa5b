// The standard controls factory: each built tree's root rectangle, children and wiring, the sprites by
// role (and none from an empty record), the layer handed down a whole tree, a factory that makes
// nothing, and built controls that work: a tap clicks the built button and opens the built drop-down.
#include "Runtime/Export/Tests/UITapFixture.h"

#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Dropdown.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/RawImage.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Slider.h"
#include "ScriptAPI/UI/StandardControls.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"

#include <functional>
#include <string>
#include <vector>

namespace StandardControlsTests
{
using QuarnEngine::Color;
using QuarnEngine::GameObject;
using QuarnEngine::RectTransform;
using QuarnEngine::Sprite;
using QuarnEngine::UI::StandardControls;
using ScriptRuntime::Ref;
using UIControlTests::Vector2;
using GameObjectRef = Ref<GameObject>;
using Resources = StandardControls::Resources;

// Built trees are destroyed after each test; the tap fixture's canvas takes those a test places.
class StandardControlsTest : public UIControlTests::UITapFixture
{
protected:
    // Keep this order: the event system goes off first, then the trees, then the base fixture,
    // whose members the earlier steps still use.
    void TearDown() override
    {
        // The selection's fade must end while the clock still runs.
        m_EventSystem->get_gameObject()->SetActive(false);
        // A Ref to a destroyed object tests false, so a root that a test has already destroyed, or
        // an empty Ref from a build that made nothing, is skipped.
        for (const GameObjectRef& root : m_Built)
            if (root)
                QuarnEngine::Object::DestroyImmediate(root);
        m_Built.clear();
        UITapFixture::TearDown();
    }

    // Registers a root for TearDown and hands it back, so a build call can be wrapped where it
    // stands. Register before the first ASSERT: a failed one leaves the test body, and the tree is
    // still destroyed.
    GameObjectRef Built(GameObjectRef root)
    {
        m_Built.push_back(root);
        return root;
    }
    static GameObjectRef Child(const GameObjectRef& object, int32_t index)
    {
        return object->get_transform()->GetChild(index)->get_gameObject();
    }
    // Follows a slash-separated path of object names, such as "Backing/Tick" for the toggle's
    // check mark. The empty path means the root itself, and a path that leads nowhere gives an
    // empty Ref for the caller to assert on.
    static GameObjectRef At(const GameObjectRef& root, const char* path)
    {
        if (*path == '\0')
            return root;
        Ref<QuarnEngine::Transform> found = root->get_transform()->Find(System::String::FromUtf8(path));
        return found ? found->get_gameObject() : GameObjectRef();
    }
    static std::string NameOf(const GameObjectRef& object) { return object->get_name()->ToUtf8(); }
    // Each call makes a new texture and sprite, so comparing sprite pointers tells one role's
    // sprite from another's.
    Ref<Sprite> MakeSprite()
    {
        Ref<QuarnEngine::Texture2D> texture =
            ScriptRuntime::New<QuarnEngine::Texture2D>(8, 8, QuarnEngine::TextureFormat::RGBA32, false);
        m_Assets.push_back(Ref<QuarnEngine::Object>(texture.Get()));
        Ref<Sprite> sprite = Sprite::Create(texture, QuarnEngine::Rect{0, 0, 8, 8}, Vector2{0.5f, 0.5f}, 100.0f);
        m_Assets.push_back(Ref<QuarnEngine::Object>(sprite.Get()));
        return sprite;
    }
    static GameObjectRef Build(const std::string& tree, const Resources& resources)
    {
        if (tree == "panel")
            return StandardControls::BuildPanel(resources);
        if (tree == "button")
            return StandardControls::BuildButton(resources);
        if (tree == "text")
            return StandardControls::BuildText();
        if (tree == "image")
            return StandardControls::BuildImage();
        if (tree == "raw image")
            return StandardControls::BuildRawImage();
        if (tree == "slider")
            return StandardControls::BuildSlider(resources);
        if (tree == "scroll bar")
            return StandardControls::BuildScrollbar(resources);
        if (tree == "toggle")
            return StandardControls::BuildToggle(resources);
        if (tree == "input field")
            return StandardControls::BuildInputField(resources);
        if (tree == "drop-down")
            return StandardControls::BuildDropdown(resources);
        // Any name not matched above ends here, so a misspelt name builds a scroll view instead of
        // failing. A new control needs its own branch before this line.
        return StandardControls::BuildScrollView(resources);
    }

    // The built root under the root canvas with its lower-left corner at the point.
    void Place(const GameObjectRef& built, Vector2 at)
    {
        StandardControls::AttachToParent(built, m_Root);
        Ref<RectTransform> rect = RectOf(built);
        // With both anchors and the pivot at (0, 0), the anchored position is the distance from
        // the parent's lower-left corner to this rectangle's own. A 160 by 30 button placed at
        // (20, 300) then covers x 20 to 180 and y 300 to 330.
        rect->set_anchorMin(Vector2{0, 0});
        rect->set_anchorMax(Vector2{0, 0});
        rect->set_pivot(Vector2{0, 0});
        rect->set_anchoredPosition(at);
    }

    std::vector<GameObjectRef> m_Built;
    std::vector<Ref<QuarnEngine::Object>> m_Assets;
};

// Compares each axis on its own within 1e-5 and carries on after a failure. The label tells apart
// several vectors checked in one case.
void ExpectVector(Vector2 actual, Vector2 expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

// Each builder's unparented root: its rectangle's size (the panel stretched over its parent despite
// being made at the wide size), its children in order, and what the control is wired to.
TEST_F(StandardControlsTest, EachBuilderMakesItsRootChildrenAndWiring)
{
    using namespace QuarnEngine::UI;
    // One row per control. The loop's common checks use the size and child names; what differs
    // between controls sits in the wiring function, which gets the built root and captures
    // nothing.
    struct Case
    {
        const char* tree;
        // Compared with sizeDelta, which is the size beyond the span of the anchors. The stretched
        // panel therefore expects (0, 0), while a root whose anchors meet at one point expects its
        // full size, such as 160 by 30.
        Vector2 size;
        std::vector<std::string> children;
        std::function<void(const GameObjectRef&)> wiring;
    };
    const Case cases[] = {
        {"panel", Vector2{0, 0}, {},
         [](const GameObjectRef& root)
         {
             ExpectVector(RectOf(root)->get_anchorMin(), Vector2{0, 0}, "min");
             ExpectVector(RectOf(root)->get_anchorMax(), Vector2{1, 1}, "max");
             EXPECT_NEAR(root->GetComponent<Image>()->get_color().a, 0.392f, 1e-6f);
         }},
        {"button", Vector2{160, 30}, {"Text"},
         [](const GameObjectRef& root)
         {
             Ref<Text> label = Child(root, 0)->GetComponent<Text>();
             EXPECT_EQ(label->get_text()->ToUtf8(), NameOf(root)) << "the label reads the button's name";
             EXPECT_EQ(label->get_alignment(), QuarnEngine::TextAnchor::MiddleCenter);
             EXPECT_EQ(label->get_color(), StandardControls::labelColor);
             ExpectVector(RectOf(Child(root, 0))->get_anchorMax(), Vector2{1, 1}, "label max");
         }},
        {"text", Vector2{160, 30}, {}, [](const GameObjectRef& root)
         { EXPECT_FALSE(root->GetComponent<Text>()->get_text()->ToUtf8().empty()) << "a sample text"; }},
        {"image", Vector2{100, 100}, {}, [](const GameObjectRef& root)
         { EXPECT_FALSE(static_cast<bool>(root->GetComponent<Image>()->get_sprite())); }},
        {"raw image", Vector2{100, 100}, {}, [](const GameObjectRef& root)
         { EXPECT_TRUE(static_cast<bool>(root->GetComponent<RawImage>())); }},
        {"slider", Vector2{160, 20}, {"Backing", "Fill Region", "Knob Track"},
         [](const GameObjectRef& root)
         {
             Ref<Slider> slider = root->GetComponent<Slider>();
             // Child 1 is the fill region and child 2 the knob track; the slider must point at the
             // part inside each, not at the region. Comparing Get() asks for the very same object,
             // not for equal values.
             EXPECT_EQ(slider->get_fillRect().Get(), RectOf(Child(Child(root, 1), 0)).Get());
             EXPECT_EQ(slider->get_handleRect().Get(), RectOf(Child(Child(root, 2), 0)).Get());
             EXPECT_EQ(slider->get_direction(), Slider::Direction::LeftToRight);
         }},
        {"scroll bar", Vector2{160, 20}, {"Track"},
         [](const GameObjectRef& root)
         {
             GameObjectRef handle = Child(Child(root, 0), 0);
             EXPECT_EQ(NameOf(handle), NameOf(Child(Child(StandardControls::BuildSlider({}), 2), 0)))
                 << "the slider's handle and the scroll bar's share a name";
             EXPECT_EQ(root->GetComponent<Scrollbar>()->get_handleRect().Get(), RectOf(handle).Get());
         }},
        {"toggle", Vector2{160, 20}, {"Backing", "Label"},
         [](const GameObjectRef& root)
         {
             Ref<Toggle> toggle = root->GetComponent<Toggle>();
             EXPECT_TRUE(toggle->get_isOn());
             // Two graphics are wired: this one is the mark nested in the backing, while the
             // target graphic is the backing itself. Swapping them would fail both checks.
             EXPECT_EQ(toggle->graphic.Get(), Child(Child(root, 0), 0)->GetComponent<Image>().Get()) << "the check mark";
             EXPECT_EQ(toggle->get_targetGraphic().Get(), Child(root, 0)->GetComponent<Image>().Get());
             EXPECT_EQ(Child(root, 1)->GetComponent<Text>()->get_text()->ToUtf8(), NameOf(root));
         }},
        {"input field", Vector2{160, 30}, {"Hint", "Text"},
         [](const GameObjectRef& root)
         {
             Ref<InputField> field = root->GetComponent<InputField>();
             Ref<Text> text = field->get_textComponent();
             // An ASSERT inside a wiring function returns from that function only. The rest of
             // this row's wiring is skipped, while the loop goes on to the colour checks and the
             // next row.
             ASSERT_EQ(text.Get(), Child(root, 1)->GetComponent<Text>().Get());
             EXPECT_EQ(text->get_text()->ToUtf8(), "");
             EXPECT_FALSE(text->get_supportRichText());
             const Color hint = Child(root, 0)->GetComponent<Text>()->get_color();
             const Color label = StandardControls::labelColor;
             EXPECT_EQ(hint, (Color{label.r, label.g, label.b, 0.5f})) << "the label colour at half alpha";
             EXPECT_EQ(Child(root, 0)->GetComponent<Text>()->get_fontStyle(), QuarnEngine::FontStyle::Italic);
             EXPECT_EQ(field->get_placeholder().Get(), Child(root, 0)->GetComponent<Text>().Get());
         }},
        {"drop-down", Vector2{160, 30}, {"Label", "Arrow", "List Template"},
         [](const GameObjectRef& root)
         {
             Ref<Dropdown> dropdown = root->GetComponent<Dropdown>();
             GameObjectRef listTemplate = Child(root, 2);
             EXPECT_FALSE(listTemplate->get_activeSelf());
             EXPECT_EQ(dropdown->get_template().Get(), RectOf(listTemplate).Get());
             ASSERT_EQ(listTemplate->get_transform()->get_childCount(), 2);
             EXPECT_EQ(NameOf(Child(listTemplate, 0)), "View Area") << "the viewport before the scroll bar";
             Ref<Scrollbar> bar = Child(listTemplate, 1)->GetComponent<Scrollbar>();
             ASSERT_TRUE(static_cast<bool>(bar));
             EXPECT_EQ(bar->get_direction(), Scrollbar::Direction::BottomToTop);
             EXPECT_EQ(listTemplate->GetComponent<ScrollRect>()->get_verticalScrollbar().Get(), bar.Get());
             // Asserted because the next check reads option 0. These three options are also why
             // the tap test counts three items.
             ASSERT_EQ(dropdown->get_options()->Count(), 3);
             EXPECT_EQ(dropdown->get_captionText()->get_text()->ToUtf8(),
                       (*dropdown->get_options())[0]->get_text()->ToUtf8());
             EXPECT_EQ(dropdown->get_itemText()->get_text()->ToUtf8(), dropdown->get_captionText()->get_text()->ToUtf8());
         }},
        {"scroll view", Vector2{200, 200}, {"View Area", "Horizontal Scroll Bar", "Vertical Scroll Bar"},
         [](const GameObjectRef& root)
         {
             Ref<ScrollRect> view = root->GetComponent<ScrollRect>();
             GameObjectRef content = Child(Child(root, 0), 0);
             EXPECT_EQ(view->get_content().Get(), RectOf(content).Get());
             ExpectVector(RectOf(content)->get_sizeDelta(), Vector2{0, 300}, "content size");
             EXPECT_EQ(view->get_horizontalScrollbar().Get(), Child(root, 1)->GetComponent<Scrollbar>().Get());
             EXPECT_EQ(view->get_verticalScrollbar().Get(), Child(root, 2)->GetComponent<Scrollbar>().Get());
             EXPECT_EQ(view->get_verticalScrollbar()->get_direction(), Scrollbar::Direction::BottomToTop);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tree);
        GameObjectRef root = Built(Build(c.tree, Resources{}));
        ASSERT_TRUE(static_cast<bool>(root));
        EXPECT_FALSE(static_cast<bool>(root->get_transform()->get_parent()));
        ExpectVector(RectOf(root)->get_sizeDelta(), c.size, "root size");
        std::vector<std::string> children;
        for (int32_t i = 0; i < root->get_transform()->get_childCount(); ++i)
            children.push_back(NameOf(Child(root, i)));
        // The wiring functions index these children by position, so look at a failure here before
        // any that the wiring reports.
        EXPECT_EQ(children, c.children);
        c.wiring(root);
        // Every built control takes the greys (the drop-down's item toggle, a template part, keeps the
        // default block); the normal colour stays the default block's.
        Ref<System::Array<Selectable>> selectables = root->GetComponentsInChildren<Selectable>(true);
        // The search above passes true to take in inactive objects: the drop-down's list template
        // is off, and its scroll bar would be missed otherwise. A tree with no selectable gives
        // length 0 and skips the loop.
        for (int32_t i = 0; i < selectables->Length(); ++i)
        {
            // The exception goes by object name alone, so renaming the template's Item would bring
            // its toggle under the checks below.
            if (NameOf((*selectables)[i]->get_gameObject()) == "Item")
                continue;
            const ColorBlock colors = (*selectables)[i]->get_colors();
            EXPECT_EQ(colors.m_NormalColor, ColorBlock::get_defaultColorBlock().m_NormalColor);
            // One channel is read from each state colour, red, green and blue in turn; the other
            // channels are not compared.
            EXPECT_NEAR(colors.m_HighlightedColor.r, 0.882f, 1e-6f);
            EXPECT_NEAR(colors.m_PressedColor.g, 0.698f, 1e-6f);
            EXPECT_NEAR(colors.m_DisabledColor.b, 0.521f, 1e-6f);
        }
    }
}

// Each image takes the sprite of its role; an empty record builds every tree with no sprite at all.
TEST_F(StandardControlsTest, EachImageTakesTheSpriteOfItsRoleOrNone)
{
    Resources given;
    // Gives each of the seven fields its own sprite through member pointers. A field added to
    // Resources has to join this list: left out, it stays empty in the first pass too, and a case
    // for it would compare empty with empty.
    for (Ref<Sprite> Resources::*field : {&Resources::standard, &Resources::backdrop, &Resources::entryBox,
                                          &Resources::thumb, &Resources::tick, &Resources::arrow, &Resources::clipMask})
        given.*field = MakeSprite();
    struct Case
    {
        const char* tree;
        const char* path;
        // Names the role as a field, not as a sprite, so one case reads its expected value from
        // either the filled or the empty record.
        Ref<Sprite> Resources::*sprite;
    };
    // The same part name need not mean the same role: the slider's knob takes the thumb sprite,
    // while the scroll bar's knob takes the standard one.
    const Case cases[] = {
        {"panel", "", &Resources::backdrop},
        {"button", "", &Resources::standard},
        {"slider", "Backing", &Resources::backdrop},
        {"slider", "Fill Region/Fill", &Resources::standard},
        {"slider", "Knob Track/Knob", &Resources::thumb},
        {"scroll bar", "", &Resources::backdrop},
        {"scroll bar", "Track/Knob", &Resources::standard},
        {"toggle", "Backing", &Resources::standard},
        {"toggle", "Backing/Tick", &Resources::tick},
        {"input field", "", &Resources::entryBox},
        {"drop-down", "", &Resources::standard},
        {"drop-down", "Arrow", &Resources::arrow},
        {"drop-down", "List Template", &Resources::standard},
        {"drop-down", "List Template/View Area", &Resources::clipMask},
        {"drop-down", "List Template/View Area/Content/Item/Item Tick", &Resources::tick},
        {"scroll view", "", &Resources::backdrop},
        {"scroll view", "View Area", &Resources::clipMask},
    };
    for (bool withSprites : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.tree) + " '" + c.path + (withSprites ? "' with sprites" : "' without"));
            const Resources resources = withSprites ? given : Resources{};
            GameObjectRef root = Built(Build(c.tree, resources));
            // The drop-down's deeper paths run through its inactive list template, so this relies
            // on Find reaching inactive objects.
            GameObjectRef object = At(root, c.path);
            ASSERT_TRUE(static_cast<bool>(object));
            Ref<QuarnEngine::UI::Image> image = object->GetComponent<QuarnEngine::UI::Image>();
            // The image has to exist in both passes; without sprites, the check below then
            // compares null with null.
            ASSERT_TRUE(static_cast<bool>(image));
            EXPECT_EQ(image->get_sprite().Get(), (resources.*c.sprite).Get());
        }
}

// Attaching hands the parent's layer down to the child's children's children; a null or destroyed
// parent leaves the child where it is, on its own layer.
TEST_F(StandardControlsTest, AttachingHandsTheLayerDownTheWholeTreeAndNeedsAParent)
{
    GameObjectRef toggle = Built(StandardControls::BuildToggle({}));
    GameObjectRef checkmark = At(toggle, "Backing/Tick");
    ASSERT_TRUE(static_cast<bool>(checkmark));
    // Once destroyed, this Ref is still set but refers to a dead object, a different case from the
    // empty Ref beside it in the loop.
    GameObjectRef gone = Object("Gone");
    QuarnEngine::Object::DestroyImmediate(gone);
    for (const GameObjectRef& parent : {GameObjectRef(), gone})
    {
        StandardControls::AttachToParent(toggle, parent);
        EXPECT_FALSE(static_cast<bool>(toggle->get_transform()->get_parent()));
        EXPECT_EQ(checkmark->get_layer(), 0);
    }
    GameObjectRef parent = Object("Layered");
    // The layer has to differ from the 0 seen above; otherwise an attach that handed nothing down
    // would pass.
    parent->set_layer(5);
    StandardControls::AttachToParent(toggle, parent);
    EXPECT_EQ(toggle->get_transform()->get_parent().Get(), parent->get_transform().Get());
    EXPECT_EQ(toggle->get_layer(), 5);
    EXPECT_EQ(checkmark->get_layer(), 5) << "a grandchild";
}

// A factory that makes nothing fails the first build step with the null-reference error.
TEST_F(StandardControlsTest, AFactoryThatMakesNothingFailsWithTheNullReferenceError)
{
    EXPECT_TRUE(static_cast<bool>(StandardControls::get_objectFactory()));
    // The factory is shared static state, so the replaced one is kept and put back before the test
    // ends. Put no ASSERT between the two ReplaceObjectFactory calls: its early return would leave
    // the empty factory in place for later tests.
    Ref<QuarnEngine::UI::ControlObjectFactory> previous =
        StandardControls::ReplaceObjectFactory(ScriptRuntime::New<EventTestScripts::EmptyControlFactory>());
    // RaisedBy runs the lambda and gives back the error it raised, compared here by class name.
    // The panel is a single object and the drop-down a deep tree, yet both must fail alike.
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { StandardControls::BuildPanel({}); }).className, "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { StandardControls::BuildDropdown({}); }).className, "NullReferenceException");
    StandardControls::ReplaceObjectFactory(previous);
    EXPECT_TRUE(static_cast<bool>(Built(StandardControls::BuildPanel({})))) << "the runtime factory again";
}

// Built trees placed under the root canvas and tapped: the button clicks, the drop-down opens its list.
TEST_F(StandardControlsTest, ATapClicksTheBuiltButtonAndOpensTheBuiltDropdown)
{
    // The first event system frame switches to the module and processes nothing.
    TapFrame();
    GameObjectRef button = StandardControls::BuildButton({});
    Place(button, Vector2{20.0f, 300.0f});
    int clicks = 0;
    // The listener holds a reference to a local, so no tap may reach the button after this test
    // body returns.
    button->GetComponent<QuarnEngine::UI::Button>()->get_onClick()->AddListener(
        System::Action<>::FromLambda([&clicks] { ++clicks; }));
    // The middle of the button: 20 + 160 / 2 = 100 and 300 + 30 / 2 = 315.
    Tap(Vector2{100.0f, 315.0f});
    EXPECT_EQ(clicks, 1);
    // Same height, but 120 to the right of the button's edge at x 180.
    Tap(Vector2{300.0f, 315.0f});
    EXPECT_EQ(clicks, 1) << "beside the button";

    GameObjectRef dropdown = StandardControls::BuildDropdown({});
    // Covers y 200 to 230, clear of the button that starts at 300, so the tap at (100, 215) lands
    // within the drop-down only.
    Place(dropdown, Vector2{20.0f, 200.0f});
    Tap(Vector2{100.0f, 215.0f});
    // The opened list is a child of the drop-down under its own name, so it cannot be mistaken for
    // the inactive List Template.
    Ref<QuarnEngine::Transform> list = dropdown->get_transform()->Find(SCRIPT_STR("Dropdown List"));
    ASSERT_TRUE(static_cast<bool>(list)) << "the list opened";
    // Searched from the opened list and not from the drop-down, which also holds the template with
    // its own item.
    Ref<System::Array<QuarnEngine::UI::DropdownItem>> items =
        list->get_gameObject()->GetComponentsInChildren<QuarnEngine::UI::DropdownItem>();
    EXPECT_EQ(items->Length(), 3) << "one item per option";
}
} // namespace StandardControlsTests
