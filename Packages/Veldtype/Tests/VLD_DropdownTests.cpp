// The text-mesh dropdown over a template built in code under a world canvas seen by no camera (world
// units are screen points): the list it opens (items, names, toggles, the blocker), the template checks
// run again at each show until one passes, the mirror at the canvas's bottom, the fade of an inactive
// control, no canvas above, and taps through the standalone input module in stepped frames; and the
// default controls factory: the sprites of its trees, the parenting helper, its dropdown opened by a
// tap and its input field edited through the scripted keyboard.
#include "Packages/Veldtype/Tests/VeldtypeTestFixture.h"
#include "Packages/Veldtype/components/VeldtypeTextUI.h"
#include "Packages/Veldtype/controls/VLD_DefaultControls.h"
#include "Packages/Veldtype/controls/VLD_Dropdown.h"
#include "Packages/Veldtype/controls/VLD_InputField.h"
#include "Runtime/Export/Tests/DropdownTapFixture.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/RectMask2D.h"
#include "ScriptAPI/UI/ScrollRect.h"
#include "ScriptAPI/UI/Scrollbar.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "StandIns/UIKit/Keyboard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace VeldtypeTests
{
namespace
{
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::Toggle;
using ScriptRuntime::Ref;
using Veldtype::VLD_DefaultControls;
using Veldtype::VLD_Dropdown;
using Veldtype::VLD_DropdownItem;
using Veldtype::VLD_Text;
using GameObjectRef = Ref<QuarnEngine::GameObject>;

// Gives the tests a way to run the field's LateUpdate at a moment they choose. The tests pass Late
// as the callback of a stepped frame, so the field's polling happens inside that frame.
struct LateHook : Veldtype::VLD_InputField
{
    static void Late(Veldtype::VLD_InputField& field)
    {
        // Naming the inherited method through the derived type is allowed even where it is
        // protected, and the pointer still has the base class's type, so it can be called on a
        // field that is no LateHook.
        void (Veldtype::VLD_InputField::*late)() = &LateHook::LateUpdate;
        (field.*late)();
    }
};

// On the tap fixture's root canvas, with the canvas element rebuild registry made.
class DropdownTest : public UIControlTests::DropdownTapFixture
{
protected:
    DropdownTest() : DropdownTapFixture({"QuarnEngine.PhysicsModule.dll", "Veldtype.TextMesh.dll"}) {}
    // The base set-up comes first because the frames below need its event system. The registry's
    // getter is called for its effect of making the instance; the result is dropped.
    void SetUp() override
    {
        UITapFixture::SetUp();
        QuarnEngine::UI::CanvasUpdateRegistry::get_instance();
        // The first event system frame switches to the module and processes nothing.
        TapFrame();
        // By this frame the module is the current one, so the first tap of a test is processed and
        // not lost to the switch.
        TapFrame();
    }
    // The order matters: the event system goes inactive first, then the assets made by the test
    // are destroyed, and the base fixture is taken down last, while nothing here needs it any
    // more.
    void TearDown() override
    {
        // The selection's fade must end while the clock still runs.
        m_EventSystem->get_gameObject()->SetActive(false);
        // The check skips references that are already empty, such as an asset a test destroyed
        // itself.
        for (Ref<QuarnEngine::Object>& asset : m_Assets)
            if (asset)
                QuarnEngine::Object::DestroyImmediate(asset);
        UITapFixture::TearDown();
    }

    static Ref<System::String> S(const char* text) { return System::String::FromUtf8(text); }
    // A 160 x 30 dropdown with its lower-left corner at (100, y) under the parent, its template below it
    // (content, one item toggle with its label), options A, B, C; the values it raises go to m_Values.
    Ref<VLD_Dropdown> MakeDropdown(const GameObjectRef& parent, float y)
    {
        // The centre of this rectangle is (180, y + 15); with y = 300 that is the point (180, 315)
        // which the tap tests use.
        GameObjectRef object = Graphic(Placed("Dropdown", parent, Rect{100.0f, y, 160.0f, 30.0f}));
        Ref<VLD_Text> caption = Object("Label", object)->AddComponent<VLD_Text>();
        const TemplateParts parts = MakeTemplate(object);
        Ref<VLD_Text> itemLabel = Object("Item Label", parts.item)->AddComponent<VLD_Text>();
        // Switched off only once the item label is in place. Searches inside the template must
        // therefore ask for inactive objects too, as the calls passing true do.
        parts.object->SetActive(false);

        Ref<VLD_Dropdown> dropdown = object->AddComponent<VLD_Dropdown>();
        dropdown->set_template(parts.rect);
        dropdown->set_captionText(caption);
        dropdown->set_itemText(itemLabel);
        dropdown->AddOptions(Texts({"A", "B", "C"}));
        // The listener is added last, so nothing raised while the dropdown is put together reaches
        // m_Values. The lambda holds the fixture's pointer and must not outlive the test.
        dropdown->get_onValueChanged()->AddListener(System::Action<int32_t>::FromLambda([this](int32_t v) { m_Values.push_back(v); }));
        return dropdown;
    }
    // The opened list is a child of the dropdown found by its name. An empty result means there is
    // no list, though one that is still fading out is found as well.
    static GameObjectRef List(const Ref<VLD_Dropdown>& dropdown)
    {
        Ref<QuarnEngine::Transform> found = dropdown->get_transform()->Find(SCRIPT_STR("Dropdown List"));
        return found ? found->get_gameObject() : GameObjectRef();
    }
    // The blocker hangs under the root canvas, not under the dropdown, so this finds one left by
    // any dropdown of the test.
    GameObjectRef Blocker()
    {
        Ref<QuarnEngine::Transform> found = m_Root->get_transform()->Find(SCRIPT_STR("Dropdown Blocker"));
        return found ? found->get_gameObject() : GameObjectRef();
    }
    // Gives the items in hierarchy order, or nothing when no list is open. The search leaves
    // inactive objects out, which drops the copied item template: three options give three items,
    // not four.
    static std::vector<Ref<VLD_DropdownItem>> Items(const Ref<VLD_Dropdown>& dropdown)
    {
        std::vector<Ref<VLD_DropdownItem>> items;
        if (GameObjectRef list = List(dropdown))
        {
            Ref<System::Array<VLD_DropdownItem>> found = list->GetComponentsInChildren<VLD_DropdownItem>();
            for (int32_t i = 0; i < found->Length(); ++i)
                items.push_back((*found)[i]);
        }
        return items;
    }
    // Frames past the fade's real time.
    void PastTheFade()
    {
        for (int i = 0; i < 30; ++i)
            TapFrame();
    }
    // Counts log entries, not occurrences within an entry, and the match is case-sensitive. The
    // log keeps growing until it is cleared, so callers clear it first or expect the running
    // total.
    int ErrorsContaining(const char* text)
    {
        int errors = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            errors += entry.message.find(text) != core::string::npos ? 1 : 0;
        return errors;
    }
    // Each call makes a new sprite, so tests can compare sprites by identity. The sprite is stored
    // ahead of its texture and is thus destroyed before the texture it draws from.
    Ref<QuarnEngine::Sprite> MakeSprite()
    {
        Ref<QuarnEngine::Texture2D> texture = ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false);
        Ref<QuarnEngine::Sprite> sprite = QuarnEngine::Sprite::Create(texture, Rect{0, 0, 4, 4}, Vector2{0.5f, 0.5f}, 100.0f);
        m_Assets.push_back(sprite);
        m_Assets.push_back(texture);
        return sprite;
    }

    // A font asset with a face record and no glyphs: enough for a field to take focus.
    Ref<Veldtype::VLD_FontAsset> MakeFont()
    {
        Ref<Veldtype::VLD_FontAsset> font = ScriptRuntime::Cast<Veldtype::VLD_FontAsset>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<Veldtype::VLD_FontAsset>()).Get());
        // The metrics agree with each other: from the ascender 10 down to the descender -2 is 12,
        // the point size.
        Ref<Veldtype::VLD_FaceInfo> face = ScriptRuntime::New<Veldtype::VLD_FaceInfo>();
        face->m_pointSize = 12.0f;
        face->m_ascender = 10.0f;
        face->m_descender = -2.0f;
        font->SetFaceInfo(face);
        m_Assets.push_back(font);
        return font;
    }

    // Shared by all dropdowns a test makes, in the order the values were raised.
    std::vector<int32_t> m_Values;
    // Destroyed from front to back in TearDown, so an object must be added before the ones it
    // depends on.
    std::vector<Ref<QuarnEngine::Object>> m_Assets;
};

