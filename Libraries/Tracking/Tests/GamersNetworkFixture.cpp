#include "Libraries/Tracking/Tests/GamersNetworkFixture.h"

#include "Libraries/Tracking/GameCenterPluginReceiver.h"
#include "Libraries/Tracking/TrackingModule.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"

#include <cmath>
#include <cstring>

namespace TrackingTests
{
GamersNetworkFixture::GamersNetworkFixture()
    : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "GameAnalytics.dll", "Ostrevan.Tracking.dll", "GamersNetworkTests.dll"})
{
}

void GamersNetworkFixture::SetUp()
{
    m_Folder = std::make_unique<FoundationTestFolder>();
    ScriptAPIFixture::SetUp();
    ResetGameCenterPluginSettings();
    m_LoopManagers.Create(kFramePeriod);
    DeliverQueuedMessages(); // nothing left from another test
    RunFrames(1);
    m_Log.Clear();
}

void GamersNetworkFixture::TearDown()
{
    for (Ref<QuarnEngine::GameObject>& made : m_Made)
        if (made)
            QuarnEngine::Object::DestroyImmediate(made);
    m_Made.clear();
    QuarnEngine::Time::set_timeScale(1.0f);
    OstrevanTracking::GameCenterPluginReceiver::ResetForTests();
    DeliverQueuedMessages();
    ResetGameCenterPluginSettings();
    m_LoopManagers.Destroy();
    ScriptAPIFixture::TearDown();
    m_Folder.reset();
}

void GamersNetworkFixture::RunFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        m_Clock.Advance(kFramePeriod);
        PlayerLoop();
    }
}

void GamersNetworkFixture::RunSeconds(double seconds)
{
    RunFrames(static_cast<int>(std::ceil(seconds / kFramePeriod)) + 1);
}

int GamersNetworkFixture::CountLogged(const char* text) const
{
    int count = 0;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::strstr(entry.message.c_str(), text) != nullptr)
            ++count;
    return count;
}

Ref<QuarnEngine::GameObject> GamersNetworkFixture::MakeHolder()
{
    Ref<QuarnEngine::GameObject> holder = ScriptRuntime::New<QuarnEngine::GameObject>(Text("services"));
    holder->SetActive(false);
    m_Made.push_back(holder);
    return holder;
}

void GamersNetworkFixture::AddEntries(const Ref<TestGamersNetwork>& manager, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
    {
        Ref<OstrevanTracking::GamersNetworkAchievement> achievement =
            ScriptRuntime::New<OstrevanTracking::GamersNetworkAchievement>();
        achievement->id = Text(id);
        Ref<OstrevanTracking::GamersNetworkLeaderboard> leaderboard =
            ScriptRuntime::New<OstrevanTracking::GamersNetworkLeaderboard>();
        leaderboard->id = Text(id);
        for (const char* key : {"Test", "GameCenter", "Simulation"})
        {
            achievement->platformIds->set_Item(Text(key), Text(id));
            leaderboard->platformIds->set_Item(Text(key), Text(id));
        }
        manager->achievements->Add(achievement);
        manager->leaderboards->Add(leaderboard);
    }
}
} // namespace TrackingTests
