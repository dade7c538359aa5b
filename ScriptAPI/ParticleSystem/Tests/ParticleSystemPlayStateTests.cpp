// The play state of one particle system: play, pause, stop, clear and deactivation as a table, the
// awake of loaded systems by mode, the reset's renderer and seed, and the live list.
#include "Modules/ParticleSystem/Public/ParticleSystemRenderer.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/ParticleSystem/Tests/ParticleSystemTestScene.h"

#include <functional>

namespace ParticleSystemPlayStateTests
{
using ParticleTestScene::ParticleScene;
using State = ParticleSystemPlayState;

// Adds nothing to the scene fixture; it gives these tests their own suite name, and the namespace
// blocks reopened further down use it too.
class ParticlePlayState : public ParticleScene
{
};

// One row of the table: steps run on a new system, then the state that must hold straight after
// them, with no frame run in between.
struct PlayCase
{
    const char* name;
    std::function<void(ParticleSystem&)> steps;
    State playState;
    // Expected membership in the live list, which does not simply follow the play state: a stopped
    // system can still be listed, while a paused one is not.
    bool live;
    // The raw flag, separate from playState: Playing with this set means the existing particles
    // live on but no new ones are emitted.
    bool stopEmitting;
    size_t particles;
    float time;
};

TEST_F(ParticlePlayState, EachOperationLeavesTheStateItsCaseExpects)
{
    // Particles and time are written after Play, because a Play that restarts would put the time
    // back to 0. The 1.5 is a marker: a row that ends at 1.5 kept its timeline, one that ends at 0
    // restarted it.
    auto playWithParticles = [](ParticleSystem& system) {
        system.Play();
        system.GetParticles().Resize(4);
        system.GetState().time = 1.5f;
    };
    // The rows that capture by reference use the local lambda above, so they may run only inside
    // this function.
    const PlayCase cases[] = {
        {"Play on an inactive game object does nothing",
         [](ParticleSystem& system) {
             system.GetGameObject().Deactivate(DeactivateOperation::Normal);
             // The deactivation alone already stops and unlists the system, so this row passes
             // only if Play changes nothing.
             system.Play();
         },
         State::Stopped, false, true, 0, 0.0f},
        {"Play while playing restarts the timeline and keeps the particles",
         [&](ParticleSystem& system) {
             playWithParticles(system);
             system.Play();
         },
         State::Playing, true, false, 4, 0.0f},
        {"Pause leaves the live list and keeps the time",
         [&](ParticleSystem& system) {
             playWithParticles(system);
             system.Pause();
         },
         State::Paused, false, false, 4, 1.5f},
        {"Pause then Play resumes without restart",
         [&](ParticleSystem& system) {
             playWithParticles(system);
             system.Pause();
             // Play acts on the state it finds: from Paused it keeps 1.5, while the same call on a
             // playing system went back to 0.
             system.Play();
         },
         State::Playing, true, false, 4, 1.5f},
        {"Stop emitting keeps a system with particles playing",
         [&](ParticleSystem& system) {
             playWithParticles(system);
             // With 4 particles left the system cannot stop yet, so it stays Playing with the flag
             // set; compare the next row, where the same call finds none and stops at once.
             system.Stop(ParticleSystemStopBehavior::StopEmitting);
         },
         State::Playing, true, true, 4, 1.5f},
        {"Stop emitting stops an empty system at once",
         [](ParticleSystem& system) {
             system.Play();
             system.Stop(ParticleSystemStopBehavior::StopEmitting);
         },
         State::Stopped, true, true, 0, 0.0f},
        {"Stop and clear empties and stops",
         [&](ParticleSystem& system) {
             playWithParticles(system);
             // Stopping neither rewinds nor unlists: the time stays 1.5 and the system keeps its
             // place in the live list.
             system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
         },
         State::Stopped, true, true, 0, 1.5f},
        {"Clear while emitting keeps playing",
         [&](ParticleSystem& system) {
             playWithParticles(system);
             system.Clear();
         },
         State::Playing, true, false, 0, 1.5f},
        {"Deactivate stops, empties and unlists",
         [&](ParticleSystem& system) {
             playWithParticles(system);
             // This calls the component directly, not its game object. Unlike a stop with clear,
             // it also takes the system out of the live list.
             system.Deactivate(DeactivateOperation::Normal);
         },
         State::Stopped, false, true, 0, 1.5f},
    };
    for (const PlayCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Each row gets a new system, so nothing carries over from the row before.
        ParticleSystem& system = MakeSystem();
        row.steps(system);
        const ParticleSystemState& state = system.GetState();
        EXPECT_EQ(state.playState, row.playState);
        EXPECT_EQ(system.GetLiveIndex() >= 0, row.live);
        EXPECT_EQ(state.stopEmitting, row.stopEmitting);
        EXPECT_EQ(system.GetParticleCount(), row.particles);
        // Exact comparison works because 0 and 1.5 are stored values and no frame adds a step to
        // them.
        EXPECT_EQ(state.time, row.time);
        EXPECT_EQ(system.IsPlaying(), row.playState == State::Playing);
        // The queries are checked against the row, not against the state read above. For the row
        // that stops emitting with 4 particles, this gives playing and alive, but not emitting.
        EXPECT_EQ(system.IsEmitting(), row.playState == State::Playing && !row.stopEmitting);
        EXPECT_EQ(system.IsPaused(), row.playState == State::Paused);
        EXPECT_EQ(system.IsStopped(), row.playState == State::Stopped);
        EXPECT_EQ(system.IsAlive(), row.playState != State::Stopped || row.particles != 0);
    }
}

TEST_F(ParticlePlayState, ARestartDrawsANewAutomaticSeedAndResumingKeepsIt)
{
    ParticleSystem& system = MakeSystem();
    const uint32_t first = system.GetSettings().randomSeed;
    // A copy of the manager's generator, so drawing from it leaves the manager's own sequence
    // alone. It must be taken after MakeSystem and before Play; any other draw in between would
    // make the two differ.
    Rand expected = GetParticleSystemManager()->GetRandom();
    system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    system.Play();
    EXPECT_EQ(system.GetSettings().randomSeed, expected.Get());
    // Rules out a seed that merely stayed the same.
    EXPECT_NE(system.GetSettings().randomSeed, first);
    const uint32_t restarted = system.GetSettings().randomSeed;
    system.Pause();
    system.Play();
    EXPECT_EQ(system.GetSettings().randomSeed, restarted);

    // A fixed seed stays, and the start delay is drawn from it.
    system.EditSettings().autoRandomSeed = false;
    system.EditSettings().randomSeed = 77;
    system.EditSettings().startDelay.Reset(MinMaxCurveState::TwoConstants, 2.0f);
    // The delay now lies between 1 and 2, the range checked at the end of the test.
    system.EditSettings().startDelay.SetMinScalar(1.0f);
    system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    system.Play();
    EXPECT_EQ(system.GetSettings().randomSeed, 77u);
    // Repeats the draw by hand: a generator seeded with 77 gives its first float to the curve.
    // Equality holds only while Play uses that first float for the delay, so an earlier draw from
    // the same seed would break it.
    Rand draw(77);
    EXPECT_EQ(system.GetState().delayRemaining, system.GetSettings().startDelay.Evaluate(0.0f, draw.GetFloat()));
    EXPECT_GE(system.GetState().delayRemaining, 1.0f);
    EXPECT_LE(system.GetState().delayRemaining, 2.0f);
}

TEST_F(ParticlePlayState, AwakeStartsALoadedSystemOnlyForModesThatFinishedLoading)
{
    struct AwakeCase
    {
        int32_t mode;
        bool playOnAwake;
        bool plays;
    };
    // Modes 0 and 16 must not start the system even with playOnAwake set, 3 and 4 must, and the
    // last row shows that mode 3 without the flag does not either.
    const AwakeCase cases[] = {
        {0, true, false}, {3, true, true}, {4, true, true}, {16, true, false}, {3, false, false},
    };
    for (const AwakeCase& row : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " playOnAwake " << row.playOnAwake);
        ParticleSystem& system = MakeSystem();
        system.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        // A stop leaves the system listed, so it is unlisted by hand; otherwise the index check
        // below would see the old entry instead of what the awake did.
        system.RemoveFromLiveList();
        system.GetState().externallyModified = true;
        system.EditSettings().playOnAwake = row.playOnAwake;
        system.AwakeFromLoad(static_cast<AwakeFromLoadMode>(row.mode));
        EXPECT_EQ(system.IsPlaying(), row.plays);
        EXPECT_EQ(system.GetLiveIndex() >= 0, row.plays);
    }

