#pragma once
// Scenes for the simulation's tests, built in code: a world owner and a stepper on their own objects,
// 2D gravity (0, -10), a fixed step of 0.02 s, and whole player-loop frames under a clock the test moves.
// A sound stage holds an entry for every id of GameSoundIds, so the sounds the game plays are played and
// logged (a test that needs a controller of its own stops the stage first). What a test made is
// destroyed after it.
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/RunFinishDetector.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Tests/StateTestScripts.h"
#include "Libraries/AudioToolkit/Tests/SoundStage.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include <vector>

class DelayedCallManager;
class Physics2DSettings;
class TimeManager;

namespace GameTests
{
using ScriptRuntime::Ref;

class SimulationSceneFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    SimulationSceneFixture();
    void SetUp() override;
    void TearDown() override;

public:
    static constexpr float kFixedStep = 0.02f;

    // An active game object made by script code, under parent when given.
    Ref<QuarnEngine::GameObject> Make(const char* name, Ref<QuarnEngine::GameObject> parent = {});
    // A rigid body of that type on a new object at (x, y).
    Ref<Brenvik::FarseerRigidbody> MakeBody(const char* name, float x, float y, int32_t bodyType = 2);
    // Adds the world owner and the stepper (in that order, so the stepper finds the owner when it wakes).
    void MakeSimulation();
    // A level entry of that kind (the player's own with own), its layout loaded with the flag stops.
    Ref<Brenvik::PlayableEntry> MakeLevel(int32_t kind, bool stops = false, bool own = false);
    // A level state: the broadcaster, a level source holding a level of that kind (the player's own with
    // own) whose loaded layout's flag is stops, the finish detector, and a level selection choosing the
    // same level. The initialisations run when frames do.
    Ref<Brenvik::StateBroadcaster> MakeLevelState(int32_t kind, bool stops = false, bool own = false);
    // One player-loop frame, one fixed step later.
    void RunFrame();
    int CountLogged(const char* text) const;

    Ref<Brenvik::FarseerWorld> m_World;
    Ref<Brenvik::SimulationStepper> m_Stepper;
    Ref<Brenvik::LevelSource> m_LevelSource;
    Ref<Brenvik::RunFinishDetector> m_FinishDetector;
    Ref<Brenvik::LevelSelection> m_LevelSelection;
    FakeLoopClock m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    Physics2DSettings* m_Settings = nullptr;
    std::vector<Ref<QuarnEngine::GameObject>> m_Objects;
    AudioToolkitTestSupport::SoundStage m_Sounds;
};
} // namespace GameTests
