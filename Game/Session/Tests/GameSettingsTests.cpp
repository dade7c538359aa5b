// The settings over the save image: which setters notify, the volumes applied to the audio categories
// from the scene's own volumes, and a changed setting kept through a restart.
#include "Game/Session/AudioVolumeApplier.h"
#include "Game/Session/GameSettings.h"
#include "Game/Tests/LogCounting.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdlib.h>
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

// Keeps the order of the list, which matters where SetCategories pairs names with volumes by
// position.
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
    return AudioController::GetCategoryVolume(S(category));
}

// Gives each test its own folder, store and settings. The audio categories are reached through
// static calls and would outlast the test, so TearDown clears them.
class GameSettingsTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // mkdtemp writes the final name over the XXXXXX, so this must be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/game-settings-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        // Needs m_Folder, from which NewStore builds the file path.
        m_Store = NewStore();
        m_Settings = ScriptRuntime::New<GameSettings>(m_Store);
        m_Settings->add_Changed(System::Action<>::FromLambda([this] { ++m_SettingsChanges; }));
        // Scene data: music at 0.8 and 0.5, effects at 0.6, voices at 1.
        Ref<System::Array<float>> volumes = System::Array<float>::New(4);
        (*volumes)[0] = 0.8f;
        (*volumes)[1] = 0.5f;
        (*volumes)[2] = 0.6f;
        (*volumes)[3] = 1.0f;
        AudioController::SetCategories(Names({"music", "ambience", "effects", "voices"}), volumes);
    }
    void TearDown() override
    {
        AudioController::ClearCategories();
        std::filesystem::remove_all(m_Folder);
    }
    // Uses the same file every time: before the first Save it yields new save data, and after a
    // Save it acts as a restart.
    Ref<SaveGameStore> NewStore()
    {
        Ref<SaveGameStore> store = ScriptRuntime::New<SaveGameStore>(S(m_Folder + "/progress.sav"));
        store->Load();
        return store;
    }
    Ref<AudioVolumeApplier> NewApplier()
    {
        // Music and ambience follow volume A, effects volume B and voices volume C.
        Ref<AudioVolumeApplier> applier =
            ScriptRuntime::New<AudioVolumeApplier>(m_Settings, Names({"music", "ambience"}), Names({"effects"}), Names({"voices"}));
        applier->Initialize();
        // Added after Initialize, so m_ApplierChanges counts only what the test itself sets off.
        applier->add_Changed(System::Action<>::FromLambda([this] { ++m_ApplierChanges; }));
        return applier;
    }

    std::string m_Folder;
    Ref<SaveGameStore> m_Store;
    Ref<GameSettings> m_Settings;
    // Runs on from SetUp, so tests compare it with a value taken before the step.
    int m_SettingsChanges = 0;
    int m_ApplierChanges = 0;
};

// Setting a number or flag notifies even with the value it already has; a text must differ from
// the stored one.
TEST_F(GameSettingsTest, NumbersAndFlagsAlwaysNotifyTextsOnlyWhenTheyChange)
{
    Ref<SettingsMessage> record = m_Store->get_Data()->Settings;
    EXPECT_EQ(m_Settings->get_Record().Get(), record.Get()) << "the save image's own record";
    EXPECT_EQ(m_Settings->get_scrollSpeed(), 2.0f);
    EXPECT_TRUE(m_Settings->get_flagA());
    struct Step
    {
        const char* name;
        std::function<void()> set;
        int notified;
    };
    // The steps build on each other: the second "fast" notifies 0 times only because the step
    // before it stored that text.
    const Step steps[] = {
        {"volume A, same value", [&] { m_Settings->set_VolumeA(1.0f); }, 1},
        {"scroll speed, same value", [&] { m_Settings->set_scrollSpeed(2.0f); }, 1},
        {"flag B, same value", [&] { m_Settings->set_flagB(true); }, 1},
        {"preset name changed", [&] { m_Settings->set_presetName(S("fast")); }, 1},
        {"preset name same text", [&] { m_Settings->set_presetName(S("fast")); }, 0},
        {"mode name from none", [&] { m_Settings->set_modeName(S("night")); }, 1},
        {"graphics profile empty again", [&] { m_Settings->set_graphicsProfile(S("")); }, 0},
    };
    for (const Step& step : steps)
    {
        // Names the step in the message when the expectation in this loop fails.
        SCOPED_TRACE(step.name);
        const int before = m_SettingsChanges;
        step.set();
        EXPECT_EQ(m_SettingsChanges - before, step.notified);
    }
    // Read from the record itself, to show that the setters write through to the save data.
    EXPECT_EQ(record->Text5->ToUtf8(), "fast");
    EXPECT_EQ(record->Text3->ToUtf8(), "night");
}

