// The options panel and the controls that act at once: the language list with the effective language
// marked, the stored automatic marker, code or empty text by the chosen label; volume sliders by channel,
// applied at once and shown again when re-enabled; the panel's controls cloned from the page's list (a
// clone without an option control left out) and AnyHolds over their pending choices.
#include "Game/Options/ChoiceOptionDropdown.h"
#include "Game/Options/ConditionSet.h"
#include "Game/Options/LanguageDropdown.h"
#include "Game/Options/VolumeSlider.h"
#include "Game/Tests/PresetSceneFixture.h"
#include "PlatformDependent/iPhonePlayer/SystemInfo.h"
#include "Runtime/Mono/TextAsset.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace OptionsPanelTests
{
using Brenvik::AudioVolumeApplier;
using Veldtype::VLD_Dropdown;

// MakeTexts runs only in tests that need languages, so texts may still be null when TearDown looks
// at it, while page is made for each test in SetUp.
class OptionsPanelTest : public PresetSceneFixture
{
public:
    void SetUp() override
    {
        PresetSceneFixture::SetUp();
        page = MakeOptionsPage();
    }
    void TearDown() override
    {
        // The override is set through a free function and so outlives the fixture object; left in
        // place, German would stay the device language for later tests. Clearing it is also done
        // for tests that did not set it.
        ClearSystemLanguageOverride();
        // The flags were made by script code, so destroyed by it: the scene's teardown leaves them.
        if (texts)
            for (int32_t i = 0; i < texts->languageSources->Count(); ++i)
                if (Ref<QuarnEngine::Sprite> flag = (*texts->languageSources)[i]->flag)
                {
                    // The texture was passed straight into Sprite::Create and no other reference
                    // to it was kept, so it has to be fetched through the flag before the flag is
                    // destroyed.
                    Ref<QuarnEngine::Texture2D> texture = flag->get_texture();
                    QuarnEngine::Object::DestroyImmediate(flag);
                    QuarnEngine::Object::DestroyImmediate(texture);
                }
        page = nullptr;
        texts = nullptr;
        PresetSceneFixture::TearDown();
    }
    // The text table with English, German (the device's) and French, and its language selector.
    Ref<QuarnEngine::GameObject> MakeTexts(const char* saved)
    {
        // The device language and the saved choice are both in place before the holder is
        // activated, so the localization component wakes with its final inputs.
        SetSystemLanguageOverride(15);
        m_Settings->set_Language(S(saved));
        Ref<QuarnEngine::GameObject> holder = Make("texts");
        // Kept inactive while it is built: the components wake at SetActive(true), when the source
        // list already holds all three languages.
        holder->SetActive(false);
        texts = holder->AddComponent<Brenvik::TextAssetLocalization>();
        // Each pair is the language name followed by its label. The name is what the settings
        // store and what get_CurrentLanguageName returns; the label is what the dropdown shows,
        // such as "Deutsch" for "German".
        const char* languages[][2] = {{"English", "English"}, {"German", "Deutsch"}, {"French", "Francais"}};
        for (const auto& language : languages)
        {
            ::TextAsset* asset = ::Object::Produce<::TextAsset>();
            asset->SetName(language[0]);
            // The three tables have the same content, so a test can tell languages apart by name,
            // label or flag but not by a looked-up text.
            asset->SetScript(core::string("@yes\tyes"));
            Keep(asset);
            Ref<Brenvik::LanguageSource> source = ScriptRuntime::New<Brenvik::LanguageSource>();
            source->name = S(language[0]);
            source->displayName = S(language[1]);
            source->textAsset = WrapperOf<QuarnEngine::TextAsset>(asset);
            // Each language gets a sprite of its own, so comparing an option's image with a
            // source's flag shows whether the options are in the order of the sources.
            source->flag = QuarnEngine::Sprite::Create(
                ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false),
                QuarnEngine::Rect{0, 0, 4, 4}, QuarnEngine::Vector2{0.5f, 0.5f}, 100.0f);
            texts->languageSources->Add(source);
        }
        holder->AddComponent<Brenvik::LanguageSelector>();
        holder->SetActive(true);
        return holder;
    }
    Ref<AudioVolumeApplier> page;
    Ref<Brenvik::TextAssetLocalization> texts;
};

