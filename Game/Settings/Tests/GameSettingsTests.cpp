// The settings over the save image in a scene: which setters notify, the volumes applied to the audio
// categories from the scene's own volumes, the platform entries and menu requests, the visibility that
// follows one setting, and a changed setting kept through a restart.
#include "Game/Settings/AudioVolumeApplier.h"
#include "Game/Settings/GameSettings.h"
#include "Game/Settings/PlatformCategoryEntry.h"
#include "Game/Settings/SettingValueVisibility.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Game/Tests/SessionTestScripts.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/Tests/SoundModelBuilder.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>

namespace GameTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::AudioVolumeApplier;
using Brenvik::GameSettings;
using Brenvik::SaveGameStore;
using OstrevanAudio::AudioController;
using ScriptRuntime::Ref;

namespace GameSettingsTests
{
using StringArray = System::Array<System::String>;

Ref<System::String> S(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// Keeps the order given; an empty list gives an array of length zero, not null.
Ref<StringArray> Names(std::initializer_list<const char*> names)
{
    Ref<StringArray> array = StringArray::New(static_cast<int32_t>(names.size()));
    int32_t i = 0;
    for (const char* name : names)
        (*array)[i++] = S(name);
    return array;
}

float VolumeOf(const char* category)
{
    return AudioController::GetCategoryLevel(S(category));
}

// The callback holds a reference to count, not a copy, so the counter must outlive the
// registration. The tests pass members of the fixture.
Ref<Ostrevan::ChangeCallback> Counter(int& count)
{
    return Ostrevan::ChangeCallback::FromLambda([&count](Ostrevan::IChangeSource*) { ++count; });
}

// A scene with four audio categories, a loaded store and initialised settings. The two counters
// only grow, so a test either compares with a value it read before or relies on the zero that each
// test's new fixture starts from.
class GameSettingsTest : public SaveStoreFixture
{
public:
    void SetUp() override
    {
        SaveStoreFixture::SetUp();
        // Scene data: music at 0.8, ambience at 0.5, effects at 0.6, voices at 1.
        using AudioToolkitTestSupport::Category;
        // The expected volumes in the tests are these numbers times a setting, so changing one
        // here changes the results there: music at 0.8 with a setting of 0.5 gives 0.4.
        m_Sounds.ReplaceController(
            {Category("music", 0.8f), Category("ambience", 0.5f), Category("effects", 0.6f), Category("voices", 1.0f)});
        m_Audio = m_Sounds.Controller();
        StartSession();
    }
    void TearDown() override
    {
        m_Audio = Ref<AudioController>();
        SaveStoreFixture::TearDown();
    }
    // The store over the fixture's file and the settings, initialised.
    void StartSession()
    {
        m_Store = NewStore();
        Activate(m_Store);
        m_Settings = Make("settings")->AddComponent<GameSettings>();
        RunUntilInitialised(m_Settings);
        // Listens only once initialisation is over, so notifications sent during it are not
        // counted. Each session has new settings and needs its own listener, while the counter
        // runs on.
        m_Settings->AddChangeListener(Counter(m_SettingsChanges));
    }
    // As a quit ends one: the quit's save, then the objects gone.
    void EndSession()
    {
        // The save has to come first, while the settings and the store still exist.
        m_Store->OnApplicationQuit();
        QuarnEngine::Object::DestroyImmediate(m_Settings->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(m_Store->get_gameObject());
        RunFrame();
    }
    void RunUntilInitialised(const Ref<Ostrevan::ExtendedBehaviour>& behaviour)
    {
        // Status 2 is the initialised state. Five frames are the limit, so a behaviour that never
        // gets there fails the assertion instead of hanging the test.
        for (int frame = 0; frame < 5 && behaviour->get_Status() != 2; ++frame)
            RunFrame();
        // A fatal assertion in a helper returns from the helper only; the calling test goes on
        // with its next line.
        ASSERT_EQ(behaviour->get_Status(), 2);
    }
    // The three arrays are the categories of volumes A, B and C. The optional configure call can
    // fill in further fields before the applier starts.
    Ref<AudioVolumeApplier> NewApplier(Ref<StringArray> a, Ref<StringArray> b, Ref<StringArray> c,
                                       std::function<void(AudioVolumeApplier&)> configure = {})
    {
        Ref<QuarnEngine::GameObject> holder = Make("volumes");
        // An inactive holder keeps the applier from starting when it is added, so its
        // initialisation finds the categories and the configuration already in place.
        holder->SetActive(false);
        Ref<AudioVolumeApplier> applier = holder->AddComponent<AudioVolumeApplier>();
        applier->categoriesA = a;
        applier->categoriesB = b;
        applier->categoriesC = c;
        if (configure)
            configure(*applier);
        holder->SetActive(true);
        RunUntilInitialised(applier);
        // Added after initialisation, so m_ApplierChanges leaves out what the applier does while
        // it starts.
        applier->AddChangeListener(Counter(m_ApplierChanges));
        return applier;
    }
    Ref<AudioVolumeApplier> NewApplier() { return NewApplier(Names({"music", "ambience"}), Names({"effects"}), Names({"voices"})); }

    Ref<AudioController> m_Audio;
    Ref<SaveGameStore> m_Store;
    Ref<GameSettings> m_Settings;
    int m_SettingsChanges = 0;
    int m_ApplierChanges = 0;
};

TEST_F(GameSettingsTest, NumbersAndFlagsAlwaysNotifyTextsOnlyWhenTheyChange)
{
    Ref<SettingsMessage> record = m_Store->get_Data()->Settings;
    EXPECT_EQ(m_Settings->get_Record().Get(), record.Get()) << "the save image's own record";
    EXPECT_EQ(m_Settings->get_scrollSpeed(), 2.0f);
    EXPECT_TRUE(m_Settings->get_flagA());
    // The field notified is what one call of set must add to the counter, not a running total.
    struct Step
    {
        const char* name;
        std::function<void()> set;
        int notified;
    };
    // The order matters, as the steps share one settings object: "fast" is a change the first time
    // and the same text the second time. The same holds for the language "nl".
    const Step steps[] = {
        {"volume A, same value", [&] { m_Settings->set_VolumeA(1.0f); }, 1},
        {"scroll speed, same value", [&] { m_Settings->set_scrollSpeed(2.0f); }, 1},
        {"flag B, same value", [&] { m_Settings->set_flagB(true); }, 1},
        {"preset name changed", [&] { m_Settings->set_presetName(S("fast")); }, 1},
        {"preset name same text", [&] { m_Settings->set_presetName(S("fast")); }, 0},
        {"mode name from none", [&] { m_Settings->set_modeName(S("night")); }, 1},
        {"graphics profile empty again", [&] { m_Settings->set_graphicsProfile(S("")); }, 0},
        {"language set", [&] { m_Settings->set_Language(S("nl")); }, 1},
        {"language same text", [&] { m_Settings->set_Language(S("nl")); }, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        const int before = m_SettingsChanges;
        step.set();
        EXPECT_EQ(m_SettingsChanges - before, step.notified);
    }
    EXPECT_EQ(record->Text5->ToUtf8(), "fast");
    EXPECT_EQ(record->Text3->ToUtf8(), "night");
    EXPECT_EQ(m_Store->get_Data()->Properties->GetString(S(GameSettings::kLanguageKey))->ToUtf8(), "nl")
        << "the language is a key of the image's property bag, no setting's text";
    // The texts that no step changed must still be empty, which shows that no setter wrote to a
    // neighbouring field.
    for (Ref<System::String> text : {record->Text1, record->Text2, record->Text4})
        EXPECT_EQ(text->ToUtf8(), "");
}

TEST_F(GameSettingsTest, SettingsCompleteTheirInitialisationOnlyAfterTheStoreLoaded)
{
    // The session from SetUp is already loaded, so it is ended and replaced by one whose store has
    // to wait for a start-up process.
    EndSession();
    Ref<ReleasedProcess> startup = Make("start-up")->AddComponent<ReleasedProcess>();
    m_Store = NewStore();
    m_Store->startup = startup;
    Activate(m_Store);
    m_Settings = Make("settings")->AddComponent<GameSettings>();
    // With the process not yet released, running frames must not complete the settings: they stay
    // at status 1 and the store stays unloaded.
    RunFrame();
    RunFrame();
    EXPECT_EQ(m_Settings->get_Status(), 1) << "waiting for the store";
    EXPECT_FALSE(m_Store->get_IsLoaded());
    startup->released = true;
    RunUntilInitialised(m_Settings);
    EXPECT_TRUE(m_Store->get_IsLoaded());
    EXPECT_EQ(m_Settings->get_Record().Get(), m_Store->get_Data()->Settings.Get());
}

TEST_F(GameSettingsTest, VolumesScaleTheScenesCategoryVolumes)
{
    // Set before the applier exists, so the check below proves that initialisation reads the
    // stored setting: 0.8 * 0.5 = 0.4 for music and 0.5 * 0.5 = 0.25 for ambience.
    m_Settings->set_VolumeA(0.5f);
    Ref<AudioVolumeApplier> applier = NewApplier();
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.4f) << "the stored setting applies at once";
    EXPECT_FLOAT_EQ(VolumeOf("ambience"), 0.25f);
    applier->set_VolumeB(0.5f);
    EXPECT_FLOAT_EQ(VolumeOf("effects"), 0.3f);
    // Going through zero tells the two ways of scaling apart: from the last volume, music would
    // stay at 0, while from the scene's volume it returns to 0.8.
    applier->set_VolumeA(0.0f);
    applier->set_VolumeA(1.0f);
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.8f) << "scaled from the scene's volume, not the last one";
    // One notification for the call that set B and one for each of the two that set A.
    EXPECT_EQ(m_ApplierChanges, 3);
    EXPECT_FLOAT_EQ(m_Store->get_Data()->Settings->Factor2, 0.5f);
}

TEST_F(GameSettingsTest, VolumeAUnchangedAppliesNothingAndVolumeCReappliesAndNotifies)
{
    Ref<AudioVolumeApplier> applier = NewApplier();
    // Written straight to the controller, past the applier, as a mark: a volume still at 0.1 was
    // not applied again, and one back at its scene value was.
    AudioController::SetCategoryLevel(S("music"), 0.1f);
    AudioController::SetCategoryLevel(S("voices"), 0.1f);
    const int settingsChanges = m_SettingsChanges;
    applier->set_VolumeA(1.0f);
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.1f);
    EXPECT_EQ(m_ApplierChanges, 0);
    EXPECT_EQ(m_SettingsChanges, settingsChanges);
    // The value is the same as before here too, yet C applies and notifies where A did neither.
    applier->set_VolumeC(1.0f);
    EXPECT_FLOAT_EQ(VolumeOf("voices"), 1.0f);
    EXPECT_EQ(m_ApplierChanges, 1);
}

TEST_F(GameSettingsTest, UnknownCategoryReadsZeroWithAWarningAndTheOthersAreStillSet)
{
    // The capture must exist before the applier, as the first two warnings come while the applier
    // initialises.
    LogCapture log;
    Ref<AudioVolumeApplier> applier = NewApplier(Names({"missing", "music"}), Names({}), Names({}));
    EXPECT_EQ(CountOf(log, LogType::Warning), 2) << "read once, set once";
    // Only the set is repeated, not the read, so one more warning makes three. Music comes after
    // the missing name in the array and still gets 0.8 * 0.5 = 0.4.
    applier->set_VolumeA(0.5f);
    EXPECT_EQ(CountOf(log, LogType::Warning), 3);
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.4f);
    EXPECT_EQ(VolumeOf("missing"), 0.0f);
}

