// The death sequence and the destroy effects: a destroyed vehicle waits for its effects, fades over its
// reason's duration in simulated time and is deactivated at the first step past it; a second destruction
// while it runs is an error; a state event or a disable stops it. Effects are chosen by reason, skipped on
// a set that is not the active one when they ask, placed by their position mode, and attached ones are
// cleared at the next state event.
#include "Game/Hazards/DeathSequence.h"
#include "Game/Hazards/DestroyEffects.h"
#include "Game/Hazards/KillZone.h"
#include "Game/Hazards/Tests/HazardSceneFixture.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "Game/Vehicles/Vehicle.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::DeathSequence;
using Brenvik::DestroyEffectEntry;
using Brenvik::DestroyEffects;
using Brenvik::DestroyInfo;
using Brenvik::Vehicle;

namespace
{
// Only the difference between the two reasons matters: the tests destroy with kReason, so entries
// under kOtherReason have to be passed over.
constexpr int32_t kReason = 3;
constexpr int32_t kOtherReason = 4;
// At one step of 0.02 s a frame this is 12 s of simulated time, well past the longest fade waited
// for, 5 s.
constexpr int32_t kMaxFrames = 600;

// Each test calls Start() before the helpers, since they reach for the first vehicle of the built
// scene. Destruction normally goes through Vehicle::Destroy, and the outcome is read from the
// sequence, the effects component or the body set's active flag.
class DeathSequenceTest : public HazardSceneFixture
{
public:
    // Destroys the first vehicle with the reason and duration; the frames until it was deactivated (-1 when
    // it was not within kMaxFrames).
    int32_t FramesUntilDeactivated(float duration)
    {
        Ref<Vehicle> vehicle = m_Scene.vehicles[0];
        DestroyInfo info = DestroyInfo::Of(kReason);
        info.duration = duration;
        vehicle->Destroy(info);
        for (int32_t frame = 1; frame <= kMaxFrames; ++frame)
        {
            // The check comes after the frame, so 1 is the smallest result and -1 cannot be
            // mistaken for a count.
            RunFrame();
            if (!IsShown(vehicle))
                return frame;
        }
        return -1;
    }
    // Effects on the vehicle's body set with the entries.
    Ref<DestroyEffects> AddEffects(const std::vector<DestroyEffectEntry>& entries,
                                   Ref<QuarnEngine::GameObject> host = {})
    {
        if (!host)
            host = m_Scene.vehicles[0]->get_bodies()->get_gameObject();
        // The entries go in after the component is added, so it has to make its own list and must
        // not read the entries before the destruction.
        Ref<DestroyEffects> effects = host->AddComponent<DestroyEffects>();
        for (const DestroyEffectEntry& entry : entries)
            effects->effects->Add(entry);
        return effects;
    }
    static DestroyEffectEntry Entry(int32_t kind, float delay, Ref<QuarnEngine::GameObject> prefab = {},
                                    int32_t positionMode = DestroyEffectEntry::kAtDestroyPoint)
    {
        DestroyEffectEntry entry;
        entry.kind = kind;
        entry.delay = delay;
        entry.prefab = prefab;
        // Attached effects are the ones found in the component's spawned list, which the tests
        // count; a test that wants a free effect switches this off again.
        entry.attach = true;
        entry.positionMode = positionMode;
        return entry;
    }
    // An inactive effect prefab.
    Ref<QuarnEngine::GameObject> EffectPrefab()
    {
        Ref<QuarnEngine::GameObject> prefab = Make("spark");
        // The template stays inactive, so that only copies made from it can be taken for visible
        // effects.
        prefab->SetActive(false);
        return prefab;
    }
};
} // namespace

TEST_F(DeathSequenceTest, AFadeWithoutEffectsDeactivatesTheVehicleAtTheFirstStepPastItsDuration)
{
    Start();
    Ref<DeathSequence> sequence = Sequence();
    std::vector<float> progress;
    Ref<System::Action<float>> record =
        System::Action<float>::FromLambda([&progress](float p) { progress.push_back(p); });
    sequence->add_ProgressChanged(record);
    const int32_t frames = FramesUntilDeactivated(5.0f);
    ASSERT_GT(frames, 0);
    const float step = Brenvik::SimulationStepper::GetFixedDeltaTime();
    EXPECT_GT(sequence->elapsed, 5.0f);
    // Together the two checks pin elapsed to the one step that crosses the duration: with steps of
    // 0.02 s it lies above 5 and at most at 5.02.
    EXPECT_LE(sequence->elapsed - step, 5.0f) << "the first step past 5 s";
    // One and a half steps of tolerance let the frame count and the number of passes differ by
    // one, but not by two.
    EXPECT_NEAR(static_cast<float>(frames) * step, sequence->elapsed, 1.5f * step) << "one pass a step";
    // Elapsed has overshot the duration here, so progress has to be capped: 5.02 / 5 would give
    // 1.004.
    EXPECT_FLOAT_EQ(sequence->get_progress(), 1.0f);
    ASSERT_FALSE(progress.empty());
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i], progress[i - 1]) << "raised only when it changes";
    EXPECT_TRUE(sequence->routine.IsNull()) << "idle again";
    // The handler writes to a local vector by reference, so it is taken off before that vector
    // goes out of scope; a later progress change would write into a dead object.
    sequence->remove_ProgressChanged(record);
}

