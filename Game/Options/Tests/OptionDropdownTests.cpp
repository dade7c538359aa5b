// The options page's model dropdowns and its two buttons: a pending choice thrown away by the revert
// request or applied once by the apply request, labels rebuilt on a change of the text table with the
// shown choice kept, IsModified only while a choice is pending, a dropdown value outside the model's list
// at apply, a stored frame-rate choice applied to the application, and a shadow-quality choice setting
// only the engine's shadow values that differ.
#include "Game/Options/AntiAliasingDropdown.h"
#include "Game/Options/ChoiceOptionDropdown.h"
#include "Game/Options/FrameRateDropdown.h"
#include "Game/Options/OptionsApplyButton.h"
#include "Game/Options/OptionsRevertButton.h"
#include "Game/Options/ShadowQualityDropdown.h"
#include "Game/Tests/MenuTestScripts.h"
#include "Game/Tests/PresetSceneFixture.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/QualitySettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace OptionDropdownTests
{
using Brenvik::AntiAliasingDropdown;
using Brenvik::AntiAliasingPreset;
using Brenvik::AntiAliasingSettings;
using Brenvik::AudioVolumeApplier;
using Brenvik::LocalizationService;
using Veldtype::VLD_Dropdown;

// Sets up a text table, an options page, an anti-aliasing model with three presets and the
// dropdown that edits it. Tests move the dropdown, raise the page's requests and compare the value
// shown, the model's current preset and the stored preset name. At the start the current preset is
// standard, index 1.
class OptionDropdownTest : public PresetSceneFixture
{
public:
    void SetUp() override
    {
        PresetSceneFixture::SetUp();
        Ref<QuarnEngine::GameObject> textHolder = Make("texts");
        // Kept inactive until keys and texts are filled, so the service starts with its full
        // table.
        textHolder->SetActive(false);
        texts = textHolder->AddComponent<LocalizationService>();
        for (const char* key : {"off", "standard", "x4"})
        {
            // Keys and texts are parallel lists: a key's label stands at the same index.
            texts->keys->Add(S(key));
            texts->texts->Add(S(std::string("label ") + key));
        }
        textHolder->SetActive(true);
        page = MakeOptionsPage();
        Ref<QuarnEngine::GameObject> modelHolder = Make("anti-aliasing");
        modelHolder->SetActive(false);
        model = modelHolder->AddComponent<AntiAliasingSettings>();
        int samples = 0;
        for (const char* name : {"off", "standard", "x4"})
        {
            Ref<AntiAliasingPreset> preset = ScriptRuntime::New<AntiAliasingPreset>();
            preset->name = S(name);
            preset->antiAliasing = samples;
            // Gives the presets 0, 2 and 4 samples in turn: 0 becomes 2, then 2 is doubled.
            samples = samples == 0 ? 2 : samples * 2;
            model->presets->Add(preset);
        }
                modelHolder->SetActive(true);
        Ref<QuarnEngine::GameObject> controlHolder = Make("control");
        controlHolder->SetActive(false);
        dropdown = controlHolder->AddComponent<VLD_Dropdown>();
        control = controlHolder->AddComponent<AntiAliasingDropdown>();
        control->dropdown = dropdown;
        controlHolder->SetActive(true);
        RunUntilInitialised(control);
        RunFrame();
        // Counting begins after start-up has settled, so modelChanges holds just the changes a
        // test causes.
        modelChanges = 0;
        model->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++modelChanges; }));
    }
    void TearDown() override
    {
        texts = nullptr;
        page = nullptr;
        model = nullptr;
        dropdown = nullptr;
        control = nullptr;
        PresetSceneFixture::TearDown();
    }
    std::vector<std::string> Labels()
    {
        std::vector<std::string> out;
        for (int32_t i = 0; i < dropdown->get_options()->Count(); ++i)
            out.push_back(Text((*dropdown->get_options())[i]->get_text()));
        return out;
    }

    Ref<LocalizationService> texts;
    Ref<AudioVolumeApplier> page;
    Ref<AntiAliasingSettings> model;
    Ref<VLD_Dropdown> dropdown;
    Ref<AntiAliasingDropdown> control;
    int modelChanges = 0;
};

TEST_F(OptionDropdownTest, AChoiceStaysPendingUntilTheApplyRequestAndTheRevertRequestThrowsItAway)
{
    EXPECT_EQ(Labels(), (std::vector<std::string>{"label off", "label standard", "label x4"}));
    EXPECT_EQ(dropdown->get_value(), 1);
    EXPECT_FALSE(control->get_HasPendingChoice());

    dropdown->set_value(2);
    EXPECT_TRUE(control->get_HasPendingChoice());
    // Request B is the revert and request A the apply; their names do not tell. Moving the
    // dropdown alone leaves the model and the stored name as they were.
    page->RaiseMenuRequestB();
    EXPECT_EQ(dropdown->get_value(), 1);
    EXPECT_EQ(Text(model->CurrentPreset->name), "standard");
    EXPECT_EQ(Text(m_Settings->get_presetName()), "standard");
    // Reverting is a change of the display alone, so the model must not report one.
    EXPECT_EQ(modelChanges, 0);
    EXPECT_FALSE(control->get_HasPendingChoice());

    dropdown->set_value(2);
    page->RaiseMenuRequestA();
    EXPECT_EQ(Text(model->CurrentPreset->name), "x4");
    EXPECT_EQ(Text(m_Settings->get_presetName()), "x4");
    EXPECT_EQ(modelChanges, 1);
    EXPECT_FALSE(control->get_HasPendingChoice());
    // With nothing pending, a second apply must not set the preset again; a notification would
    // raise the count to 2.
    page->RaiseMenuRequestA();
    EXPECT_EQ(modelChanges, 1);
}

