// The drop-down over a template built in code under a world canvas seen by no camera (world units are
// screen points): its value and caption, the list it opens (items, toggles, navigation, layout, the
// mirror at the canvas's edge, the blocker), the template checks, and taps through the standalone
// input module in stepped frames: opening, choosing, tapping outside.
#include "Runtime/Export/Tests/DropdownTapFixture.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Dropdown.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/EventSystems/StandaloneInputModule.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UI/Text.h"
#include "ScriptAPI/UI/Toggle.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <string>
#include <vector>

namespace DropdownTests
{
using QuarnEngine::Vector3;
using QuarnEngine::UI::Dropdown;
using QuarnEngine::UI::DropdownItem;
using QuarnEngine::UI::GraphicRaycaster;
using QuarnEngine::UI::Image;
using QuarnEngine::UI::OptionData;
using QuarnEngine::UI::Selectable;
using QuarnEngine::UI::Text;
using QuarnEngine::UI::Toggle;
using ScriptRuntime::Ref;
using UIControlTests::Rect;
using UIControlTests::Vector2;
using GameObjectRef = Ref<QuarnEngine::GameObject>;

std::vector<int32_t> s_Values;

// On the tap fixture's root canvas, a drop-down with a caption text, a template below it (content, one
// item toggle with its label) and options A, B, C.
class DropdownTest : public UIControlTests::DropdownTapFixture
{
protected:
    void SetUp() override
    {
        UITapFixture::SetUp();
        s_Values.clear();
        m_Dropdown = MakeDropdown(m_Root, 300.0f);
        m_Dropdown->AddOptions(Texts({"A", "B", "C"}));
        // The first event system frame switches to the module and processes nothing.
        TapFrame();
        TapFrame();
    }
    void TearDown() override
    {
        // The selection's fade must end while the clock still runs.
        m_EventSystem->get_gameObject()->SetActive(false);
        UITapFixture::TearDown();
    }

    // A 160 x 30 drop-down with its lower-left corner at (100, y) under the parent.
    Ref<Dropdown> MakeDropdown(const GameObjectRef& parent, float y)
    {
        GameObjectRef object = Graphic(Placed("Dropdown", parent, Rect{100.0f, y, 160.0f, 30.0f}));
        Ref<Text> caption = Object("Label", object)->AddComponent<Text>();

        const TemplateParts parts = MakeTemplate(object);
        Ref<Text> itemLabel = Object("Item Label", parts.item)->AddComponent<Text>();
        parts.object->SetActive(false);

        Ref<Dropdown> dropdown = object->AddComponent<Dropdown>();
        dropdown->set_template(parts.rect);
        dropdown->set_captionText(caption);
        dropdown->set_itemText(itemLabel);
        dropdown->get_onValueChanged()->AddListener(System::Action<int32_t>::FromLambda([](int32_t v) { s_Values.push_back(v); }));
        return dropdown;
    }
    // The open list under the drop-down, or none.
    GameObjectRef List(const Ref<Dropdown>& dropdown)
    {
        Ref<QuarnEngine::Transform> found = dropdown->get_transform()->Find(SCRIPT_STR("Dropdown List"));
        return found ? found->get_gameObject() : GameObjectRef();
    }
    GameObjectRef Blocker()
    {
        Ref<QuarnEngine::Transform> found = m_Root->get_transform()->Find(SCRIPT_STR("Blocker"));
        return found ? found->get_gameObject() : GameObjectRef();
    }
    std::vector<Ref<DropdownItem>> Items(const Ref<Dropdown>& dropdown)
    {
        std::vector<Ref<DropdownItem>> items;
        if (GameObjectRef list = List(dropdown))
        {
            Ref<System::Array<DropdownItem>> found = list->GetComponentsInChildren<DropdownItem>();
            for (int32_t i = 0; i < found->Length(); ++i)
                items.push_back((*found)[i]);
        }
        return items;
    }
    std::string Caption() { return m_Dropdown->get_captionText()->get_text()->ToUtf8(); }