    // A loaded system holding particles is listed even when it does not play.
    ParticleSystem& holding = MakeSystem();
    holding.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    holding.RemoveFromLiveList();
    holding.GetParticles().Resize(2);
    holding.EditSettings().playOnAwake = false;
    // Same flag as the last table row, but with 2 particles: the particles alone are enough to
    // list it.
    holding.AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    EXPECT_FALSE(holding.IsPlaying());
    EXPECT_GE(holding.GetLiveIndex(), 0);
}

TEST_F(ParticlePlayState, ResetAddsOneRendererAndDrawsTheSeedFromTheManager)
{
    ParticleSystem& system = MakeSystem();
    GameObject& gameObject = system.GetGameObject();
    ASSERT_NE(gameObject.QueryComponent<ParticleSystemRenderer>(), nullptr);
    // The length and the noise module are moved off the values the reset must restore, so the
    // checks for 5 and disabled cannot pass by themselves.
    system.EditSettings().lengthInSec = 9.0f;
    system.GetModules().noiseModule.SetEnabled(true);
    Rand expected = GetParticleSystemManager()->GetRandom();
    // An equal count after the reset shows that no second renderer was added beside the existing
    // one.
    const size_t components = gameObject.GetComponentCount();

    system.Reset();
    EXPECT_EQ(gameObject.GetComponentCount(), components); // the renderer there is kept
    EXPECT_EQ(system.GetSettings().lengthInSec, 5.0f);
    EXPECT_FALSE(system.GetModules().noiseModule.GetEnabled());
    EXPECT_EQ(system.GetSettings().randomSeed, expected.Get());
}