TEST_F(GameSettingsTest, PlatformItemsAreTheItemsOfEntriesNamingTheRunningPlatform)
{
    const Ostrevan::Platform running = Ostrevan::PlatformUtility::CurrentPlatform();
    // Picks a platform that differs from the running one, so the test holds wherever it runs.
    const Ostrevan::Platform other = running == Ostrevan::Platform::Ios ? Ostrevan::Platform::Android : Ostrevan::Platform::Ios;
    Ref<QuarnEngine::GameObject> first = Make("first item");
    Ref<QuarnEngine::GameObject> second = Make("second item");
    Ref<QuarnEngine::GameObject> elsewhere = Make("item elsewhere");
    auto entry = [](Ref<QuarnEngine::GameObject> item, std::initializer_list<Ostrevan::Platform> platforms) {
        Ref<Brenvik::PlatformCategoryEntry> made = ScriptRuntime::New<Brenvik::PlatformCategoryEntry>();
        made->item = item;
        for (Ostrevan::Platform platform : platforms)
            made->platforms->Add(platform);
        return made;
    };
    Ref<AudioVolumeApplier> applier = NewApplier(Names({}), Names({}), Names({}), [&](AudioVolumeApplier& a) {
        a.platformEntries = ScriptRuntime::New<System::Collections::Generic::List<Brenvik::PlatformCategoryEntry>>();
        // The running platform comes second in this entry's list, so a match on the first platform
        // alone would miss the item.
        a.platformEntries->Add(entry(first, {other, running}));
        a.platformEntries->Add(entry(elsewhere, {other}));
        a.platformEntries->Add(entry(second, {running}));
        // An entry that names no platform matches none; it does not stand for all of them.
        a.platformEntries->Add(entry(elsewhere, {}));
    });
    ASSERT_EQ(applier->get_PlatformItems()->Count(), 2);
    EXPECT_EQ((*applier->get_PlatformItems())[0].Get(), first.Get());
    EXPECT_EQ((*applier->get_PlatformItems())[1].Get(), second.Get());
    EXPECT_EQ(NewApplier()->get_PlatformItems()->Count(), 0) << "no entries: no items";
}