// Value 1 of three: three items named by index and text, the second on and selected, stacked 20 apart
// from the list's top 2 below the dropdown; the list shrunk to them; the blocker over the root canvas
// just below the list; the template prepared and left inactive.
TEST_F(DropdownTest, ShowBuildsTheItemsFromTheTemplateOverABlocker)
{
    Ref<VLD_Dropdown> dropdown = MakeDropdown(m_Root, 300.0f);
    // Set before the list opens, because the items take their on state and the selection from the
    // value when they are built.
    dropdown->set_value(1);
    EXPECT_FALSE(dropdown->get_isExpanded());
    dropdown->Show();
    GameObjectRef list = List(dropdown);
    ASSERT_TRUE(static_cast<bool>(list));
    EXPECT_TRUE(dropdown->get_isExpanded());
    // The list is a copy, so the template itself stays hidden and can serve the next show.
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
    // One above the blocker's 29999: taps on the list reach the items, and taps elsewhere reach
    // the blocker before what lies under it.
    EXPECT_EQ(list->GetComponent<QuarnEngine::Canvas>()->get_sortingOrder(), 30000);

    std::vector<Ref<VLD_DropdownItem>> items = Items(dropdown);
    ASSERT_EQ(items.size(), 3u);
    const char* names[] = {"Option 0 - A", "Option 1 - B", "Option 2 - C"};
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->get_gameObject()->get_name()->ToUtf8(), names[i]);
        EXPECT_EQ(items[i]->get_text()->get_text()->ToUtf8(), std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(items[i]->get_toggle()->get_isOn(), i == 1);
        // The dropdown's bottom is at 300 and the list's top at 298; the first item sits 14 below
        // that at 284, the others at 264 and 244.
        EXPECT_NEAR(items[i]->get_rectTransform()->get_position().y, 284.0f - 20.0f * static_cast<float>(i), 1e-3f);
    }
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), items[1]->get_gameObject().Get());
    // Three items of 20 make 60, and the remaining 8 is the margin the template has around its
    // item.
    EXPECT_NEAR(RectOf(list)->get_rect().get_height(), 68.0f, 1e-3f);

    GameObjectRef blocker = Blocker();
    ASSERT_TRUE(static_cast<bool>(blocker));
    EXPECT_EQ(blocker->GetComponent<QuarnEngine::Canvas>()->get_sortingOrder(), 29999);
    // As wide as the whole root canvas, so that a tap beside the dropdown lands on it too.
    EXPECT_EQ(RectOf(blocker)->get_rect().get_width(), 400.0f);

    dropdown->Hide();
    // The blocker's destruction is deferred to the end of the frame, so it can be checked only
    // after one has run. The list lives on until its fade is over, and isExpanded follows the
    // list.
    Frame();
    EXPECT_FALSE(static_cast<bool>(Blocker()));
    EXPECT_TRUE(dropdown->get_isExpanded()) << "fading out";
    dropdown->Show();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "no show while the list fades out";
    PastTheFade();
    EXPECT_FALSE(dropdown->get_isExpanded());
    // Hiding hands the selection back to the dropdown; the selected item is gone with the list.
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), dropdown->get_gameObject().Get());
}

