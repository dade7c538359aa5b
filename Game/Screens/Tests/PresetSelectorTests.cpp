// The preset selector: which preset the start chooses (a forcing platform record, the stored name, a
// suggesting record, the default), whether the settings are written, SetCurrent of the current preset
// notifying nobody, and an unknown name keeping the previous preset.
#include "Game/Screens/PresetSelector.h"
#include "Game/Tests/PresetSceneFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
using Brenvik::PlatformPresetChoice;
using Brenvik::Preset;
using Brenvik::PresetSelector;

namespace PresetSelectorTests
{
// The order matters to the tests: index 2 is "Detailed", and the default the start falls back to
// is "Default".
const char* const kPresetNames[] = {"Default", "Quick", "Detailed"};

class PresetSelectorTest : public PresetSceneFixture
{
public:
    // The reference is dropped before the base tear-down, because a member of the fixture would
    // otherwise still hold the component while its scene is taken down.
    void TearDown() override
    {
        m_Selector = nullptr;
        PresetSceneFixture::TearDown();
    }
    // Fills the selector on an inactive object, so that presets, records and the listener are all
    // in place before activation lets it initialise. It returns only after the selector has
    // initialised, so callers can read the choice at once.
    Ref<PresetSelector> Start(const std::vector<Ref<PlatformPresetChoice>>& records)
    {
        Ref<QuarnEngine::GameObject> holder = Make("presets");
        holder->SetActive(false);
        m_Selector = holder->AddComponent<PresetSelector>();
        for (const char* name : kPresetNames)
        {
            Ref<Preset> preset = ScriptRuntime::New<Preset>();
            preset->name = S(name);
            preset->displayKey = S(std::string("preset.") + name);
            m_Selector->presets->Add(preset);
        }
        for (const Ref<PlatformPresetChoice>& record : records)
            m_Selector->platformRecords->Add(record);
        m_Changes = 0;
        // Added before activation, so that the notification raised by the start's own choice is
        // counted too.
        m_Selector->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Changes; }));
        holder->SetActive(true);
        RunUntilInitialised(m_Selector);
        return m_Selector;
    }
    // A null current preset reads as "(none)", which lets the cases compare it as plain text.
    std::string Current() const { return m_Selector->get_CurrentPreset() ? Text(m_Selector->get_CurrentPreset()->name) : "(none)"; }

    Ref<PresetSelector> m_Selector;
    int m_Changes = 0;
};
} // namespace PresetSelectorTests

using namespace PresetSelectorTests;

TEST_F(PresetSelectorTest, TheStartChoosesByRecordStoredNameAndDefault)
{
    struct Case
    {
        const char* name;
        const char* stored;
        int32_t recordPlatform; // -1: no record
        const char* recordPreset;
        bool force;
        const char* current;
        const char* storedAfter;
    };
    // The records name the platform the test runs on, so they apply wherever it is run.
    const int32_t running = RunningPlatform();
    const Case cases[] = {
        {"the stored name without a record", "Quick", -1, "", false, "Quick", "Quick"},
        {"a forcing record beats and keeps the stored name", "Quick", running, "Detailed", true, "Detailed", "Quick"},
        {"a suggesting record loses to a stored name", "Quick", running, "Detailed", false, "Quick", "Quick"},
        {"a suggesting record applies without a stored name", "", running, "Detailed", false, "Detailed", "Detailed"},
        {"nothing stored and no record: the default", "", -1, "", false, "Default", "Default"},
        {"an unknown name: none", "Gone", -1, "", false, "(none)", "Gone"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one settings object, and a start may write to it, so the stored name is
        // set again before each start.
        m_Settings->set_presetName(S(c.stored));
        std::vector<Ref<PlatformPresetChoice>> records;
        if (c.recordPlatform >= 0)
            records.push_back(Record(c.recordPlatform, c.recordPreset, c.force));
        Start(records);
        EXPECT_EQ(Current(), c.current);
        EXPECT_EQ(Text(m_Settings->get_presetName()), c.storedAfter);
        // A start that finds a preset notifies exactly once. With "Gone" stored nothing becomes
        // current, so the count stays 0.
        EXPECT_EQ(m_Changes, std::string(c.current) == "(none)" ? 0 : 1);
        // The selector goes at once, so that the next case starts with its own "presets" object as
        // the only one.
        QuarnEngine::Object::DestroyImmediate(m_Selector->get_gameObject());
    }
}

TEST_F(PresetSelectorTest, SetCurrentOfTheCurrentPresetNotifiesNobodyAndAnUnknownNameKeepsThePrevious)
{
    m_Settings->set_presetName(S("Quick"));
    Start({});
    Ref<Preset> quick = m_Selector->get_CurrentPreset();
    // The start has already raised one change, so the count is reset to see only what follows.
    m_Changes = 0;
    m_Selector->SetCurrent(quick);
    EXPECT_EQ(m_Changes, 0);

    // A refused name returns false and leaves the very same preset object current, with no
    // notification.
    EXPECT_FALSE(m_Selector->SelectPreset(S("Gone")));
    EXPECT_EQ(m_Selector->get_CurrentPreset().Get(), quick.Get());
    EXPECT_EQ(m_Changes, 0);

    // "Detailed" differs from the current "Quick", so this call notifies once and also writes the
    // new name to the settings.
    m_Selector->SetCurrent((*m_Selector->presets)[2]);
    EXPECT_EQ(Current(), "Detailed");
    EXPECT_EQ(Text(m_Settings->get_presetName()), "Detailed");
    EXPECT_EQ(m_Changes, 1);
}
} // namespace GameTests
