// A projectile launcher in the switch scene, stepped by the simulation stepper (0.02 s): nothing fired
// while its switch is off, one projectile a run after the delay once it is on, none more after the
// projectile finished, and a projectile taken again from the pool in the next run flying as a new one.
#include "Game/Spawners/ProjectileLauncher.h"
#include "Game/Switches/Tests/SwitchSceneFixture.h"
#include "Game/Tests/LevelObjectTestScripts.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"


namespace GameTests
{
using Brenvik::Projectile;
using Brenvik::ProjectileLauncher;
using QuarnEngine::GameObject;

namespace
{
// Puts a hand-operated switch and a launcher on one object. The launcher is not given the switch;
// it finds it by itself, which the first test asserts before relying on it.
class LauncherTest : public SwitchSceneFixture
{
public:
    // The prefab stays inactive, as it is only a template for shots. Its lifetime of 100 s is far
    // longer than a test runs, so no shot expires by accident.
    void MakeLauncher(float delay)
    {
        m_Prefab = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Shot"));
        m_Prefab->SetActive(false);
        m_Prefab->AddComponent<Ostrevan::PoolableObject>();
        m_Prefab->AddComponent<Projectile>()->lifetime = 100.0f;
        Ref<GameObject> holder = ScriptRuntime::New<GameObject>(System::String::FromUtf8("Launcher"));
        m_Scene.roots.push_back(holder);
        holder->SetActive(false);
        m_Switch = holder->AddComponent<ManualSwitchState>();
        m_Launcher = holder->AddComponent<ProjectileLauncher>();
        m_Launcher->prefab = m_Prefab;
        m_Launcher->spawnDelay = delay;
        holder->SetActive(true);
        Steps(3);
    }
    // Gives an empty reference until something has been fired, so tests assert the result before
    // using it.
    Ref<Projectile> Shot() { return m_Launcher->spawned ? m_Launcher->spawned->GetComponent<Projectile>() : Ref<Projectile>(); }

    Ref<GameObject> m_Prefab;
    Ref<ManualSwitchState> m_Switch;
    Ref<ProjectileLauncher> m_Launcher;
};
} // namespace

TEST_F(LauncherTest, ALauncherFiresOnceARunAfterItsDelayWhileItsSwitchIsOn)
{
    BuildSwitchScene();
    MakeLauncher(0.1f);
    ASSERT_TRUE(m_Launcher->switchState.GetObject() == m_Switch.Get());
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    // 60 steps are 1.2 s, twelve times the delay, so a launcher that ignored its switch would have
    // fired by now.
    for (int32_t step = 0; step < 60; ++step)
        m_Stepper->Step();
    EXPECT_FALSE(m_Launcher->spawned) << "switch off: none fired";

    m_Switch->SetOn(true);
    int32_t firedAt = -1;
    // Stops at the first shot. A delay of 0.1 s is 5 steps of 0.02 s, and up to 7 are accepted. If
    // nothing is fired, firedAt stays -1 and fails the lower bound.
    for (int32_t step = 1; step <= 20 && firedAt < 0; ++step)
    {
        m_Stepper->Step();
        if (m_Launcher->spawned)
            firedAt = step;
    }
    EXPECT_GE(firedAt, 5) << "after the delay of 0.1 s";
    EXPECT_LE(firedAt, 7);
    Ref<Projectile> first = Shot();
    ASSERT_TRUE(first);
    EXPECT_FALSE(m_Launcher->launched);
    first->Finish();
    EXPECT_TRUE(m_Launcher->launched);
    const Ref<GameObject> fired = m_Launcher->spawned;
    // Another 0.6 s with the switch still on: a second shot would replace the object in spawned.
    for (int32_t step = 0; step < 30; ++step)
        m_Stepper->Step();
    EXPECT_TRUE(m_Launcher->spawned == fired) << "one a run";
}

TEST_F(LauncherTest, AProjectileTakenAgainFromThePoolStartsANewFlight)
{
    BuildSwitchScene();
    MakeLauncher(0.0f);
    m_Switch->SetOn(true);
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    for (int32_t step = 0; step < 5; ++step)
        m_Stepper->Step();
    Ref<Projectile> first = Shot();
    ASSERT_TRUE(first);
    // Leaves traces of an old flight, an almost used-up lifetime and a waiting direction, for the
    // next run to clear.
    first->elapsed = 99.0f;
    first->SetPendingDirection(QuarnEngine::Vector2{0.0f, 1.0f});
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    m_Stepper->Step();
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kSimulation, true);
    for (int32_t step = 0; step < 3; ++step)
        m_Stepper->Step();
    Ref<Projectile> second = Shot();
    ASSERT_TRUE(second);
    EXPECT_LT(second->elapsed, 0.1f) << "not the 99 s of its last flight";
    EXPECT_FALSE(second->hasPendingDirection);
    // Gives the two checks above their weight: a newly made instance would pass them without any
    // reset.
    EXPECT_TRUE(second == first) << "the pooled instance itself";
}
} // namespace GameTests
