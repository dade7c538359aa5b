// The validator's user interface over the validator's scene: the buttons, visibility by state, by level
// issue and by the selected object's entry, the selected object's issue list with its items' labels, and
// the clear a frame after a screen opens.
#include "Game/Validation/Tests/LevelValidatorFixture.h"
#include "Game/Validation/ClearValidationButton.h"
#include "Game/Validation/IssueBitValue.h"
#include "Game/Validation/IssueTextLabel.h"
#include "Game/Validation/SelectionIssueVisibility.h"
#include "Game/Validation/ValidateButton.h"
#include "Game/Validation/ValidationIssueList.h"
#include "Game/Validation/ValidationIssueVisibility.h"
#include "Game/Validation/ValidationResetOnEnable.h"
#include "Game/Validation/ValidationStateVisibility.h"

namespace GameTests
{
using Brenvik::LevelEditorObject;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Adds a selection manager to the validator's scene and runs the interface components as live
// objects. Most tests change the validator or the selection, let the scene settle and then read
// what the component shows; some call its refresh or rebuild directly.
class ValidationUiTest : public LevelValidatorTest
{
public:
    void SetUp() override
    {
        LevelValidatorTest::SetUp();
        Ref<QuarnEngine::GameObject> go = Make("selection");
        go->SetActive(false);
        m_Selection = go->AddComponent<Brenvik::Session::SelectionManager>();
        go->SetActive(true);
        Settle();
    }
    // A component of that type on a new inactive object with one child, enabled after set-up.
    template <class T, class SetUpFn> Ref<T> MakeUi(const char* name, SetUpFn setUp)
    {
        Ref<QuarnEngine::GameObject> go = Make(name);
        go->SetActive(false);
        Make("child")->get_transform()->SetParent(go->get_transform(), false);
        Ref<T> component = go->AddComponent<T>();
        setUp(component);
        go->SetActive(true);
        Settle();
        return component;
    }
    static Ref<System::Collections::Generic::List<int32_t>> Ints(std::initializer_list<int32_t> values)
    {
        auto list = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
        for (int32_t v : values)
            list->Add(v);
        return list;
    }
    void Select(const Ref<LevelEditorObject>& object)
    {
        // Writing the field tells no listener, so NotifyChanged has to follow it. A null object
        // clears the selection.
        m_Selection->selected = object ? Ref<System::Object>(object) : Ref<System::Object>();
        m_Selection->NotifyChanged();
        Settle();
    }
    // Texts for the bits 8 ("Blocked") and 32 ("Turned"); 16 has none.
    void GiveTexts()
    {
        Ref<QuarnEngine::GameObject> owner = Make("texts");
        owner->SetActive(false);
        Ref<Brenvik::LocalizationService> texts = owner->AddComponent<Brenvik::LocalizationService>();
        for (auto [bit, key, text] : {std::tuple{8, "blocked", "Blocked"}, std::tuple{32, "turned", "Turned"}})
        {
            texts->keys->Add(System::String::FromUtf8(key));
            texts->texts->Add(System::String::FromUtf8(text));
            Ref<Brenvik::IssueText> entry = ScriptRuntime::New<Brenvik::IssueText>();
            entry->issue = bit;
            entry->textKey = System::String::FromUtf8(key);
            m_Validator->issueTexts->Add(entry);
        }
        owner->SetActive(true);
        Settle();
        m_Validator->textTranslator = texts;
    }