TEST_F(OptionsPanelTest, TheLanguageListMarksTheEffectiveLanguageAndStoresTheAutomaticMarkerForIt)
{
    // French is saved while the device is German, so the current entry (index 2) and the marked
    // entry (index 1) differ and cannot be mistaken for each other.
    Ref<QuarnEngine::GameObject> holder = MakeTexts("French");
    Ref<QuarnEngine::GameObject> controlHolder = Make("language", holder);
    controlHolder->SetActive(false);
    Ref<VLD_Dropdown> dropdown = controlHolder->AddComponent<VLD_Dropdown>();
    Ref<Brenvik::LanguageDropdown> control = controlHolder->AddComponent<Brenvik::LanguageDropdown>();
    control->dropdown = dropdown;
    controlHolder->SetActive(true);
    RunUntilInitialised(control);
    // An assertion that ends the test, because the loop below indexes three options.
    ASSERT_EQ(dropdown->get_options()->Count(), 3);
    std::vector<std::string> labels;
    for (int32_t i = 0; i < 3; ++i)
    {
        labels.push_back(Text((*dropdown->get_options())[i]->get_text()));
        EXPECT_TRUE((*dropdown->get_options())[i]->get_image() == (*texts->languageSources)[i]->flag)
            << "each option shows its language's flag";
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"English", "Deutsch *", "Francais"}));
    EXPECT_EQ(dropdown->get_value(), 2) << "the current language, not the marked one";

    const struct
    {
        int32_t chosen;
        const char* stored;
        // The order makes each step a real change: the list stands at 2, then goes to 1, 0 and 2.
        // Choosing the marked entry stores "Automatic" although the current name becomes "German";
        // the other two store their own names.
        const char* current;
    } cases[] = {{1, "Automatic", "German"}, {0, "English", "English"}, {2, "French", "French"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        dropdown->set_value(c.chosen);
        EXPECT_EQ(Text(m_Settings->get_Language()), c.stored);
        EXPECT_EQ(Text(texts->get_CurrentLanguageName()), c.current);
        // The choice is stored as soon as the value changes, so there is no pending state to
        // report.
        EXPECT_FALSE(control->IsModified());
    }
    // A label that names no language stores the empty text, and the effective language applies.
    (*dropdown->get_options())[0]->set_text(S("unknown"));
    // The loop left the value at 2, so 0 is a change again. Entry 0 still belongs to English by
    // position; the empty result shows that the label, not the index, decides what is stored.
    dropdown->set_value(0);
    EXPECT_EQ(Text(m_Settings->get_Language()), "");
    EXPECT_EQ(Text(texts->get_CurrentLanguageName()), "German");
}

TEST_F(OptionsPanelTest, AVolumeSliderAppliesItsChannelAtOnceAndShowsTheStoredValueWhenEnabledAgain)
{
    const struct
    {
        int32_t channel;
        // Also the index into the values array below, where VolumeB comes before VolumeA. Channel
        // 4 has no counterpart on the page, and -1 matches no index, so all four values are
        // expected to stay as they were.
        int changed; // 0: VolumeB, 1: VolumeA, 2: VolumeC, 3: ScrollSpeed, -1: none
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channel);
        // Each number in the test tells its origin: 0.1 is stored on the page, 0.9 is the slider's
        // own start value, 0.6 is the user's move, and 0.3 is stored while the control is off.
        page->set_VolumeA(0.1f);
        page->set_VolumeB(0.1f);
        page->set_VolumeC(0.1f);
        page->set_ScrollSpeed(0.1f);
        Ref<QuarnEngine::GameObject> holder = Make("volume");
        holder->SetActive(false);
        Ref<QuarnEngine::UI::Slider> slider = holder->AddComponent<QuarnEngine::UI::Slider>();
        // Set before the volume control is added, so this value is not taken for a user's move. A
        // known channel replaces it with 0.1 on start; channel 4 leaves it at 0.9.
        slider->set_value(0.9f);
        Ref<Brenvik::VolumeSlider> control = holder->AddComponent<Brenvik::VolumeSlider>();
        control->channel = c.channel;
        control->slider = slider;
        holder->SetActive(true);
        RunUntilInitialised(control);
        EXPECT_FLOAT_EQ(slider->get_value(), c.changed < 0 ? 0.9f : 0.1f);
        slider->set_value(0.6f);
        const float values[] = {page->get_VolumeB(), page->get_VolumeA(), page->get_VolumeC(), page->get_ScrollSpeed()};
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(values[i], i == c.changed ? 0.6f : 0.1f) << i;
        EXPECT_FALSE(control->IsModified());
        // The page changes while the control is inactive, so the 0.3 seen afterwards must have
        // been read when it was enabled again. With channel 4 there is nothing to read, and the
        // slider keeps 0.6.
        holder->SetActive(false);
        page->set_VolumeA(0.3f);
        page->set_VolumeB(0.3f);
        page->set_VolumeC(0.3f);
        page->set_ScrollSpeed(0.3f);
        holder->SetActive(true);
        EXPECT_FLOAT_EQ(slider->get_value(), c.changed < 0 ? 0.6f : 0.3f);
        // Removed at once so that this case's control does not react to the page values set by the
        // next case.
        QuarnEngine::Object::DestroyImmediate(holder);
    }
}