    Ref<Dropdown> m_Dropdown;
};

// The value is clamped to the options and raises the event when it changes; a silent set does not; the
// caption follows; clearing the options resets the value silently and empties the caption.
TEST_F(DropdownTest, TheValueIsClampedAndOnlyAChangeIsReported)
{
    EXPECT_EQ(Caption(), "A");
    struct Case
    {
        const char* name;
        std::function<void()> act;
        int32_t value;
        std::vector<int32_t> events;
        const char* caption;
    };
    const Case cases[] = {
        {"5 of three options", [this] { m_Dropdown->set_value(5); }, 2, {2}, "C"},
        {"7 again: still 2, reported again", [this] { m_Dropdown->set_value(7); }, 2, {2}, "C"},
        {"the same value", [this] { m_Dropdown->set_value(2); }, 2, {}, "C"},
        {"below 0", [this] { m_Dropdown->set_value(-3); }, 0, {0}, "A"},
        {"without notification", [this] { m_Dropdown->SetValueWithoutNotify(1); }, 1, {}, "B"},
        {"clearing", [this] { m_Dropdown->ClearOptions(); }, 0, {}, ""},
        {"no options: nothing", [this] { m_Dropdown->set_value(1); }, 0, {}, ""},
        {"options again", [this] { m_Dropdown->AddOptions(Texts({"X", "Y"})); }, 0, {}, "X"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Values.clear();
        c.act();
        EXPECT_EQ(m_Dropdown->get_value(), c.value);
        EXPECT_EQ(s_Values, c.events);
        EXPECT_EQ(Caption(), c.caption);
    }
}

// Three options at value 1: three items in option order, the second on and selected, linked up and
// down explicitly; the items stacked from the top of the shrunk list; the blocker over the root canvas
// just below the list; the template prepared once and left inactive.
TEST_F(DropdownTest, ShowBuildsTheItemsFromTheTemplateOverABlocker)
{
    m_Dropdown->set_value(1);
    m_Dropdown->Show();
    GameObjectRef list = List(m_Dropdown);
    ASSERT_TRUE(static_cast<bool>(list));
    EXPECT_FALSE(m_Dropdown->get_template()->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(static_cast<bool>(m_Dropdown->get_template()->GetComponent<QuarnEngine::CanvasGroup>()));
    EXPECT_TRUE(static_cast<bool>(m_Dropdown->get_template()->GetComponent<GraphicRaycaster>()));

    std::vector<Ref<DropdownItem>> items = Items(m_Dropdown);
    ASSERT_EQ(items.size(), 3u);
    const char* names[] = {"Item 0: A", "Item 1: B", "Item 2: C"};
    for (size_t i = 0; i < items.size(); ++i)
    {
        SCOPED_TRACE(i);
        Ref<Toggle> toggle = items[i]->get_toggle();
        EXPECT_EQ(items[i]->get_gameObject()->get_name()->ToUtf8(), names[i]);
        EXPECT_EQ(items[i]->get_text()->get_text()->ToUtf8(), std::string(1, static_cast<char>('A' + i)));
        EXPECT_EQ(toggle->get_isOn(), i == 1);
        const Selectable::Navigation navigation = toggle->get_navigation();
        EXPECT_EQ(navigation.m_Mode, Selectable::NavigationMode::Explicit);
        EXPECT_EQ(navigation.m_SelectOnUp.Get(), i > 0 ? items[i - 1]->get_toggle().Get() : nullptr);
        EXPECT_EQ(navigation.m_SelectOnDown.Get(), i < 2 ? items[i + 1]->get_toggle().Get() : nullptr);
        // Item centres 20 apart from the top of the list: the list's top is 2 below the drop-down.
        const Vector3 centre = items[i]->get_rectTransform()->get_position();
        EXPECT_NEAR(centre.y, 284.0f - 20.0f * static_cast<float>(i), 1e-3f);
    }
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), items[1]->get_gameObject().Get());
    EXPECT_NEAR(ScriptRuntime::Cast<QuarnEngine::RectTransform>(list->get_transform())->get_rect().get_height(), 68.0f, 1e-3f)
        << "shrunk to three items and the content's margins";

    GameObjectRef blocker = Blocker();
    ASSERT_TRUE(static_cast<bool>(blocker));
    Ref<QuarnEngine::Canvas> blockerCanvas = blocker->GetComponent<QuarnEngine::Canvas>();
    EXPECT_EQ(blockerCanvas->get_sortingOrder(), Dropdown::kListSortingOrder - 1);
    EXPECT_EQ(list->GetComponent<QuarnEngine::Canvas>()->get_sortingOrder(), Dropdown::kListSortingOrder);
    EXPECT_EQ(ScriptRuntime::Cast<QuarnEngine::RectTransform>(blocker->get_transform())->get_rect().get_width(), 400.0f);
    EXPECT_TRUE(static_cast<bool>(blocker->GetComponent<GraphicRaycaster>()));

    m_Dropdown->Hide();
    Frame();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "the blocker went at the frame's end";
    EXPECT_TRUE(static_cast<bool>(List(m_Dropdown))) << "the list fades out";
    m_Dropdown->Show();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "no show while the list fades out";
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), m_Dropdown->get_gameObject().Get());
}