// Each malformed template logs one error at each show and opens nothing; mended, the next show opens.
TEST_F(DropdownTest, AMalformedTemplateLogsOneErrorAtEachShowUntilMended)
{
    // One way to break a template. The error is a fragment of the expected message, so that the
    // test does not depend on its full wording.
    struct Case
    {
        const char* name;
        std::function<void(VLD_Dropdown&)> spoil;
        // Null where the case has no repair; such a case ends after the second failed show.
        std::function<void(VLD_Dropdown&)> mend;
        const char* error;
    };
    // A text beside the dropdowns, under the same canvas but inside no toggle.
    GameObjectRef elsewhere = Object("Elsewhere", m_Root);
    Ref<VLD_Text> looseText = elsewhere->AddComponent<VLD_Text>();
    const Case cases[] = {
        {"no template", [](VLD_Dropdown& d) { d.set_template(nullptr); }, nullptr, "has no template"},
        {"the item is the template itself",
         [](VLD_Dropdown& d) {
             // Destroyed at once, since a deferred removal would leave the toggle to be found by
             // the show that follows in the same frame. The toggle then added to the template's
             // own object is found, but cannot serve as an item inside it.
             QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(d.get_template()->GetComponentInChildren<Toggle>(true).Get()));
             d.get_template()->get_gameObject()->AddComponent<Toggle>();
         },
         nullptr, "has no item"},
        {"the item text outside the toggle", [&](VLD_Dropdown& d) { d.set_itemText(looseText); },
         [](VLD_Dropdown& d) {
             // Finds again the label that MakeDropdown placed under the item. Both searches
             // include inactive objects because the template is switched off.
             d.set_itemText(d.get_template()->GetComponentInChildren<Toggle>(true)->GetComponentInChildren<VLD_Text>(true));
         },
         "item text lies outside"},
        {"the item image outside the toggle", [](VLD_Dropdown& d) { d.set_itemImage(d.get_gameObject()->GetComponent<Image>()); },
         [](VLD_Dropdown& d) { d.set_itemImage(nullptr); }, "item image lies outside"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new dropdown for each case, so that damage with no repair does not carry over.
        Ref<VLD_Dropdown> dropdown = MakeDropdown(m_Root, 100.0f);
        c.spoil(*dropdown.Get());
        m_Log.Clear();
        dropdown->Show();
        // The two counts work together: one entry mentions the dropdown at all, and one carries
        // the expected text, so no second complaint comes with it.
        EXPECT_EQ(ErrorsContaining("dropdown"), 1) << m_Log.GetConsoleText().c_str();
        EXPECT_EQ(ErrorsContaining(c.error), 1);
        EXPECT_FALSE(static_cast<bool>(List(dropdown)));
        EXPECT_FALSE(static_cast<bool>(Blocker()));
        // The first case has no template left to look at.
        if (Ref<QuarnEngine::RectTransform> rect = dropdown->get_template())
            EXPECT_FALSE(rect->get_gameObject()->get_activeSelf());
        // The log is not cleared in between, so a total of 2 shows that the failure was not
        // remembered and the check ran again.
        dropdown->Show();
        EXPECT_EQ(ErrorsContaining(c.error), 2) << "checked again";
        if (c.mend)
        {
            c.mend(*dropdown.Get());
            m_Log.Clear();
            dropdown->Show();
            EXPECT_EQ(ErrorsContaining("dropdown"), 0) << m_Log.GetConsoleText().c_str();
            EXPECT_EQ(Items(dropdown).size(), 3u);
            dropdown->Hide();
            // Lets the deferred removal of the blocker finish; the next case expects to find none
            // under the shared root.
            Frame();
        }
        // The next case puts its dropdown in the same place, so this one is taken out of the way.
        dropdown->get_gameObject()->SetActive(false);
    }

    Ref<VLD_Dropdown> dropdown = MakeDropdown(m_Root, 100.0f);
    // The item is moved under a plain object within the template. Its toggle is still found below
    // the template, but its parent now has an ordinary transform, and laying out the items needs a
    // rectangle there.
    Ref<Toggle> item = dropdown->get_template()->GetComponentInChildren<Toggle>(true);
    ::GameObject& plain = MakeGameObject("Plain", static_cast<::Transform*>(dropdown->get_template()->GetCachedPtr()), false);
    item->get_transform()->SetParent(WrapperOf<QuarnEngine::GameObject>(&plain)->get_transform(), false);
    m_Log.Clear();
    dropdown->Show();
    EXPECT_EQ(ErrorsContaining("no rectangle transform"), 1) << m_Log.GetConsoleText().c_str();
    EXPECT_FALSE(static_cast<bool>(List(dropdown)));
}

