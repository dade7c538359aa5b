// The anti-aliasing settings: which preset the start chooses (a forcing platform record, the stored name,
// a suggesting record, the default), whether the settings are written, the engine level applied only when
// it differs, an unknown name keeping the current preset, and the error without any preset.
#include "Game/Camera/AntiAliasingSettings.h"
#include "Game/Tests/PresetSceneFixture.h"
#include "ScriptAPI/Core/QualitySettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
using Brenvik::AntiAliasingPreset;
using Brenvik::AntiAliasingSettings;
using Brenvik::PlatformPresetChoice;
using ScriptQuality = QuarnEngine::QualitySettings;

namespace AntiAliasingSettingsTests
{
struct PresetRow
{
    const char* name;
    int32_t samples;
};
// The sample counts all differ, so the engine level alone tells which preset was applied. "None"
// is a real preset with 0 samples, not the lack of one.
const PresetRow kPresets[] = {{"Default", 2}, {"Sharp", 4}, {"Smooth", 8}, {"None", 0}};

// Builds one settings component per Start call and counts its change notifications. Stored names
// and the engine level have to be set before Start, since they are part of what the start decides
// on.
class AntiAliasingSettingsTest : public PresetSceneFixture
{
public:
    void TearDown() override
    {
        // The reference is dropped before the base fixture tears down the scene the component
        // lives in.
        m_Component = nullptr;
        PresetSceneFixture::TearDown();
    }
    // The settings component with the presets (none when withPresets is false) and records, initialised.
    Ref<AntiAliasingSettings> Start(const std::vector<Ref<PlatformPresetChoice>>& records, bool withPresets = true)
    {
        Ref<QuarnEngine::GameObject> holder = Make("anti-aliasing");
        // The object stays inactive while presets, records and the listener are added, so the
        // component starts with complete lists and its first notification is counted.
        holder->SetActive(false);
        m_Component = holder->AddComponent<AntiAliasingSettings>();
        for (const PresetRow& row : kPresets)
        {
            if (!withPresets)
                break;
            Ref<AntiAliasingPreset> preset = ScriptRuntime::New<AntiAliasingPreset>();
            preset->name = S(row.name);
            preset->antiAliasing = row.samples;
            m_Component->presets->Add(preset);
        }
        for (const Ref<PlatformPresetChoice>& record : records)
            m_Component->platformPresets->Add(record);
        // Reset for each start, as one test calls Start several times.
        m_Changes = 0;
        m_Component->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Changes; }));
        holder->SetActive(true);
        RunUntilInitialised(m_Component);
        return m_Component;
    }
    // The lower-case "(none)" marks a null preset and cannot be mistaken for the preset named
    // "None".
    std::string Current() const { return m_Component->CurrentPreset ? Text(m_Component->CurrentPreset->name) : "(none)"; }

    Ref<AntiAliasingSettings> m_Component;
    int m_Changes = 0;
};
} // namespace AntiAliasingSettingsTests

using namespace AntiAliasingSettingsTests;

// Each row sets the stored name and engine level, starts a fresh component and compares four
// results: the preset, the stored name, the engine level and the number of changes.
TEST_F(AntiAliasingSettingsTest, TheStartChoosesByRecordStoredNameAndDefaultAndWritesOnlyAChoiceOfItsOwn)
{
    struct Case
    {
        const char* name;
        const char* stored;
        int32_t recordPlatform; // -1: no record
        const char* recordPreset;
        bool force;
        // Chosen to differ from engineAfter where the level has to be written, and equal to it in
        // the row where it is already right.
        int32_t engineBefore;
        const char* current;
        const char* storedAfter;
        int32_t engineAfter;
    };
    const int32_t running = RunningPlatform();
    // In the first row "Sharp" is stored but a forcing record for the running platform names
    // "Smooth": the engine goes from 0 to 8 samples while the stored name stays "Sharp".
    const Case cases[] = {
        {"a forcing record beats and keeps the stored choice", "Sharp", running, "Smooth", true, 0, "Smooth", "Sharp", 8},
        {"the stored name without a record: not written again", "Sharp", -1, "", false, 0, "Sharp", "Sharp", 4},
        {"an engine level already equal stays", "Sharp", -1, "", false, 4, "Sharp", "Sharp", 4},
        {"a suggesting record loses to a stored name", "Sharp", running, "Smooth", false, 0, "Sharp", "Sharp", 4},
        {"a suggesting record applies without a stored name, and is stored", "", running, "Smooth", false, 0, "Smooth",
         "Smooth", 8},
        {"another platform's record is ignored", "", OtherPlatform(), "Smooth", true, 0, "Default", "Default", 2},
        {"an unknown stored name keeps no preset", "Gone", -1, "", false, 0, "(none)", "Gone", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->set_presetName(S(c.stored));
        ScriptQuality::set_antiAliasing(c.engineBefore);
        m_Log.Clear();
        std::vector<Ref<PlatformPresetChoice>> records;
        // The value -1 leaves the list empty, so the stored name or the default decides.
        if (c.recordPlatform >= 0)
            records.push_back(Record(c.recordPlatform, c.recordPreset, c.force));
        Start(records);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(Text(m_Settings->get_presetName()), c.storedAfter);
        EXPECT_EQ(ScriptQuality::get_antiAliasing(), c.engineAfter);
        // A start that finds a preset notifies exactly once; one that ends without a preset does
        // not notify.
        EXPECT_EQ(m_Changes, std::string(c.current) == "(none)" ? 0 : 1);
        // Destroyed at once, so the component of this row is gone before the next row changes the
        // settings.
        QuarnEngine::Object::DestroyImmediate(m_Component->get_gameObject());
    }
}

TEST_F(AntiAliasingSettingsTest, AnUnknownNameKeepsAndAppliesTheCurrentPreset)
{
    m_Settings->set_presetName(S("Sharp"));
    Start({});
    // Changed behind the component's back: a return to 4 proves that the unknown name below
    // applies "Sharp" again, rather than merely leaving it selected.
    ScriptQuality::set_antiAliasing(0);
    m_Component->SelectPreset(S("Blurry"));
    EXPECT_EQ(Current(), "Sharp");
    EXPECT_EQ(ScriptQuality::get_antiAliasing(), 4) << "applied again";
    m_Component->SelectPreset(S("Smooth"));
    EXPECT_EQ(Current(), "Smooth");
    EXPECT_EQ(Text(m_Settings->get_presetName()), "Smooth") << "the player's choice is stored";
    EXPECT_EQ(ScriptQuality::get_antiAliasing(), 8);
}

TEST_F(AntiAliasingSettingsTest, NoPresetLogsOneError)
{
    // A non-zero level, so that an unwanted write of 0 would show.
    ScriptQuality::set_antiAliasing(4);
    m_Log.Clear();
    Start({}, false);
    RunFrame();
    // The extra frame and this direct call give the error further chances to repeat; the count
    // below must still be 1.
    m_Component->Apply();
    EXPECT_EQ(Current(), "(none)");
    EXPECT_EQ(CountLogged("no anti-aliasing preset"), 1);
    EXPECT_EQ(ScriptQuality::get_antiAliasing(), 4) << "nothing changed";
}
} // namespace GameTests
