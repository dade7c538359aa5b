// The tap-sequence scene opener: five taps with pauses under the limit open the scene (the event first,
// then the return scene recorded and the load asked for), a longer pause resets the count, and the
// timing is real time, whatever the game's time scale.
#include "Libraries/Diagnostics/Components/TapSequenceSceneOpener.h"
#include "Libraries/Diagnostics/Services/PlatformServiceSettings.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SceneManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TapSequenceSceneOpenerTests
{
using OstrevanDiagnostics::PlatformServiceSettings;
using OstrevanDiagnostics::TapSequenceSceneOpener;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

class TapSequenceSceneOpenerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixtures::ScriptAPIFixture::SetUp();
        PlatformServiceSettings::ReturnSceneName = nullptr;
        m_Object = New<QuarnEngine::GameObject>(System::String::FromUtf8("opener"));
        m_Opener = m_Object->AddComponent<TapSequenceSceneOpener>();
        m_Opener->sceneToOpen = System::String::FromUtf8("Developer Scene");
        m_Opener->add_Opened(System::Action<>::FromLambda(
            [this]
            {
                m_Events.push_back("opened with " + std::to_string(m_Opener->tapCount) + " taps, return scene " +
                                   (PlatformServiceSettings::ReturnSceneName.IsNull() ? std::string("unset")
                                                                     : PlatformServiceSettings::ReturnSceneName->ToUtf8()));
            }));
    }
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Object);
        PlatformServiceSettings::ReturnSceneName = nullptr;
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }
    // A tap at each time, the frame's update before it.
    void Taps(const std::vector<float>& times)
    {
        for (float now : times)
        {
            m_Opener->UpdateAt(now);
            m_Opener->TapAt(now);
        }
    }
    Ref<QuarnEngine::GameObject> m_Object;
    Ref<TapSequenceSceneOpener> m_Opener;
    std::vector<std::string> m_Events;
};

TEST_F(TapSequenceSceneOpenerTest, FiveTapsUnderTheLimitRaiseTheEventThenRecordTheReturnSceneAndLoad)
{
    Taps({1.0f, 5.9f, 10.8f, 15.7f});
    EXPECT_TRUE(m_Events.empty());
    EXPECT_EQ(m_Opener->tapCount, 4);
    // The scene this test runs in has no name, and its build knows no "Developer Scene": the record replaces
    // the stale name with none, and the load raises.
    PlatformServiceSettings::ReturnSceneName = System::String::FromUtf8("stale");
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([&] { Taps({20.6f}); });
    EXPECT_EQ(raised.className, "IndexOutOfRangeException") << "the load was asked for: " << raised.message;
    EXPECT_EQ(m_Events, std::vector<std::string>{"opened with 0 taps, return scene stale"}) << "the event came first";
    EXPECT_EQ(m_Opener->tapCount, 0);
    const Ref<System::String> active = QuarnEngine::SceneManagement::SceneManager::GetActiveScene().get_name();
    EXPECT_EQ(PlatformServiceSettings::ReturnSceneName.Get(), active.Get());
}

TEST_F(TapSequenceSceneOpenerTest, APauseOverTheLimitResetsTheCount)
{
    Taps({1.0f, 2.0f, 3.0f});
    m_Opener->UpdateAt(8.0f);
    EXPECT_EQ(m_Opener->tapCount, 3) << "exactly the limit";
    m_Opener->UpdateAt(8.1f);
    EXPECT_EQ(m_Opener->tapCount, 0);
    Taps({8.2f, 8.3f, 8.4f, 8.5f});
    EXPECT_TRUE(m_Events.empty());
}
} // namespace TapSequenceSceneOpenerTests