// A list that would run off the bottom of the root canvas is mirrored and opens above the drop-down.
TEST_F(DropdownTest, AListThatWouldLeaveTheCanvasAtTheBottomOpensAbove)
{
    Ref<Dropdown> low = MakeDropdown(m_Root, 20.0f);
    low->AddOptions(Texts({"A", "B", "C"}));
    Frame();
    low->Show();
    GameObjectRef list = List(low);
    ASSERT_TRUE(static_cast<bool>(list));
    Ref<System::Array<Vector3>> corners = System::Array<Vector3>::New(4);
    ScriptRuntime::Cast<QuarnEngine::RectTransform>(list->get_transform())->GetWorldCorners(corners);
    EXPECT_NEAR((*corners)[0].y, 52.0f, 1e-3f) << "its bottom 2 above the drop-down's top";
    EXPECT_NEAR((*corners)[1].y, 120.0f, 1e-3f);
    EXPECT_NEAR((*corners)[0].x, 100.0f, 1e-3f) << "not mirrored across";
}

// Each malformed template logs its own error once per show and opens nothing; a drop-down without a
// canvas above opens nothing either.
TEST_F(DropdownTest, AMalformedTemplateOrAMissingCanvasOpensNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(Dropdown&)> spoil;
        const char* error;
    };
    const Case cases[] = {
        {"no template", [](Dropdown& d) { d.set_template(nullptr); }, "has no template"},
        {"the toggle on the template itself",
         [](Dropdown& d) {
             Ref<Toggle> item = d.get_template()->GetComponentInChildren<Toggle>(true);
             QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(item.Get()));
             d.get_template()->get_gameObject()->AddComponent<Toggle>();
         },
         "has no item"},
        {"no toggle",
         [](Dropdown& d) {
             Ref<Toggle> item = d.get_template()->GetComponentInChildren<Toggle>(true);
             QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(item.Get()));
         },
         "has no item"},
        {"the item text elsewhere", [this](Dropdown& d) { d.set_itemText(m_Dropdown->get_captionText()); }, "item text"},
        {"the item image elsewhere",
         [](Dropdown& d) { d.set_itemImage(d.get_gameObject()->GetComponent<Image>()); }, "item image"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<Dropdown> dropdown = MakeDropdown(m_Root, 100.0f);
        dropdown->AddOptions(Texts({"A"}));
        c.spoil(*dropdown.Get());
        m_Log.Clear();
        dropdown->Show();
        int errors = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            errors += entry.message.find("drop-down") != core::string::npos ? 1 : 0;
        EXPECT_EQ(errors, 1) << m_Log.GetConsoleText().c_str();
        EXPECT_TRUE(m_Log.HasEntryContaining(c.error));
        EXPECT_FALSE(static_cast<bool>(List(dropdown)));
        EXPECT_FALSE(static_cast<bool>(Blocker()));
        if (Ref<QuarnEngine::RectTransform> rect = dropdown->get_template())
        {
            EXPECT_FALSE(rect->get_gameObject()->get_activeSelf());
        }
        dropdown->get_gameObject()->SetActive(false);
    }

    // The parent's rectangle check: the item under a plain transform.
    {
        Ref<Dropdown> dropdown = MakeDropdown(m_Root, 100.0f);
        Ref<Toggle> item = dropdown->get_template()->GetComponentInChildren<Toggle>(true);
        ::GameObject& plain = MakeGameObject("Plain", static_cast<::Transform*>(dropdown->get_template()->GetCachedPtr()), false);
        item->get_transform()->SetParent(WrapperOf<QuarnEngine::GameObject>(&plain)->get_transform(), false);
        m_Log.Clear();
        dropdown->Show();
        EXPECT_TRUE(m_Log.HasEntryContaining("must be a rectangle")) << m_Log.GetConsoleText().c_str();
        EXPECT_FALSE(static_cast<bool>(List(dropdown)));
        dropdown->get_gameObject()->SetActive(false);
    }

    GameObjectRef loose = Placed("Loose", {}, Rect{0.0f, 0.0f, 100.0f, 100.0f});
    Ref<Dropdown> orphan = MakeDropdown(loose, 0.0f);
    orphan->AddOptions(Texts({"A"}));
    m_Log.Clear();
    orphan->Show();
    EXPECT_FALSE(static_cast<bool>(List(orphan))) << "no canvas above";
    EXPECT_FALSE(m_Log.HasEntryContaining("drop-down")) << "and no template check";
}

