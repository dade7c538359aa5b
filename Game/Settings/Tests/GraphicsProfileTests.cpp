// Graphics profiles over the player's settings: the choice at start (forced rule, stored choice,
// unforced rule, default), setting a profile again, unknown names, the first asset of a key, and an
// effect that its profile switched off coming back on with the next profile.
#include "Game/Settings/GameSettings.h"
#include "Game/Settings/GraphicsProfiles/GraphicsProfile.h"
#include "Game/Settings/GraphicsProfiles/GraphicsProfileManager.h"
#include "Game/Settings/GraphicsProfiles/PlatformProfileDefault.h"
#include "Game/Settings/GraphicsProfiles/ProfileAsset.h"
#include "Game/Settings/GraphicsProfiles/ProfiledImageEffect.h"
#include "Game/Tests/SaveStoreFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace GameTests
{
namespace GraphicsProfileTests
{
using Brenvik::GraphicsProfile;
using Brenvik::GraphicsProfileManager;
using Ostrevan::Platform;

// Fixture for the tests below: a ready GameSettings component on a new store, and a manager with
// the profiles Standard, Low and High. Results are read in two places, the manager's current
// profile and the name stored in the settings, because a forced rule makes the two differ. gtest
// builds a new fixture for each test, so rules and the notification count start afresh.
class GraphicsProfileTest : public SaveStoreFixture
{
public:
    void SetUp() override
    {
        SaveStoreFixture::SetUp();
        Ref<Brenvik::SaveGameStore> store = NewStore();
        Activate(store);
        m_Settings = Make("settings")->AddComponent<Brenvik::GameSettings>();
        // Settings need some frames to become ready. The loop gives them at most five, and the
        // assertion then ends the test early instead of letting it run on unready settings.
        for (int frame = 0; frame < 5 && m_Settings->get_Status() != 2; ++frame)
            RunFrame();
        ASSERT_EQ(m_Settings->get_Status(), 2);
        Ref<QuarnEngine::GameObject> holder = Make("profiles");
        // The manager gets its settings and profiles while its object is inactive. Only the last
        // test activates it; the others call the manager directly.
        holder->SetActive(false);
        m_Manager = holder->AddComponent<GraphicsProfileManager>();
        m_Manager->settings = m_Settings;
        m_Blur = Make("blur settings");
        m_Glow = Make("glow settings");
        // Low gets no asset below, so it stands for a profile in which a key finds nothing.
        for (const char* name : {"Standard", "Low", "High"})
        {
            Ref<GraphicsProfile> profile = ScriptRuntime::New<GraphicsProfile>();
            profile->name = Text(name);
            m_Manager->profiles->Add(profile);
        }
        AddAsset("High", "blur", m_Blur);
        AddAsset("High", "blur", m_Glow); // a key listed twice: the first asset counts
        AddAsset("Standard", "glow", m_Glow);
        m_Manager->AddChangeListener(
            Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Notified; }));
    }
    // Needs the profiles to be in the manager's list already: a name that matches none of them
    // adds nothing and reports no error.
    void AddAsset(const char* profile, const char* key, Ref<QuarnEngine::Object> asset)
    {
        Ref<Brenvik::ProfileAsset> entry = ScriptRuntime::New<Brenvik::ProfileAsset>();
        entry->key = Text(key);
        entry->asset = asset;
        for (int32_t i = 0; i < m_Manager->profiles->Count(); ++i)
            if ((*m_Manager->profiles)[i]->name->ToUtf8() == profile)
                (*m_Manager->profiles)[i]->assets->Add(entry);
    }
    void AddRule(Platform platform, const char* name, bool forced)
    {
        Ref<Brenvik::PlatformProfileDefault> rule = ScriptRuntime::New<Brenvik::PlatformProfileDefault>();
        rule->platform = platform;
        rule->profileName = Text(name);
        rule->forced = forced;
        m_Manager->platformDefaults->Add(rule);
    }
    // A manager without a current profile reads as "none", so the tables can expect that state by
    // name.
    std::string CurrentName() { return m_Manager->get_Current() ? m_Manager->get_Current()->name->ToUtf8() : "none"; }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }

    Ref<Brenvik::GameSettings> m_Settings;
    Ref<GraphicsProfileManager> m_Manager;
    Ref<QuarnEngine::GameObject> m_Blur;
    Ref<QuarnEngine::GameObject> m_Glow;
    int m_Notified = 0;
};