// A list that would run off the bottom of the root canvas is mirrored and opens above the dropdown; a
// dropdown without a canvas above opens nothing.
TEST_F(DropdownTest, AListLeavingTheCanvasAtTheBottomOpensAboveAndNoCanvasOpensNothing)
{
    // The dropdown spans 20 to 50. Opened below, the list would reach from 18 down to 18 - 68 =
    // -50, past the canvas's bottom at 0.
    Ref<VLD_Dropdown> low = MakeDropdown(m_Root, 20.0f);
    Frame();
    low->Show();
    GameObjectRef list = List(low);
    ASSERT_TRUE(static_cast<bool>(list));
    // GetWorldCorners fills a given array of four, clockwise from the lower left: element 0 gives
    // the bottom and the left side, element 1 the top.
    Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(4);
    RectOf(list)->GetWorldCorners(corners);
    // The top of the dropdown at 50 plus the same gap of 2 gives 52, and the list's height of 68
    // puts its top at 120.
    EXPECT_NEAR((*corners)[0].y, 52.0f, 1e-3f) << "its bottom 2 above the dropdown's top";
    EXPECT_NEAR((*corners)[1].y, 120.0f, 1e-3f);
    EXPECT_NEAR((*corners)[0].x, 100.0f, 1e-3f) << "not mirrored across";

    // Placed without a parent, so no canvas is found above it. The dropdown below it is complete
    // in all else, which leaves the canvas as the reason nothing opens.
    GameObjectRef loose = Placed("Loose", {}, Rect{0.0f, 0.0f, 100.0f, 100.0f});
    Ref<VLD_Dropdown> orphan = MakeDropdown(loose, 0.0f);
    orphan->Show();
    EXPECT_FALSE(orphan->get_isExpanded()) << "no canvas above";
    EXPECT_FALSE(static_cast<bool>(List(orphan)));
}