TEST_F(ParticlePlayState, AResetAddsAMissingRendererOrLogsWhyNotOnceAndStillResets)
{
    ParticleSystem& system = MakeSystem();
    GameObject& gameObject = system.GetGameObject();
    DestroyObjectHighLevel(gameObject.QueryComponent<ParticleSystemRenderer>());
    ASSERT_EQ(gameObject.QueryComponent<ParticleSystemRenderer>(), nullptr);
    {
        // This capture ends with the block, so the later one counts only the entries of the second
        // reset.
        LogCapture quiet;
        system.Reset();
        EXPECT_NE(gameObject.QueryComponent<ParticleSystemRenderer>(), nullptr);
        EXPECT_TRUE(quiet.GetEntries().empty());
    }

    DestroyObjectHighLevel(gameObject.QueryComponent<ParticleSystemRenderer>());
    // A game object on its way out takes no new component.
    gameObject.Deactivate(DeactivateOperation::DestroyGameObject);
    gameObject.WillDestroyGameObject();
    // The first reset already put the length at 5, so it is changed again to show that the second
    // reset does its work although the renderer is refused.
    system.EditSettings().lengthInSec = 9.0f;

    LogCapture log;
    system.Reset();
    const auto entries = log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(log.HasEntryContaining("Can't add component to object that is being destroyed."));
    EXPECT_EQ(gameObject.QueryComponent<ParticleSystemRenderer>(), nullptr);
    EXPECT_EQ(system.GetSettings().lengthInSec, 5.0f);
}