TEST_F(GameSettingsTest, VolumesScaleTheScenesCategoryVolumes)
{
    // Set before the applier exists, so the next expectations show that Initialize applies stored
    // values: music 0.8 * 0.5 = 0.4, ambience 0.5 * 0.5 = 0.25.
    m_Settings->set_VolumeA(0.5f);
    Ref<AudioVolumeApplier> applier = NewApplier();
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.4f) << "the stored setting applies at once";
    EXPECT_FLOAT_EQ(VolumeOf("ambience"), 0.25f);
    applier->set_VolumeB(0.5f);
    // The scene's 0.6 * 0.5 = 0.3.
    EXPECT_FLOAT_EQ(VolumeOf("effects"), 0.3f);
    // The detour through 0 tells the two ways of scaling apart: from the last volume, 0 * 1 would
    // stay 0, while from the scene's volume 0.8 * 1 gives 0.8 again.
    applier->set_VolumeA(0.0f);
    applier->set_VolumeA(1.0f);
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.8f) << "scaled from the scene's volume, not the last one";
    // One for volume B and two for volume A.
    EXPECT_EQ(m_ApplierChanges, 3);
    EXPECT_FLOAT_EQ(m_Store->get_Data()->Settings->Factor2, 0.5f);
}

TEST_F(GameSettingsTest, VolumeAUnchangedAppliesNothingAndVolumeCReappliesAndNotifies)
{
    Ref<AudioVolumeApplier> applier = NewApplier();
    // Moves both categories away from their scaled values without the applier, so that applying
    // them again becomes visible.
    AudioController::SetCategoryVolume(S("music"), 0.1f);
    AudioController::SetCategoryVolume(S("voices"), 0.1f);
    const int settingsChanges = m_SettingsChanges;
    // Volume A is already 1, so music stays at 0.1 and neither listener is called.
    applier->set_VolumeA(1.0f);
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.1f);
    EXPECT_EQ(m_ApplierChanges, 0);
    EXPECT_EQ(m_SettingsChanges, settingsChanges);
    // The same value as before, yet it is applied: voices go from 0.1 back to 1.0 * 1.0.
    applier->set_VolumeC(1.0f);
    EXPECT_FLOAT_EQ(VolumeOf("voices"), 1.0f);
    EXPECT_EQ(m_ApplierChanges, 1);
}

TEST_F(GameSettingsTest, UnknownCategoryReadsZeroWithAWarningAndTheOthersAreStillSet)
{
    LogCapture log;
    // "missing" is not among the fixture's categories and stands before "music", so the test also
    // shows that the loop goes on after it.
    Ref<AudioVolumeApplier> applier =
        ScriptRuntime::New<AudioVolumeApplier>(m_Settings, Names({"missing", "music"}), Names({}), Names({}));
    applier->Initialize();
    EXPECT_EQ(CountOf(log, LogType::Warning), 2) << "read once, set once";
    applier->set_VolumeA(0.5f);
    // A later change only sets the category, adding one warning to the two from Initialize; the
    // scene's volume is not read again.
    EXPECT_EQ(CountOf(log, LogType::Warning), 3);
    EXPECT_FLOAT_EQ(VolumeOf("music"), 0.4f);
    EXPECT_EQ(VolumeOf("missing"), 0.0f);
}

TEST_F(GameSettingsTest, ChangedSettingSurvivesARestart)
{
    // 0.25 and 3.5 have exact float values, so the comparisons after the restart can be exact.
    m_Settings->set_VolumeC(0.25f);
    m_Settings->set_scrollSpeed(3.5f);
    m_Settings->set_presetName(S("calm"));
    ASSERT_TRUE(m_Store->Save());
    // A second store on the same file, so the values can only come from what Save wrote.
    Ref<GameSettings> again = ScriptRuntime::New<GameSettings>(NewStore());
    EXPECT_EQ(again->get_VolumeC(), 0.25f);
    EXPECT_EQ(again->get_scrollSpeed(), 3.5f);
    EXPECT_EQ(again->get_presetName()->ToUtf8(), "calm");
    m_Store->ResetProgress();
    // Checked through another new store, so the file counts and not what m_Store holds in memory.
    EXPECT_EQ(ScriptRuntime::New<GameSettings>(NewStore())->get_VolumeC(), 0.25f) << "a reset keeps the settings";
}
} // namespace GameSettingsTests
} // namespace GameTests