TEST_F(GameSettingsTest, MenuRequestsRaiseTheirEventThenNotify)
{
    Ref<AudioVolumeApplier> applier = NewApplier();
    applier->RaiseMenuRequestA();
    EXPECT_EQ(m_ApplierChanges, 1) << "no subscribers: only the notification";
    std::string heard;
    applier->add_MenuRequestA(System::Action<>::FromLambda([&] {
        heard += "A";
        // Still 1 from the earlier request: inside the handler this request's own notification has
        // not been sent yet.
        EXPECT_EQ(m_ApplierChanges, 1) << "the event comes first";
    }));
    applier->add_MenuRequestB(System::Action<>::FromLambda([&] { heard += "B"; }));
    applier->RaiseMenuRequestA();
    applier->RaiseMenuRequestB();
    EXPECT_EQ(heard, "AB");
    // One notification for each of the three requests, with or without a subscriber.
    EXPECT_EQ(m_ApplierChanges, 3);
}

TEST_F(GameSettingsTest, SettingValueVisibilityShowsItsElementWhileTheModeIsListed)
{
    Ref<QuarnEngine::GameObject> element = Make("element");
    Ref<QuarnEngine::GameObject> child = Make("child", element);
    // Inactive while the values are added, so the visibility starts with its full list.
    element->SetActive(false);
    Ref<Brenvik::SettingValueVisibility> visibility = element->AddComponent<Brenvik::SettingValueVisibility>();
    visibility->values->Add(S("night"));
    visibility->values->Add(S("dusk"));
    element->SetActive(true);
    RunUntilInitialised(visibility);
    EXPECT_FALSE(child->get_activeSelf()) << "the mode is empty";
    m_Settings->set_modeName(S("night"));
    // The refresh that follows a settings change is given a frame to run before the child is
    // checked.
    RunFrame();
    EXPECT_TRUE(child->get_activeSelf());
    // Differs from the listed "night" in case only.
    m_Settings->set_modeName(S("Night"));
    RunFrame();
    EXPECT_FALSE(child->get_activeSelf()) << "ordinal comparison";

    Ref<QuarnEngine::GameObject> empty = Make("empty list");
    Ref<QuarnEngine::GameObject> emptyChild = Make("child", empty);
    empty->AddComponent<Brenvik::SettingValueVisibility>();
    // An empty mode with an empty list is the edge case: having nothing listed must not count as a
    // match for having no mode.
    m_Settings->set_modeName(S(""));
    RunFrame();
    RunFrame();
    EXPECT_FALSE(emptyChild->get_activeSelf()) << "an empty list hides";
}

TEST_F(GameSettingsTest, ChangedSettingSurvivesARestart)
{
    m_Settings->set_VolumeC(0.25f);
    m_Settings->set_scrollSpeed(3.5f);
    m_Settings->set_presetName(S("calm"));
    m_Settings->set_Language(S("de"));
    // The restart builds a new store and new settings over the same file, so the values read below
    // come from what was saved, not from the old objects.
    EndSession(); // the quit's save
    StartSession();
    EXPECT_EQ(m_Settings->get_VolumeC(), 0.25f);
    EXPECT_EQ(m_Settings->get_scrollSpeed(), 3.5f);
    EXPECT_EQ(m_Settings->get_presetName()->ToUtf8(), "calm");
    EXPECT_EQ(m_Settings->get_Language()->ToUtf8(), "de");
    // The reset is followed by another quit and start, so the check covers what the reset leaves
    // in the saved file and not only in memory.
    m_Store->ResetProgress();
    EndSession();
    StartSession();
    EXPECT_EQ(m_Settings->get_VolumeC(), 0.25f) << "a reset keeps the settings";
}
} // namespace GameSettingsTests
} // namespace GameTests