TEST_F(ParticlePlayState, LiveListRemovalMovesTheLastSystemIntoTheFreedSlot)
{
    ParticleSystem& a = MakeSystem();
    ParticleSystem& b = MakeSystem();
    ParticleSystem& c = MakeSystem();
    // Indices are compared relative to this one, so the list need not start with these systems.
    const int32_t first = a.GetLiveIndex();
    ASSERT_GE(first, 0);
    EXPECT_EQ(b.GetLiveIndex(), first + 1);
    EXPECT_EQ(c.GetLiveIndex(), first + 2);
    a.RemoveFromLiveList();
    EXPECT_EQ(a.GetLiveIndex(), -1);
    // With a, b and c at n, n+1 and n+2, removing a puts c at n and leaves b at n+1. List order is
    // therefore not stable, and an index read before a removal may be out of date after it.
    EXPECT_EQ(c.GetLiveIndex(), first);
    EXPECT_EQ(LiveSystems()[static_cast<size_t>(first)], &c);
    a.RemoveFromLiveList(); // not listed: nothing
    a.AddToLiveList();
    a.AddToLiveList(); // listed once
    // The list had shrunk to n+2 entries, so a returns at the end, at n+2. The size of n+3 below
    // shows that the second add made no duplicate.
    EXPECT_EQ(a.GetLiveIndex(), first + 2);
    EXPECT_EQ(LiveSystems().size(), static_cast<size_t>(first + 3));
}

TEST_F(ParticlePlayState, ProceduralSupportFollowsTheSpaceTheStopActionAndThePathModules)
{
    ParticleSystem& system = MakeSystem();
    // The baseline: an unchanged system is supported, so each failure below comes from the one
    // change its row makes.
    EXPECT_TRUE(system.IsProceduralSupported());
    struct Breaker
    {
        const char* name;
        std::function<void(ParticleSystem&)> change;
    };
    const Breaker breakers[] = {
        {"world space", [](ParticleSystem& s) { s.EditSettings().moveWithTransform = 1; }},
        {"stop action", [](ParticleSystem& s) { s.EditSettings().stopAction = 2; }},
        {"emission over distance", [](ParticleSystem& s) { s.GetEmission().rateOverDistance.SetScalar(1.0f); }},
        {"sub-emitters", [](ParticleSystem& s) { s.GetModules().subModule.SetEnabled(true); }},
        {"collision", [](ParticleSystem& s) { s.GetModules().collisionModule.SetEnabled(true); }},
        {"trails", [](ParticleSystem& s) { s.GetModules().trailModule.SetEnabled(true); }},
    };
    for (const Breaker& breaker : breakers)
    {
        SCOPED_TRACE(breaker.name);
        ParticleSystem& changed = MakeSystem();
        breaker.change(changed);
        EXPECT_FALSE(changed.IsProceduralSupported());
        // The query above already reflects the change; the flag kept in the state is a stored
        // answer, so it is read only after the clear has refreshed it.
        changed.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
        EXPECT_FALSE(changed.GetState().proceduralSupported); // Clear works it out again
    }
}
} // namespace ParticleSystemPlayStateTests

namespace ParticleSystemPlayStateTests
{
TEST_F(ParticlePlayState, ConsistencyKeepsPrewarmForLoopsAndBurstsInsideTheCycle)
{
    ParticleSystem& system = MakeSystem();
    system.EditSettings().looping = false;
    system.EditSettings().prewarm = true;
    system.EditSettings().lengthInSec = 2.0f;
    system.GetEmission().bursts[0].time = 9.0f;
    // Without looping, prewarm is dropped. The burst at 9 is past the 2 second length and is
    // pulled back to 2, so a burst exactly at the cycle's end is allowed.
    system.CheckConsistency();
    EXPECT_FALSE(system.GetSettings().prewarm);
    EXPECT_EQ(system.GetEmission().bursts[0].time, 2.0f);
}
} // namespace ParticleSystemPlayStateTests