TEST_F(OptionsPanelTest, ThePanelListsTheClonedOptionControlsAndTellsWhetherAnyHoldsAPendingChoice)
{
    Ref<QuarnEngine::GameObject> prefabs = Make("prefabs");
    // The originals sit under an inactive parent, so their components stay asleep and do not act
    // beside the clones.
    prefabs->SetActive(false);
    Ref<QuarnEngine::GameObject> choicePrefab = Make("choice", prefabs);
    Ref<Brenvik::ChoiceOption> option = choicePrefab->AddComponent<Brenvik::ChoiceOption>();
    option->settingKey = S("panelChoice");
    // The stored "a" matches the first choice, so the cloned dropdown starts at index 0 with
    // nothing pending.
    QuarnEngine::PlayerPrefs::SetString(option->settingKey, S("a"));
    for (const char* key : {"a", "b"})
    {
        Ref<Brenvik::OptionChoice> choice = ScriptRuntime::New<Brenvik::OptionChoice>();
        choice->labelKey = S(key);
        choice->valueKey = S(key);
        option->choices->Add(choice);
    }
    Ref<VLD_Dropdown> prefabDropdown = choicePrefab->AddComponent<VLD_Dropdown>();
    choicePrefab->AddComponent<Brenvik::ChoiceOptionDropdown>()->dropdown = prefabDropdown;
    Ref<QuarnEngine::GameObject> plainPrefab = Make("plain", prefabs);
    Ref<QuarnEngine::GameObject> volumePrefab = Make("volume", prefabs);
    volumePrefab->AddComponent<Brenvik::VolumeSlider>()->slider = volumePrefab->AddComponent<QuarnEngine::UI::Slider>();
    for (const Ref<QuarnEngine::GameObject>& prefab : {choicePrefab, plainPrefab, volumePrefab})
        page->optionControls->Add(prefab);
    Ref<QuarnEngine::GameObject> textHolder = Make("texts");
    textHolder->AddComponent<Brenvik::LocalizationService>();

    Ref<QuarnEngine::GameObject> panelHolder = Make("panel");
    Ref<QuarnEngine::GameObject> container = Make("container", panelHolder);
    panelHolder->SetActive(false);
    Ref<Brenvik::ConditionSet> panel = panelHolder->AddComponent<Brenvik::ConditionSet>();
    panel->container = container->get_transform();
    panelHolder->SetActive(true);
    RunUntilInitialised(panel);
    // The wait above is for the panel alone; the extra frames let the cloned controls start before
    // their state is read.
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    // Of the three prefabs, the plain one has no option control, so three clones give two
    // controls. The next lines rely on the first being the choice dropdown, as in the page's list.
    ASSERT_EQ(panel->controls->Count(), 2);
    EXPECT_EQ(container->get_transform()->get_childCount(), 3) << "the clone without a control is made";
    Ref<VLD_Dropdown> dropdown = (*panel->controls)[0]->get_gameObject()->GetComponent<VLD_Dropdown>();
    EXPECT_FALSE(panel->AnyHolds());
    dropdown->set_value(1);
    EXPECT_TRUE(panel->AnyHolds());
    // Request A applies: the pending index 1 is stored as "b", and with that nothing is pending
    // any more.
    page->RaiseMenuRequestA();
    EXPECT_FALSE(panel->AnyHolds());
    EXPECT_EQ(Text(QuarnEngine::PlayerPrefs::GetString(option->settingKey)), "b");
    // "b" is now the stored choice, so going back to index 0 is a new pending change. Request B
    // drops it instead of storing it.
    dropdown->set_value(0);
    EXPECT_TRUE(panel->AnyHolds());
    page->RaiseMenuRequestB();
    EXPECT_FALSE(panel->AnyHolds());
    // Preferences are not part of the scene, so the key would otherwise outlast this test.
    QuarnEngine::PlayerPrefs::DeleteKey(option->settingKey);
}
} // namespace OptionsPanelTests
} // namespace GameTests