TEST_F(DeathSequenceTest, EffectsDelayTheFadeByTheLongestOfTheirDelays)
{
    struct Case
    {
        const char* name;
        std::vector<float> delays; // one effects component each
        int32_t extraFrames;
    };
    // A negative delay stands for an entry of the other reason with a delay of 3 s. If that entry
    // were wrongly waited for, its case would take 150 frames more than the baseline.
    const Case cases[] = {
        {"duration 0, no effects", {}, 0},
        {"effects of 1.5 and 0.5", {1.5f, 0.5f}, 75},
        {"an effect of another reason", {-1.0f}, 0},
    };
    int32_t baseline = -1;
    // The case without effects has to stay first, because its frame count becomes the baseline the
    // others are measured against.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Start();
        for (const float delay : c.delays)
            AddEffects({Entry(delay < 0.0f ? kOtherReason : kReason, delay < 0.0f ? 3.0f : delay)});
        const int32_t frames = FramesUntilDeactivated(0.0f);
        ASSERT_GT(frames, 0);
        if (baseline < 0)
            baseline = frames;
        // The second case tells the longest delay from the sum: 1.5 s gives 75 extra frames, while
        // 1.5 + 0.5 = 2 s would give 100.
        EXPECT_EQ(frames - baseline, c.extraFrames) << "the wait of 1.5 s is 75 steps of 0.02 s";
        // Every case needs a fresh scene: the vehicle is already destroyed and the effects of one
        // case would delay the next.
        TearDownScene();
    }
    EXPECT_LE(baseline, 2) << "duration 0: deactivated at the first step after the (empty) wait";
}

TEST_F(DeathSequenceTest, ASecondDestructionWhileItRunsLogsOneErrorAndChangesNothing)
{
    Start();
    Ref<DeathSequence> sequence = Sequence();
    DestroyInfo info = DestroyInfo::Of(kReason);
    info.duration = 1.0f;
    // The handler is called directly, so that the second call reaches the sequence whatever the
    // vehicle does with a repeated Destroy.
    sequence->OnVehicleDestroyed(info);
    // Kept for a comparison by identity below: a restart would put another routine object in its
    // place.
    Ref<Brenvik::SimulationRoutine> running = sequence->routine;
    ASSERT_FALSE(running.IsNull());
    sequence->OnVehicleDestroyed(info);
    EXPECT_EQ(CountLogged("destroyed again while its death sequence runs"), 1);
    EXPECT_EQ(sequence->routine.Get(), running.Get());
}

TEST_F(DeathSequenceTest, AStateEventOrADisableStopsItAndSetsTheProgressBackToZero)
{
    for (const bool disable : {false, true})
    {
        SCOPED_TRACE(disable ? "disable" : "state event");
        Start();
        Ref<DeathSequence> sequence = Sequence();
        Ref<Vehicle> vehicle = m_Scene.vehicles[0];
        DestroyInfo info = DestroyInfo::Of(kReason);
        info.duration = 1.0f;
        vehicle->Destroy(info);
        // 20 frames are about 0.4 s of the 1 s fade, so the sequence is stopped part of the way
        // through.
        for (int32_t frame = 0; frame < 20; ++frame)
            RunFrame();
        ASSERT_GT(sequence->get_progress(), 0.0f);
        if (disable)
            sequence->set_enabled(false);
        else
            m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
        // No frame runs between the stop and these checks, so the reset has to happen within the
        // call itself.
        EXPECT_FLOAT_EQ(sequence->get_progress(), 0.0f);
        EXPECT_FLOAT_EQ(sequence->elapsed, 0.0f);
        EXPECT_TRUE(sequence->routine.IsNull());
        // 60 frames are 1.2 s, longer than the whole fade, so a routine that had survived or
        // started over would have switched the vehicle off by now.
        for (int32_t frame = 0; frame < 60; ++frame)
            RunFrame();
        EXPECT_TRUE(IsShown(vehicle)) << "never deactivated";
        TearDownScene();
    }
}