TEST_F(OptionDropdownTest, AChangeOfTheTextTableRebuildsTheLabelsAndKeepsTheCurrentChoice)
{
    // The German texts reuse the keys of the first table, so the presets find their labels in the
    // new language without being changed.
    Ref<Brenvik::LanguageTable> german = ScriptRuntime::New<Brenvik::LanguageTable>(texts, S("German"), S("de"));
    german->AddEntry(S("off"), S("aus"));
    german->AddEntry(S("standard"), S("zweifach"));
    german->AddEntry(S("x4"), S("vierfach"));
    texts->RegisterTable(german);
    // Puts the dropdown on a pending choice that differs from the current preset. After the
    // rebuild it shows 1 again, so the value comes back from the model and the pending pick of 0
    // is gone.
    dropdown->set_value(0);
    ASSERT_TRUE(texts->SetLanguage(S("German")));
    RunFrame();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"aus", "zweifach", "vierfach"}));
    EXPECT_EQ(dropdown->get_value(), 1);
}

TEST_F(OptionDropdownTest, AValueOutsideTheModelsListAtApplyIsAnIndexErrorAndTheModelStays)
{
    // The added option gets index 3, while the model's presets end at 2. The dropdown accepts the
    // value, and the error comes at apply, before the model has changed or notified.
    dropdown->get_options()->Add(ScriptRuntime::New<Veldtype::VLD_DropdownOption>(S("extra")));
    dropdown->set_value(3);
    EXPECT_ANY_THROW(page->RaiseMenuRequestA());
    EXPECT_EQ(Text(model->CurrentPreset->name), "standard");
    EXPECT_EQ(modelChanges, 0);
}

TEST_F(OptionDropdownTest, TheButtonsRaiseThePagesRequests)
{
    // The buttons are given no reference to the page here; they have to find it themselves during
    // initialisation.
    Ref<Brenvik::OptionsApplyButton> apply = Make("apply")->AddComponent<Brenvik::OptionsApplyButton>();
    Ref<Brenvik::OptionsRevertButton> revert = Make("revert")->AddComponent<Brenvik::OptionsRevertButton>();
    RunUntilInitialised(apply);
    RunUntilInitialised(revert);
    dropdown->set_value(0);
    revert->OnClick();
    EXPECT_EQ(dropdown->get_value(), 1);
    dropdown->set_value(0);
    apply->OnClick();
    EXPECT_EQ(Text(model->CurrentPreset->name), "off");
}

TEST_F(OptionDropdownTest, AFrameRateChoiceIsStoredAndSetAsTheTargetFrameRate)
{
    Ref<QuarnEngine::GameObject> holder = Make("frame rate");
    holder->SetActive(false);
    Ref<Brenvik::FrameRateOption> option = holder->AddComponent<Brenvik::FrameRateOption>();
    option->settingKey = S("frameRate");
    // Stored before the holder becomes active, so the option starts with 30 as its current choice
    // and nothing is pending.
    QuarnEngine::PlayerPrefs::SetString(option->settingKey, S("30"));
    for (int rate : {30, 60})
    {
        Ref<Brenvik::OptionChoice> choice = ScriptRuntime::New<Brenvik::OptionChoice>();
        // The label keys are borrowed from the fixture's text table; the checks below expect
        // valueKey in the preferences and number as the target rate.
        choice->labelKey = S(rate == 30 ? "off" : "standard");
        choice->valueKey = S(std::to_string(rate));
        choice->number = rate;
        option->choices->Add(choice);
    }
    Ref<VLD_Dropdown> rates = holder->AddComponent<VLD_Dropdown>();
    Ref<Brenvik::FrameRateDropdown> rateControl = holder->AddComponent<Brenvik::FrameRateDropdown>();
    rateControl->dropdown = rates;
    holder->SetActive(true);
    RunUntilInitialised(rateControl);
    RunFrame();
    EXPECT_FALSE(rateControl->get_HasPendingChoice());
    rates->set_value(1);
    EXPECT_TRUE(rateControl->get_HasPendingChoice());
    // The request goes to the whole page, but the fixture's anti-aliasing dropdown has no pending
    // choice and takes no part.
    page->RaiseMenuRequestA();
    EXPECT_EQ(QuarnEngine::Application::get_targetFrameRate(), 60);
    EXPECT_EQ(Text(QuarnEngine::PlayerPrefs::GetString(S("frameRate"))), "60");
    EXPECT_FALSE(rateControl->get_HasPendingChoice());
    // Player preferences outlive the scene, so the key is removed to keep later tests from reading
    // it.
    QuarnEngine::PlayerPrefs::DeleteKey(option->settingKey);
}