// Hidden while its object is inactive, the list fades out at once and stays: no coroutine destroys it.
TEST_F(DropdownTest, AnInactiveDropdownAtHideFadesTheListWithoutDestroyingIt)
{
    Ref<VLD_Dropdown> dropdown = MakeDropdown(m_Root, 300.0f);
    dropdown->Show();
    GameObjectRef list = List(dropdown);
    ASSERT_TRUE(static_cast<bool>(list));
    // Must come before Hide: an inactive object cannot run the coroutines that the fade and the
    // delayed destruction depend on.
    dropdown->get_gameObject()->SetActive(false);
    dropdown->Hide();
    EXPECT_EQ(list->GetComponent<QuarnEngine::CanvasGroup>()->get_alpha(), 0.0f) << "at once";
    Frame();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "gone at the frame's end";
    PastTheFade();
    // Still expanded, because the state follows the existence of the list and not whether it can
    // be seen.
    EXPECT_TRUE(dropdown->get_isExpanded());
    EXPECT_TRUE(static_cast<bool>(list)) << "not destroyed";
}

// Taps in stepped frames: one on the dropdown opens the list; one on child 1 of the content (the first
// real item) chooses value 0; one outside hits the blocker and closes without a choice.
TEST_F(DropdownTest, TapsOpenChooseAndCloseTheList)
{
    Ref<VLD_Dropdown> dropdown = MakeDropdown(m_Root, 300.0f);
    // Starting from 2 makes the later choice of 0 a real change, which raises an event. The
    // clearing below drops whatever this assignment raised.
    dropdown->set_value(2);
    m_Values.clear();
    const Vector2 dropdownCentre{180.0f, 315.0f};
    Tap(dropdownCentre);
    ASSERT_TRUE(dropdown->get_isExpanded()) << "opened by the tap";
    std::vector<Ref<VLD_DropdownItem>> items = Items(dropdown);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->get_transform()->GetSiblingIndex(), 1) << "child 0 is the item template";

    // The height of the first item, as the 284 in the test of the built items shows.
    Tap(Vector2{180.0f, 284.0f});
    // A single entry also shows that one tap raises the event once.
    EXPECT_EQ(m_Values, std::vector<int32_t>{0});
    EXPECT_EQ(dropdown->get_captionText()->get_text()->ToUtf8(), "A");
    TapFrame();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "closing";
    // The old list must be gone before the next tap, because a show during the fade is ignored.
    PastTheFade();
    EXPECT_FALSE(dropdown->get_isExpanded());

    Tap(dropdownCentre);
    ASSERT_TRUE(static_cast<bool>(Blocker()));
    // Right of the dropdown, which ends at 260, and below the list, which ends at 230, yet within
    // the canvas's width of 400. Only the blocker can take this tap.
    Tap(Vector2{350.0f, 50.0f});
    TapFrame();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "the tap outside hit the blocker";
    // Unchanged since the first choice, so closing through the blocker raises nothing.
    EXPECT_EQ(m_Values, std::vector<int32_t>{0});
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), dropdown->get_gameObject().Get());
    PastTheFade();
    EXPECT_FALSE(dropdown->get_isExpanded());
}