// Runs ChooseAtStart once for each row and checks both the profile in use and the name left in the
// settings.
TEST_F(GraphicsProfileTest, TheStartChoiceTakesAForcedRuleTheStoredChoiceAnUnforcedRuleThenTheDefault)
{
    struct Case
    {
        const char* stored;
        const char* rule; // nullptr: no rule for the platform
        bool forced;
        const char* current;
        const char* storedAfter;
    };
    // The fourth row shows why both are checked: with High stored and Low forced, Low becomes
    // current while the settings still hold High.
    const Case cases[] = {
        {"", nullptr, false, "Standard", "Standard"}, // the default, stored
        {"", "Low", false, "Low", "Low"},             // an unforced rule fills an empty choice
        {"High", "Low", false, "High", "High"},       // the player's choice beats an unforced rule
        {"High", "Low", true, "Low", "High"},         // a forced rule wins and is not stored
        {"Gone", nullptr, false, "none", "Gone"},     // an unknown name changes nothing
    };
    for (const Case& c : cases)
    {
        // The rows share the same EXPECT lines, so the trace tells which row failed.
        SCOPED_TRACE(testing::Message() << "stored=" << c.stored << " rule=" << (c.rule ? c.rule : "none"));
        // The rows share one manager, so profile and rules are reset. Without this the last row
        // would still see Low from the row before instead of "none".
        m_Manager->current = nullptr;
        m_Manager->platformDefaults->Clear();
        m_Settings->set_graphicsProfile(Text(c.stored));
        // It is forced and comes first in the list, so a choice that ignored the platform would
        // give High in rows that expect Standard or Low.
        AddRule(Platform::Android, "High", true); // another platform's rule plays no part
        if (c.rule)
            AddRule(Platform::Windows, c.rule, c.forced);
        m_Manager->ChooseAtStart(Platform::Windows);
        EXPECT_EQ(CurrentName(), c.current);
        EXPECT_EQ(m_Settings->get_graphicsProfile()->ToUtf8(), c.storedAfter);
    }
}

TEST_F(GraphicsProfileTest, SettingTheSameProfileNotifiesAgainAndAssetsComeFromTheCurrentProfile)
{
    m_Manager->SetProfile(Text("High"));
    EXPECT_EQ(m_Notified, 1);
    EXPECT_EQ(m_Settings->get_graphicsProfile()->ToUtf8(), "High");
    // High lists "blur" twice, m_Blur before m_Glow, so m_Blur is the expected result. The cast
    // gives both sides the same pointer type.
    EXPECT_EQ(m_Manager->GetAsset(Text("blur")).Get(), static_cast<QuarnEngine::Object*>(m_Blur.Get()));
    // Only Standard lists "glow", so a null here proves that the lookup does not fall back to
    // another profile.
    EXPECT_TRUE(m_Manager->GetAsset(Text("glow")).IsNull());
    m_Manager->SetProfile(Text("High"));
    EXPECT_EQ(m_Notified, 2) << "the stored name again: notified again";
    // An unknown name leaves the count at 2 and High in use.
    m_Manager->SetProfile(Text("Unknown"));
    EXPECT_EQ(m_Notified, 2);
    EXPECT_EQ(CurrentName(), "High");
}

TEST_F(GraphicsProfileTest, AnEffectSwitchedOffByItsProfileComesBackWithTheNextProfile)
{
    m_Manager->get_gameObject()->SetActive(true);
    // The manager makes its start choice by itself here, within two frames of its object becoming
    // active.
    RunFrame();
    RunFrame();
    ASSERT_EQ(CurrentName(), "Standard");
    Ref<Brenvik::ProfiledImageEffect> effect = Make("camera")->AddComponent<Brenvik::ProfiledImageEffect>();
    effect->key = Text("blur");
    // The key was set after the component was added, so switching off and on takes the effect
    // through enabling once with its key in place.
    effect->set_enabled(false);
    effect->set_enabled(true);
    EXPECT_FALSE(effect->get_enabled()) << "Standard has no blur";
    // Nothing sets enabled between here and the check, so the profile change alone must bring the
    // effect back.
    m_Manager->SetProfile(Text("High"));
    EXPECT_TRUE(effect->get_enabled());
    EXPECT_EQ(effect->settings.Get(), static_cast<QuarnEngine::Object*>(m_Blur.Get()));
    // Low has no "blur", so the effect must go off again and also drop the asset it took from
    // High.
    m_Manager->SetProfile(Text("Low"));
    EXPECT_FALSE(effect->get_enabled());
    EXPECT_TRUE(effect->settings.IsNull());
}
} // namespace GraphicsProfileTests
} // namespace GameTests