TEST_F(OptionDropdownTest, AShadowQualityChoiceSetsTheEngineShadowValuesOfItsLevelAtApply)
{
    using QuarnEngine::QualitySettings;
    using QuarnEngine::ShadowProjection;
    using QuarnEngine::ShadowQuality;
    using QuarnEngine::ShadowResolution;
    struct Level
    {
        const char* key;
        ShadowQuality shadows;
        ShadowResolution resolution;
        ShadowProjection projection;
    };
    // One row per choice, in dropdown order, used both to fill the option and to check the engine:
    // index 2 is x4 and must give All, VeryHigh and StableFit.
    const Level levels[] = {{"off", ShadowQuality::Disable, ShadowResolution::Low, ShadowProjection::CloseFit},
                            {"standard", ShadowQuality::HardOnly, ShadowResolution::Medium, ShadowProjection::StableFit},
                            {"x4", ShadowQuality::All, ShadowResolution::VeryHigh, ShadowProjection::StableFit}};
    Ref<QuarnEngine::GameObject> holder = Make("shadows");
    holder->SetActive(false);
    Ref<Brenvik::ShadowQualityOption> option = holder->AddComponent<Brenvik::ShadowQualityOption>();
    option->settingKey = S("shadowQuality");
    QuarnEngine::PlayerPrefs::SetString(option->settingKey, S("standard"));
    for (const Level& level : levels)
    {
        Ref<Brenvik::OptionChoice> choice = ScriptRuntime::New<Brenvik::OptionChoice>();
        choice->labelKey = S(level.key);
        choice->valueKey = S(level.key);
        option->choices->Add(choice);
        // Levels pair with choices by index, so both lists are filled in the same pass.
        Ref<Brenvik::ShadowQualityLevel> values = ScriptRuntime::New<Brenvik::ShadowQualityLevel>();
        values->shadows = level.shadows;
        values->resolution = level.resolution;
        values->projection = level.projection;
        option->levels->Add(values);
    }
    Ref<VLD_Dropdown> shown = holder->AddComponent<VLD_Dropdown>();
    Ref<Brenvik::ShadowQualityDropdown> shadowControl = holder->AddComponent<Brenvik::ShadowQualityDropdown>();
    shadowControl->dropdown = shown;
    holder->SetActive(true);
    RunUntilInitialised(shadowControl);
    RunFrame();
    EXPECT_EQ(shown->get_value(), 1) << "the stored choice is shown";

    // Quality settings are global to the engine, so the values found here are put back at the end.
    const ShadowQuality savedShadows = QualitySettings::get_shadows();
    const ShadowResolution savedResolution = QualitySettings::get_shadowResolution();
    const ShadowProjection savedProjection = QualitySettings::get_shadowProjection();
    QualitySettings::set_shadows(ShadowQuality::HardOnly);
    // High belongs to none of the three levels, so the resolution must be written at the first
    // apply, while StableFit already matches x4 and stays.
    QualitySettings::set_shadowResolution(ShadowResolution::High);
    QualitySettings::set_shadowProjection(ShadowProjection::StableFit);
    shown->set_value(0);
    page->RaiseMenuRequestB();
    EXPECT_EQ(shown->get_value(), 1) << "revert shows the current choice again";
    // Index 0 would have set Disable, so HardOnly shows that the pending choice did not reach the
    // engine.
    EXPECT_EQ(QualitySettings::get_shadows(), ShadowQuality::HardOnly) << "nothing applied";

    // Going to x4 first and off second makes all three values differ at the second step: All to
    // Disable, VeryHigh to Low, StableFit to CloseFit.
    for (const int index : {2, 0})
    {
        SCOPED_TRACE(index);
        shown->set_value(index);
        EXPECT_TRUE(shadowControl->get_HasPendingChoice());
        page->RaiseMenuRequestA();
        EXPECT_FALSE(shadowControl->get_HasPendingChoice());
        EXPECT_EQ(QualitySettings::get_shadows(), levels[index].shadows);
        EXPECT_EQ(QualitySettings::get_shadowResolution(), levels[index].resolution);
        EXPECT_EQ(QualitySettings::get_shadowProjection(), levels[index].projection);
        EXPECT_EQ(Text(QuarnEngine::PlayerPrefs::GetString(S("shadowQuality"))), levels[index].key);
    }
    // Failed EXPECT checks do not end the test, so this clean-up still runs after one.
    QuarnEngine::PlayerPrefs::DeleteKey(option->settingKey);
    QualitySettings::set_shadows(savedShadows);
    QualitySettings::set_shadowResolution(savedResolution);
    QualitySettings::set_shadowProjection(savedProjection);
}
} // namespace OptionDropdownTests
} // namespace GameTests