// ---- Default controls ----

// Each image of the three trees takes the sprite of its role, or none from an empty record; every
// selectable gets the three greys.
TEST_F(DropdownTest, TheDefaultControlsPutEachSpriteInItsPlaceAndBuildWithoutSprites)
{
    // Six different sprites, so two roles swapped by the factory would show up in the comparison
    // by identity.
    VLD_DefaultControls::Resources given;
    given.standard = MakeSprite();
    given.background = MakeSprite();
    given.inputField = MakeSprite();
    given.checkmark = MakeSprite();
    given.dropdown = MakeSprite();
    given.mask = MakeSprite();
    struct Case
    {
        const char* tree;
        const char* path; // "" is the root
        // A pointer to the record's field, so the same row reads the expected sprite from the
        // filled record and null from the empty one.
        Ref<QuarnEngine::Sprite> VLD_DefaultControls::Resources::*sprite;
    };
    const Case cases[] = {
        {"scrollbar", "", &VLD_DefaultControls::Resources::background},
        {"scrollbar", "Sliding Area/Handle", &VLD_DefaultControls::Resources::standard},
        {"input field", "", &VLD_DefaultControls::Resources::inputField},
        {"dropdown", "", &VLD_DefaultControls::Resources::standard},
        {"dropdown", "Arrow", &VLD_DefaultControls::Resources::dropdown},
        {"dropdown", "Template", &VLD_DefaultControls::Resources::standard},
        {"dropdown", "Template/Viewport", &VLD_DefaultControls::Resources::mask},
        {"dropdown", "Template/Viewport/Content/Item/Item Checkmark", &VLD_DefaultControls::Resources::checkmark},
        {"dropdown", "Template/Scrollbar", &VLD_DefaultControls::Resources::background},
    };
    const auto build = [](const std::string& tree, const VLD_DefaultControls::Resources& resources)
    {
        // Any other name builds the dropdown, so a misspelt tree in a row would quietly test that
        // one.
        if (tree == "scrollbar")
            return VLD_DefaultControls::CreateScrollbar(resources);
        if (tree == "input field")
            return VLD_DefaultControls::CreateInputField(resources);
        return VLD_DefaultControls::CreateDropdown(resources);
    };
    for (bool withSprites : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.tree) + " " + c.path + (withSprites ? " with sprites" : " without"));
            const VLD_DefaultControls::Resources resources = withSprites ? given : VLD_DefaultControls::Resources{};
            // Each row builds its own tree and destroys it at the end of the loop, as the factory
            // returns it without a parent and m_Assets does not hold it.
            GameObjectRef root = build(c.tree, resources);
            ASSERT_TRUE(static_cast<bool>(root));
            EXPECT_FALSE(static_cast<bool>(root->get_transform()->get_parent()));
            // The path is walked child by child and also passes through inactive objects, which
            // the rows inside the switched-off template need.
            Ref<QuarnEngine::Transform> at = *c.path ? root->get_transform()->Find(S(c.path)) : root->get_transform();
            ASSERT_TRUE(static_cast<bool>(at));
            Ref<Image> image = at->GetComponent<Image>();
            ASSERT_TRUE(static_cast<bool>(image));
            // Without sprites both sides are null, but the image itself must still exist, as the
            // check above demands.
            EXPECT_EQ(image->get_sprite().Get(), (resources.*c.sprite).Get());
            // Inactive ones are included, or the toggle and the scrollbar inside the dropdown's
            // template would go unchecked.
            Ref<System::Array<QuarnEngine::UI::Selectable>> selectables = root->GetComponentsInChildren<QuarnEngine::UI::Selectable>(true);
            ASSERT_GT(selectables->Length(), 0);
            for (int32_t i = 0; i < selectables->Length(); ++i)
            {
                const QuarnEngine::UI::ColorBlock colors = (*selectables)[i]->get_colors();
                // One channel of each colour stands for the whole grey.
                EXPECT_NEAR(colors.m_HighlightedColor.r, 0.882f, 1e-6f);
                EXPECT_NEAR(colors.m_PressedColor.g, 0.698f, 1e-6f);
                EXPECT_NEAR(colors.m_DisabledColor.b, 0.521f, 1e-6f);
            }
            QuarnEngine::Object::DestroyImmediate(root);
        }
}