TEST_F(DeathSequenceTest, EffectsAreChosenByReasonAndPlacedByTheirPositionMode)
{
    Start();
    Ref<Vehicle> vehicle = m_Scene.vehicles[0];
    Ref<QuarnEngine::GameObject> prefab = EffectPrefab();
    // The order counts, because the spawned effects are compared with the expected positions index
    // by index. Mode 7 is neither of the two named modes above it and is expected at the default
    // position; the fourth entry has the other reason and must not spawn.
    Ref<DestroyEffects> effects = AddEffects({Entry(kReason, 0.0f, prefab, DestroyEffectEntry::kAtDestroyPoint),
                                              Entry(kReason, 0.0f, prefab, DestroyEffectEntry::kAtCenterOfMass),
                                              Entry(kReason, 0.0f, prefab, 7), Entry(kOtherReason, 0.0f, prefab)});
    DestroyInfo info = DestroyInfo::Of(kReason);
    info.point = QuarnEngine::Vector2{2.0f, -1.5f};
    info.duration = 5.0f;
    // Read before the destruction, since the bodies may move in the frames that follow.
    const QuarnEngine::Vector2 centre = vehicle->GetCenterOfMass();
    vehicle->Destroy(info);
    // Effects without a delay still need frames to appear. The fade of 5 s keeps the vehicle's
    // body set switched on meanwhile.
    RunFrame();
    RunFrame();
    ASSERT_EQ(effects->spawned->Count(), 3) << "the entries of the reason, attached";
    const QuarnEngine::Vector2 expected[] = {info.point, centre, QuarnEngine::Vector2{}};
    for (int32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Ref<QuarnEngine::Transform> effect = (*effects->spawned)[i]->get_transform();
        EXPECT_EQ(effect->get_parent().Get(), effects->get_transform().Get());
        // The effect hangs under a body set that may still move, hence the wide tolerance.
        EXPECT_NEAR(effect->get_position().x, expected[i].x, 0.1f);
        EXPECT_NEAR(effect->get_position().y, expected[i].y, 0.1f);
    }

    // Taken before the state event empties the list, so that the object itself can be shown to be
    // gone and not just its entry.
    Ref<QuarnEngine::GameObject> first = (*effects->spawned)[0];
    m_Scene.broadcaster->ChangeState(Brenvik::LevelState::kBuilding, true);
    EXPECT_EQ(effects->spawned->Count(), 0) << "cleared at the next state event";
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(first));
}

TEST_F(DeathSequenceTest, AnOnlyWhenActiveEntryIsSkippedOnASetThatIsNotTheActiveOne)
{
    Start();
    Ref<Vehicle> vehicle = m_Scene.vehicles[0];
    // A second body set (as a portal clone would be) whose effects ask only while active.
    Ref<QuarnEngine::GameObject> cloneSet = Make("clone bodies", vehicle->get_gameObject());
    // Links the set to the vehicle without making it the active one: get_bodies() must go on
    // answering the original set, where AddEffects puts the second component.
    cloneSet->AddComponent<Brenvik::VehicleBodySet>()->vehicle = vehicle;
    DestroyEffectEntry onlyActive = Entry(kReason, 0.0f, EffectPrefab());
    onlyActive.onlyWhenActive = true;
    // Both components get the same entry, so the set they sit on is the only thing that can make
    // their results differ.
    Ref<DestroyEffects> onClone = AddEffects({onlyActive}, cloneSet);
    Ref<DestroyEffects> onActive = AddEffects({onlyActive});
    DestroyInfo info = DestroyInfo::Of(kReason);
    info.duration = 5.0f;
    vehicle->Destroy(info);
    RunFrame();
    RunFrame();
    EXPECT_EQ(onClone->spawned->Count(), 0);
    EXPECT_EQ(onActive->spawned->Count(), 1);
}
TEST_F(DeathSequenceTest, AnEffectStillWaitingAppearsWhereTheVehicleWasDestroyedAfterTheVehicleIsGone)
{
    Start();
    Ref<Vehicle> vehicle = m_Scene.vehicles[0];
    Ref<QuarnEngine::GameObject> prefab = EffectPrefab();
    DestroyEffectEntry entry = Entry(kReason, 0.5f, prefab);
    entry.attach = false;
    AddEffects({entry});
    DestroyInfo info = DestroyInfo::Of(kReason);
    info.point = QuarnEngine::Vector2{2.0f, -1.5f};
    info.duration = 5.0f;
    vehicle->Destroy(info);
    RunFrame(); // the effect's routine starts its wait
    // This takes the body set and its effects component away during the wait of 0.5 s, so neither
    // the routine nor the position may depend on them any longer.
    QuarnEngine::Object::DestroyImmediate(vehicle->get_gameObject());
    // 40 frames are 0.8 s, enough for the 0.5 s delay to run out.
    for (int32_t frame = 0; frame < 40; ++frame)
        RunFrame();
    // The effect has no parent: found among every game object by the name the pooled copy gets.
    const std::string name = Ostrevan::PoolExtensions::PrefixedName(prefab)->ToUtf8();
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    int32_t found = 0;
    std::vector<GameObject*> made;
    for (Object* object : objects)
    {
        auto* effect = static_cast<GameObject*>(object);
        if (name != effect->GetName() || !effect->IsActive())
            continue;
        ++found;
        // Only gathered here and destroyed after the loop, since the array holds raw pointers that
        // a destruction in between could leave dangling.
        made.push_back(effect);
        EXPECT_NEAR(effect->QueryTransform()->GetPosition().x, 2.0f, 1e-4f);
        EXPECT_NEAR(effect->QueryTransform()->GetPosition().y, -1.5f, 1e-4f);
    }
    EXPECT_EQ(found, 1) << "made by the routine the container registry owns";
    // The effect belongs to no object of the scene, so the test removes it itself.
    for (GameObject* effect : made)
        DestroyObjectHighLevel(effect);
}
} // namespace GameTests
