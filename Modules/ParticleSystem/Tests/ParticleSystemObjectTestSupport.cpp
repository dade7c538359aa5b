/*
 * Starts the object model once for the whole test run, then gives each test a fresh active game
 * object with a particle system on it and destroys that object afterwards. The settings, modules
 * and emission are reached through m_System, so a failed lookup ends SetUp before they are
 * touched.
 */
#include "Modules/ParticleSystem/Tests/ParticleSystemObjectTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Startup/EngineStartup.h"

namespace
{
// Whole systems need their classes registered.
class Environment : public testing::Environment
{
public:
    void SetUp() override { ASSERT_TRUE(RunStartup(StartupStage::ObjectModel)); }
};
// The test framework takes ownership of the environment and runs its SetUp before the first test;
// initialising this constant is what registers it.
const testing::Environment* const s_Environment = testing::AddGlobalTestEnvironment(new Environment);
} // namespace

void ParticleSystemObjectTest::SetUp()
{
    // The null pointer ends the list, since no count is passed.
    const char* const components[] = {"Transform", "ParticleSystem", nullptr};
    m_Object = &CreateActiveGameObjectWithComponents("Effect", components);
    m_System = m_Object->QueryComponent<ParticleSystem>();
    ASSERT_NE(m_System, nullptr);
    ParticleSystemReadOnlyState& settings = m_System->EditSettings();
    settings.lengthInSec = 5.0f;
    settings.looping = true;
    settings.prewarm = false;
    settings.startDelay.Reset(MinMaxCurveState::Constant, 0.0f);
    ParticleSystemModules& modules = m_System->GetModules();
    modules.initialModule.startLifetime.Reset(MinMaxCurveState::Constant, 5.0f);
    modules.shapeModule.SetEnabled(false);
    m_System->GetEmission().rateOverTime.Reset(MinMaxCurveState::Constant, 10.0f);
    // Created while the world plays, it started on its own: every test begins from a stopped system.
    m_System->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
}

void ParticleSystemObjectTest::TearDown()
{
    DestroyObjectHighLevel(m_Object);
}