TEST_F(DropdownTest, SetParentAndAlignWithoutAParentLeavesTheChildAndItsLayerAlone)
{
    GameObjectRef child = VLD_DefaultControls::CreateUIElementRoot(S("Child"), Vector2{10.0f, 10.0f});
    GameObjectRef grandchild = VLD_DefaultControls::CreateUIObject(S("Grandchild"), child);
    // Both start on layer 3, so a layer changed by the call without a parent would be seen, as
    // would a grandchild missed by the later one.
    child->set_layer(3);
    grandchild->set_layer(3);
    VLD_DefaultControls::SetParentAndAlign(child, nullptr);
    EXPECT_FALSE(static_cast<bool>(child->get_transform()->get_parent()));
    EXPECT_EQ(child->get_layer(), 3);

    GameObjectRef parent = Object("Parent", m_Root);
    parent->set_layer(5);
    // With a parent the child is attached and its layer 5 is carried down the whole subtree.
    VLD_DefaultControls::SetParentAndAlign(child, parent);
    EXPECT_EQ(child->get_transform()->get_parent().Get(), parent->get_transform().Get());
    EXPECT_EQ(child->get_layer(), 5);
    EXPECT_EQ(grandchild->get_layer(), 5) << "descendants too";
}

// The built dropdown passes the template checks and opens by a tap with its three sample options.
TEST_F(DropdownTest, TheDefaultDropdownOpensByATap)
{
    GameObjectRef root = VLD_DefaultControls::CreateDropdown(VLD_DefaultControls::Resources{});
    VLD_DefaultControls::SetParentAndAlign(root, m_Root);
    Ref<QuarnEngine::RectTransform> rect = RectOf(root);
    // With both anchors and the pivot in the lower-left corner, the anchored position is the point
    // where that corner lies, here (100, 300). The tap at (180, 315) is 80 across and 15 up from
    // it and must fall within the size the factory chose.
    rect->set_anchorMin(Vector2{0.0f, 0.0f});
    rect->set_anchorMax(Vector2{0.0f, 0.0f});
    rect->set_pivot(Vector2{0.0f, 0.0f});
    rect->set_anchoredPosition(Vector2{100.0f, 300.0f});
    Ref<VLD_Dropdown> dropdown = root->GetComponent<VLD_Dropdown>();
    ASSERT_TRUE(static_cast<bool>(dropdown));
    EXPECT_FALSE(dropdown->get_template()->get_gameObject()->get_activeSelf());
    EXPECT_EQ(dropdown->get_options()->Count(), 3);
    m_Log.Clear();
    Tap(Vector2{180.0f, 315.0f});
    // The template checks log an error naming the dropdown when they fail, so none here means that
    // the built template passed.
    EXPECT_EQ(ErrorsContaining("dropdown"), 0) << m_Log.GetConsoleText().c_str();
    ASSERT_TRUE(dropdown->get_isExpanded());
    std::vector<Ref<VLD_DropdownItem>> items = Items(dropdown);
    ASSERT_EQ(items.size(), 3u);
    // Compared with the dropdown's own options, so the wording of the samples is free to change.
    // The caption shows option 0 because the value was left alone.
    EXPECT_EQ(items[1]->get_text()->get_text()->ToUtf8(), (*dropdown->get_options())[1]->get_text()->ToUtf8());
    EXPECT_EQ(dropdown->get_captionText()->get_text()->ToUtf8(), (*dropdown->get_options())[0]->get_text()->ToUtf8());
    dropdown->Hide();
    PastTheFade();
}