    Ref<Brenvik::Session::SelectionManager> m_Selection;
};

TEST_F(ValidationUiTest, TheButtonsValidateWithThresholdTwoAndClear)
{
    // The turn by 45 degrees is what the test expects to raise bit 32.
    Ref<LevelEditorObject> object = Place(9, Centre(3, 5), 45.0f);
    auto validate = MakeUi<Brenvik::ValidateButton>("validate", [](auto&) {});
    auto clear = MakeUi<Brenvik::ClearValidationButton>("clear", [](auto&) {});
    // The set-up function is empty, so the button must have found the validator by itself.
    ASSERT_EQ(validate->target, m_Validator);
    validate->OnClick();
    // The mask leaves room for other issues that checking the whole level may raise; just the bit
    // for the turned object matters here.
    EXPECT_EQ(m_Validator->get_Issues() & 32, 32);
    EXPECT_EQ(m_Validator->get_State(), 3);
    clear->OnClick();
    EXPECT_EQ(m_Validator->get_State(), 0);
    EXPECT_EQ(m_Validator->get_Issues(), 0);
}

TEST_F(ValidationUiTest, StateVisibilityShowsWarningsAndErrorsAndHidesAfterClear)
{
    auto shown = MakeUi<Brenvik::ValidationStateVisibility>("state", [](auto& c) { c->shownStates = Ints({2, 3}); });
    EXPECT_FALSE(shown->get_IsVisible()) << "state 0 is not listed";
    // The issue has no object, so it belongs to the level alone. Bit 4 leads to the warning state,
    // whereas bit 8 in the later tests leads to state 3. No refresh is called, so the component
    // must follow the validator on its own.
    m_Validator->AddIssue(Ref<LevelEditorObject>(), 4);
    Settle();
    EXPECT_TRUE(shown->get_IsVisible()) << "warnings";
    m_Validator->Clear();
    Settle();
    EXPECT_FALSE(shown->get_IsVisible());
}

TEST_F(ValidationUiTest, IssueVisibilityFollowsTheLevelsIssuesWithOnlyTheStoredBridgeFailing)
{
    StoreOneLinkBridge();
    Ref<LevelEditorObject> anchor = Place(3, Vector3{-40.0f, 20.0f, 0.0f});

    // One listed issue is enough: the level ends with bit 1 set and bit 2 clear, and the element
    // still shows.
    auto bridges = MakeUi<Brenvik::ValidationIssueVisibility>("bridges",
                                                              [](auto& c) {
                                                                  c->shownIssues = Ints({1, 2});
                                                              });
    auto none = MakeUi<Brenvik::ValidationIssueVisibility>("empty", [](auto& c) { c->shownIssues = Ints({}); });
    auto selected = MakeUi<Brenvik::SelectionIssueVisibility>("selected", [](auto&) {});
    Select(anchor);
    m_Validator->Validate(4);
    Settle();
    // The exact value matters: with any other bit set, the checks below would no longer show that
    // the bridge's bit alone drives them.
    ASSERT_EQ(m_Validator->get_Issues(), 1);
    EXPECT_TRUE(bridges->get_IsVisible()) << "the stored bridge's bit, no object with issues";
    EXPECT_FALSE(none->get_IsVisible()) << "an empty list shows nothing";
    // The selected object counts here, not the level, so an issue of the level does not show this
    // element.
    EXPECT_FALSE(selected->get_IsVisible()) << "the anchor has no entry";
}

TEST_F(ValidationUiTest, SelectionVisibilityIsHiddenWithNothingSelectedWhateverTheInvertFlag)
{
    Ref<LevelEditorObject> object = Place(13, Centre(3, 5));
    m_Validator->ValidateObjects(4);
    ASSERT_EQ(Bits(object), 16);
    // With the object selected, the flag turns the answer round: shown for false, hidden for true.
    // With nothing selected both passes expect hidden, so the flag must not be applied to that
    // case.
    for (bool invert : {false, true})
    {
        SCOPED_TRACE(invert);
        auto shown = MakeUi<Brenvik::SelectionIssueVisibility>("selected", [invert](auto& c) { c->invert = invert; });
        // The second pass starts with the object still selected from the first, so the selection
        // is emptied again before the check.
        Select(Ref<LevelEditorObject>());
        shown->OnRefresh();
        EXPECT_FALSE(shown->get_IsVisible());
        Select(object);
        shown->OnRefresh();
        EXPECT_EQ(shown->get_IsVisible(), !invert) << "the object has an entry";
        // Removed at once, so the first pass's component is gone before the next one is made.
        QuarnEngine::Object::DestroyImmediate(shown->get_gameObject());
    }
}

TEST_F(ValidationUiTest, TheIssueListShowsOneLabelledItemPerIssueOfTheSelectedObject)
{
    GiveTexts();
    // Below an inactive holder: the prefab's components never wake, its clones do.
    Ref<QuarnEngine::GameObject> prefabs = Make("prefabs");
    prefabs->SetActive(false);
    Ref<QuarnEngine::GameObject> prefab = Make("item prefab");
    prefab->get_transform()->SetParent(prefabs->get_transform(), false);
    // The label needs its bit value and its text component beside it on the same object, so the
    // prefab carries all three and each clone is complete.
    prefab->AddComponent<Brenvik::IssueBitValue>();
    prefab->AddComponent<QuarnEngine::UI::Text>();
    prefab->AddComponent<Brenvik::IssueTextLabel>();
    Ref<QuarnEngine::Transform> container = Make("items")->get_transform();
    auto list = MakeUi<Brenvik::ValidationIssueList>("list", [&](auto& c) {
        c->itemPrefab = prefab;
        c->itemContainer = container;
    });
    ASSERT_EQ(list->validator, m_Validator);
    ASSERT_EQ(list->selection, m_Selection);

    Ref<LevelEditorObject> clean = Place(9, Centre(3, 1));
    Ref<LevelEditorObject> flawed = Place(9, Centre(6, 1));
    // The bits are added as 32, then 8, but the items are expected as 8, then 32: the list goes by
    // the bit's value and not by the order of adding. Both bits gather in the one entry of this
    // object.
    m_Validator->AddIssue(flawed, 32);
    m_Validator->AddIssue(flawed, 8);
    Select(clean);
    // The level has issues at this point, so a list built from the level's bits instead of the
    // object's entry would show items here.
    list->Rebuild();
    Settle();
    EXPECT_EQ(container->get_childCount(), 0) << "an object without an entry, while the level has issues";

    Select(flawed);
    list->Rebuild();
    Settle();
    ASSERT_EQ(container->get_childCount(), 2);
    const char* expected[] = {"Blocked", "Turned"};
    for (int32_t i = 0; i < 2; ++i)
    {
        Ref<QuarnEngine::GameObject> item = container->GetChild(i)->get_gameObject();
        EXPECT_EQ(item->GetComponent<Brenvik::IssueBitValue>()->get_Value(), i == 0 ? 8 : 32);
        EXPECT_EQ(item->GetComponent<QuarnEngine::UI::Text>()->get_text()->ToUtf8(), expected[i]);
        // Checks that a clone keeps its scale of 1 under the container.
        EXPECT_EQ(item->get_transform()->get_localScale().x, 1.0f);
    }

    Select(Ref<LevelEditorObject>());
    list->Rebuild();
    // The children are counted right after Rebuild, with no settling in between as in the steps
    // before.
    EXPECT_EQ(container->get_childCount(), 0) << "nothing selected: the old items go";
}

TEST_F(ValidationUiTest, ALabelWithoutAValueShowsTheEmptyText)
{
    // With the translator and texts in place, the empty result comes from the missing bit value
    // and not from a missing service.
    GiveTexts();
    Ref<QuarnEngine::GameObject> go = Make("label");
    go->SetActive(false);
    Ref<QuarnEngine::UI::Text> text = go->AddComponent<QuarnEngine::UI::Text>();
    // The old text makes the check meaningful: the label has to overwrite it with the empty text,
    // not just leave the component alone.
    text->set_text(System::String::FromUtf8("old"));
    Ref<Brenvik::IssueTextLabel> label = go->AddComponent<Brenvik::IssueTextLabel>();
    go->SetActive(true);
    Settle();
    label->UpdateText();
    EXPECT_EQ(text->get_text()->ToUtf8(), "");
}

TEST_F(ValidationUiTest, ResetOnEnableTwiceInOneFrameClearsOnceAFrameLater)
{
    Ref<QuarnEngine::GameObject> go = Make("screen");
    go->SetActive(false);
    Ref<Brenvik::ValidationResetOnEnable> reset = go->AddComponent<Brenvik::ValidationResetOnEnable>();
    // The issue is there before the screen opens, so there is something to clear.
    m_Validator->AddIssue(Ref<LevelEditorObject>(), 8);
    ASSERT_EQ(m_Validator->get_State(), 3);
    go->SetActive(true);
    // Activating the object has already enabled the component once; this direct call is the second
    // enable within the same frame.
    reset->OnEnable();
    EXPECT_EQ(m_Validator->get_State(), 3) << "not in the frame it opens";
    RunFrame();
    EXPECT_EQ(m_Validator->get_State(), 0) << "one frame later";
    // Added after the first clear has run, so a second routine still waiting would wipe it and
    // bring the state back to 0.
    m_Validator->AddIssue(Ref<LevelEditorObject>(), 8);
    Settle();
    EXPECT_EQ(m_Validator->get_State(), 3) << "the second enable started no second clear";
    go->SetActive(false);
    EXPECT_TRUE(reset->clearRoutine.IsNull()) << "disabling forgets the routine";
}
} // namespace GameTests