namespace ParticleSystemPlayStateTests
{
TEST_F(ParticlePlayState, AChildAddedBelowAPlayingSystemTakesItsPlayOnAwakeDownTheHierarchy)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& child = MakeSystem();
    ParticleSystem& grandchild = MakeSystem();
    grandchild.GetGameObject().QueryTransform()->SetParent(child.GetGameObject().QueryTransform());
    for (bool playOnAwake : {false, true})
    {
        SCOPED_TRACE(playOnAwake);
        parent.EditSettings().playOnAwake = playOnAwake;
        // Both lower systems start with the opposite value, so a match after the parent change can
        // only come from the parent. The values are set first because the handover happens inside
        // SetParent.
        child.EditSettings().playOnAwake = !playOnAwake;
        grandchild.EditSettings().playOnAwake = !playOnAwake;
        child.GetGameObject().QueryTransform()->SetParent(parent.GetGameObject().QueryTransform());
        EXPECT_EQ(child.GetSettings().playOnAwake, playOnAwake);
        // The grandchild's own parent did not change, yet it takes the value too: the handover
        // goes through the whole subtree.
        EXPECT_EQ(grandchild.GetSettings().playOnAwake, playOnAwake);
        // Detached again so that the next round's SetParent is a real change of parent.
        child.GetGameObject().QueryTransform()->SetParent(nullptr);
    }

    // A system no longer followed (stopped by deactivation) passes nothing down.
    parent.Deactivate(DeactivateOperation::Normal);
    // The values differ on purpose: had the parent passed its flag down, the child's would turn
    // false.
    parent.EditSettings().playOnAwake = false;
    child.EditSettings().playOnAwake = true;
    child.GetGameObject().QueryTransform()->SetParent(parent.GetGameObject().QueryTransform());
    EXPECT_TRUE(child.GetSettings().playOnAwake);
}
} // namespace ParticleSystemPlayStateTests

namespace ParticleSystemPlayStateTests
{
TEST_F(ParticlePlayState, SubEmittersComeOncePerTypeInTypeOrderAndOnlyWhileTheirGameObjectIsActive)
{
    ParticleSystem& parent = MakeSystem();
    ParticleSystem& born = MakeSystem();
    ParticleSystem& dying = MakeSystem();
    ParticleSystem& inactive = MakeSystem();
    inactive.GetGameObject().Deactivate(DeactivateOperation::Normal);
    SubModule& module = parent.GetModules().subModule;
    // Entries go straight into the module's list, which leaves the module disabled; the first
    // query relies on that.
    const auto add = [&module](ParticleSystem& child, ParticleSubEmitterType type, float probability) {
        SubEmitterData entry;
        entry.emitter = &child;
        entry.type = static_cast<int32_t>(type);
        entry.emitProbability = probability;
        module.subEmitters.push_back(entry);
    };
    // Death is added before Birth, so getting born first shows that the result follows the type
    // and not the order of adding.
    add(dying, ParticleSubEmitterType::Death, 0.5f);
    add(born, ParticleSubEmitterType::Birth, 0.25f);
    add(born, ParticleSubEmitterType::Birth, 0.25f);
    // Without the active check this entry would raise the Birth count to 2 and push dying out of
    // slot 1.
    add(inactive, ParticleSubEmitterType::Birth, 1.0f);
    ParticleSystem* children[4] = {};
    float probabilities[4] = {};
    // Not initialised here, so the query with the module enabled has to fill every slot, including
    // those of types with no sub-emitter.
    size_t counts[SubModule::kTypeCount];
    EXPECT_EQ(module.GetSubEmitters(children, nullptr, probabilities, counts), 0u); // off
    module.SetEnabled(true);
    ASSERT_EQ(module.GetSubEmitters(children, nullptr, probabilities, counts), 2u);
    EXPECT_EQ(children[0], &born);
    // The repeated Birth entry is dropped, not merged: the probability stays 0.25 and does not
    // become 0.5.
    EXPECT_EQ(probabilities[0], 0.25f);
    EXPECT_EQ(children[1], &dying);
    EXPECT_EQ(probabilities[1], 0.5f);
    // Counts are indexed by type: one Birth in slot 0 and one Death in slot 2, which add up to the
    // 2 returned.
    const size_t expected[SubModule::kTypeCount] = {1, 0, 1, 0, 0};
    for (int type = 0; type < SubModule::kTypeCount; ++type)
        EXPECT_EQ(counts[type], expected[type]);
}
} // namespace ParticleSystemPlayStateTests