// The built input field, given a font, edits through the scripted keyboard once focused.
TEST_F(DropdownTest, TheDefaultInputFieldEditsThroughTheScriptedKeyboard)
{
    GameObjectRef root = VLD_DefaultControls::CreateInputField(VLD_DefaultControls::Resources{});
    VLD_DefaultControls::SetParentAndAlign(root, m_Root);
    Ref<Veldtype::VLD_InputField> field = root->GetComponent<Veldtype::VLD_InputField>();
    ASSERT_TRUE(static_cast<bool>(field));
    ASSERT_TRUE(static_cast<bool>(field->get_textComponent()));
    Ref<Veldtype::VLD_FontAsset> font = MakeFont();
    // The text component and the field each get the font, as the two setters belong to different
    // objects.
    field->get_textComponent()->set_font(font);
    field->set_fontAsset(font);
    EXPECT_TRUE(static_cast<bool>(root->get_transform()->Find(S("Text Area"))->GetComponent<QuarnEngine::UI::RectMask2D>()));
    std::vector<std::string> heard;
    field->get_onValueChanged()->AddListener(
        System::Action<System::String*>::FromLambda([&heard](System::String* text) { heard.push_back(text->ToUtf8()); }));
    field->ActivateInputField();
    // The keyboard is looked up only after a frame that runs the field's LateUpdate, for the
    // request to activate is acted on there.
    Frame(1.0 / 60.0, [&] { LateHook::Late(*field); });
    ScriptedKeyboard* keyboard = ScriptedKeyboard::Shown();
    ASSERT_NE(keyboard, nullptr);
    keyboard->Type(core::string("hello", kMemUtility));
    // Typing changes only the keyboard; the field takes the text over when LateUpdate polls it.
    // The five letters arrive together, so one change is heard and not five.
    Frame(1.0 / 60.0, [&] { LateHook::Late(*field); });
    EXPECT_EQ(field->get_text()->ToUtf8(), "hello");
    EXPECT_EQ(heard, std::vector<std::string>{"hello"});
    keyboard->PressReturn();
    // Return is likewise noticed at the next poll, which ends the editing and drops the focus.
    Frame(1.0 / 60.0, [&] { LateHook::Late(*field); });
    EXPECT_FALSE(field->get_isFocused());
}
} // namespace
} // namespace VeldtypeTests
