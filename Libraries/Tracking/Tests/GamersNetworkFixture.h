#pragma once
// The game-service tests: the script API fixture with the game-service library's image and the tests'
// own among the script manager's assemblies, a private folder holding the application's Library folder
// (the plug-in stand-in's store), the plug-in stand-in reset to nobody signed in, and whole player-loop
// frames of 1/60 s under a clock the test moves. What a test made is destroyed after it; the time scale
// is 1 again.
#include "Libraries/Tracking/Tests/GamersNetworkTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "Runtime/Misc/Tests/LoopTestManagers.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace TrackingTests
{
class GamersNetworkFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    GamersNetworkFixture();
    void SetUp() override;
    void TearDown() override;

public:
    static constexpr double kFramePeriod = 1.0 / 60.0;

    void RunFrames(int count);
    // Frames covering the seconds (one more frame, so a wait of exactly that long has ended).
    void RunSeconds(double seconds);
    // An inactive object with the manager, then the back end T, with achievements and leaderboards of
    // these ids (each its own identifier under every back end's key used here), then activated.
    template <class T> Ref<TestGamersNetwork> MakeManager(std::initializer_list<const char*> ids = {})
    {
        Ref<QuarnEngine::GameObject> holder = MakeHolder();
        Ref<TestGamersNetwork> manager = holder->AddComponent<TestGamersNetwork>();
        AddEntries(manager, ids);
        holder->AddComponent<T>();
        holder->SetActive(true);
        return manager;
    }
    int CountLogged(const char* text) const;

    std::unique_ptr<FoundationTestFolder> m_Folder;
    FakeLoopClock m_Clock;
    LoopTestManagers m_LoopManagers;

private:
    Ref<QuarnEngine::GameObject> MakeHolder();
    static void AddEntries(const Ref<TestGamersNetwork>& manager, std::initializer_list<const char*> ids);

    std::vector<Ref<QuarnEngine::GameObject>> m_Made;
};

// A script string of the text (TrackingFixture.cpp holds the one definition for the test binary).
Ref<System::String> Text(const char* text);
} // namespace TrackingTests