// Taps in stepped frames: one on the drop-down opens the list; one on the chosen item closes it with no
// event; one on another item chooses it; one outside hits the blocker, closes the list and gives the
// selection back; the list is gone once the fade's time is over.
TEST_F(DropdownTest, TapsOpenChooseAndCloseTheList)
{
    m_Dropdown->set_value(1);
    s_Values.clear();
    const Vector2 dropdownCentre{180.0f, 315.0f};
    Tap(dropdownCentre);
    ASSERT_TRUE(static_cast<bool>(List(m_Dropdown))) << "opened by the tap";

    Tap(Vector2{180.0f, 264.0f});
    EXPECT_EQ(s_Values, std::vector<int32_t>{}) << "the chosen item again";
    TapFrame();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "closing";
    EXPECT_EQ(m_Dropdown->get_value(), 1);
    for (int i = 0; i < 30; ++i)
        TapFrame();
    EXPECT_FALSE(static_cast<bool>(List(m_Dropdown))) << "gone after the fade";

    Tap(dropdownCentre);
    ASSERT_TRUE(static_cast<bool>(List(m_Dropdown)));
    Tap(Vector2{180.0f, 244.0f});
    EXPECT_EQ(s_Values, std::vector<int32_t>{2});
    EXPECT_EQ(Caption(), "C");
    for (int i = 0; i < 30; ++i)
        TapFrame();

    Tap(dropdownCentre);
    ASSERT_TRUE(static_cast<bool>(List(m_Dropdown)));
    ASSERT_TRUE(static_cast<bool>(Blocker()));
    Tap(Vector2{350.0f, 50.0f});
    TapFrame();
    EXPECT_FALSE(static_cast<bool>(Blocker())) << "the tap outside hit the blocker";
    EXPECT_EQ(s_Values, std::vector<int32_t>{2});
    EXPECT_EQ(m_EventSystem->get_currentSelectedGameObject().Get(), m_Dropdown->get_gameObject().Get());
    for (int i = 0; i < 30; ++i)
        TapFrame();
    EXPECT_FALSE(static_cast<bool>(List(m_Dropdown)));
}
} // namespace DropdownTests
