// Stage participants through the staged move, in frames of 0.02 s: the per-state lookups (first record
// wins, the base state, hidden and instant states, no record), the level-gated participant against the
// catalogue, and the move itself: clamped progress, the vertical and horizontal distances and curves, an
// instant state without the arrival pause, and the world x scale.
#include "Game/LevelCatalog/Tests/CatalogSceneFixture.h"
#include "Game/StageParticipants/LevelGatedParticipant.h"
#include "Game/StageParticipants/StagedMoveAnimation.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace GameTests
{
namespace StagedMoveAnimationTests
{
using Brenvik::LevelGatedParticipant;
using Brenvik::ParticipantStateSettings;
using Brenvik::StagedMoveAnimation;
using QuarnEngine::AnimationCurve;
using QuarnEngine::Vector3;

// Unlike in a plain move, the delay is a parameter here, because the lookups are tested for it as
// well.
Ref<ParticipantStateSettings> Record(int32_t state, float delay, bool instant, bool visible, Vector3 rotation = {})
{
    Ref<ParticipantStateSettings> record = ScriptRuntime::New<ParticipantStateSettings>();
    record->state = state;
    record->delay = delay;
    record->instant = instant;
    record->visible = visible;
    record->directionRotation = rotation;
    return record;
}

// Builds one mover at a time on top of the catalogue fixture, which the gated participant needs
// for its entries. A mover is its own target, so its scale and its position belong to the same
// transform, and MakeMove checks that initialisation succeeded before a test goes on.
class StagedMoveTest : public CatalogSceneFixture
{
public:
    // A participant of class T moving its own object from (3, 4, 0), initialised; configure sets its
    // fields before it wakes.
    template <class T, class Configure> Ref<T> MakeMove(Vector3 direction, Configure&& configure)
    {
        Ref<QuarnEngine::GameObject> go = Make("mover");
        // Waking starts the initialisation, which records the placement and the direction, so
        // position, fields and configure all have to come first.
        go->SetActive(false);
        go->get_transform()->set_position(Vector3{3.0f, 4.0f, 0.0f});
        Ref<T> move = go->AddComponent<T>();
        move->target = go->get_transform();
        move->moveDirection = direction;
        move->speed = 1.0f;
        move->verticalDistance = 5.0f;
        move->horizontalDistance = 2.0f;
        move->verticalCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        move->horizontalCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        // An empty list means no state has a record: until configure adds one, the participant's
        // defaults apply.
        move->stateSettings = ScriptRuntime::New<System::Collections::Generic::List<ParticipantStateSettings>>();
        configure(*move);
        go->SetActive(true);
        // Waits for status 2 only; a failed initialisation uses up the 20 frames and is then
        // reported by the expectation below.
        for (int frame = 0; frame < 20 && move->get_Status() != 2; ++frame)
            RunFrame();
        EXPECT_EQ(move->get_Status(), 2);
        return move;
    }
    template <class T = StagedMoveAnimation> Ref<T> MakeMove(Vector3 direction)
    {
        return MakeMove<T>(direction, [](T&) {});
    }
    static Vector3 Where(StagedMoveAnimation& move) { return move.target->get_position(); }
    // Frames until the participant is done (at most limit).
    int RunUntilDone(StagedMoveAnimation& move, int limit = 200)
    {
        int frames = 0;
        // When the limit is reached the limit itself is returned, so a test with an upper bound on
        // the frames also catches a move that does not finish.
        while (!move.get_IsDone() && frames < limit)
        {
            RunFrame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(StagedMoveTest, StateLookupsFollowTheFirstRecordOfEachStateAndTheDefaultsWithoutOne)
{
    Ref<StagedMoveAnimation> move = MakeMove<StagedMoveAnimation>(
        Vector3{1.0f, 0.0f, 0.0f},
        [](StagedMoveAnimation& m)
        {
            // Both defaults differ from what the records say, so each expected value can be traced
            // to either a record or a default.
            m.defaultDelay = 0.25f;
            m.visibleByDefault = false;
            m.stateSettings->Add(Record(1, 0.5f, false, true, Vector3{0.0f, 0.0f, 90.0f}));
            // It contradicts the first record in every looked-up field: delay 9 against 0.5,
            // instant, hidden and unrotated.
            m.stateSettings->Add(Record(1, 9.0f, true, false)); // a second record of state 1: ignored
            // Carries a delay of 3 and a rotation of 45 so that the zeros expected for a hidden
            // state cannot come from the record.
            m.stateSettings->Add(Record(2, 3.0f, false, false, Vector3{0.0f, 0.0f, 45.0f}));
            m.stateSettings->Add(Record(3, 0.0f, true, true));
        });
    struct Case
    {
        int32_t state;
        bool visible;
        bool skip;
        float delay;
        float rotationZ;
    };
    const Case cases[] = {
        {-1, true, false, 0.25f, 0.0f}, // the base state is shown whatever the default
        {1, true, false, 0.5f, 90.0f},  // the first record of state 1
        {2, false, true, 0.0f, 0.0f},   // hidden: no delay, no rotation, skipped
        {3, true, true, 0.0f, 0.0f},    // instant
        {7, false, false, 0.25f, 0.0f}, // no record: the defaults, never skipped
    };
    EXPECT_FALSE(move->get_IsDone()) << "cleared by the initialisation";
    for (const Case& c : cases)
    {
        SCOPED_TRACE("state " + std::to_string(c.state));
        EXPECT_EQ(move->IsVisibleInState(c.state), c.visible);
        EXPECT_EQ(move->ShouldSkipAnimation(c.state), c.skip);
        EXPECT_FLOAT_EQ(move->GetDelay(c.state), c.delay);
        EXPECT_FLOAT_EQ(move->GetDirectionRotation(c.state).z, c.rotationZ);
    }
}

TEST_F(StagedMoveTest, AGatedParticipantTakesPartOnlyWhileItsEntryIsFirstOpenWithStatusOne)
{
    // The entries e1 and e2 share a section, and e2 names e1, so e2 becomes the first open entry
    // only once e1 is solved. The steps below change one condition at a time: first the open
    // entry, then its status.
    Build({LevelOf("a1", "A", 0), LevelOf("e1", "bonus-east", 0), LevelOf("e2", "bonus-east", 0, {"e1"})});
    Ref<LevelGatedParticipant> gated = MakeMove<LevelGatedParticipant>(
        Vector3{1.0f, 0.0f, 0.0f}, [](LevelGatedParticipant& m) { m.GatedEntryId = Text("e2"); });
    EXPECT_FALSE(gated->IsVisibleInState(1)) << "e1 is the first open entry of section 1";
    Solve("e1", 1);
    EXPECT_FALSE(gated->IsVisibleInState(1)) << "e2 is first open but has no status yet";
    Solve("e2", 1);
    EXPECT_TRUE(gated->IsVisibleInState(1)) << "none open: the last candidate, e2, with status 1";
    EXPECT_TRUE(gated->IsVisibleInState(-1)) << "the state asked about does not count";
    // Changing the id on the initialised participant is enough to change the answer, so visibility
    // is worked out on each call.
    gated->GatedEntryId = Text("e1");
    EXPECT_FALSE(gated->IsVisibleInState(1)) << "another entry";
}

TEST_F(StagedMoveTest, AnOvershootingCurveNeverCarriesTheObjectPastItsPlace)
{
    Ref<StagedMoveAnimation> move =
        MakeMove<StagedMoveAnimation>(Vector3{1.0f, 0.0f, 0.0f},
                                      [](StagedMoveAnimation& m)
                                      {
                                          auto keys = System::Array<QuarnEngine::Keyframe>::New(3);
                                          // The middle key lifts the curve to 1.6. Applied
                                          // unclamped from 5 towards 3, that progress would give 5
                                          // - 2 x 1.6 = 1.8, well past the place.
                                          const float points[3][2] = {{0.0f, 0.0f}, {0.5f, 1.6f}, {1.0f, 1.0f}};
                                          for (int32_t i = 0; i < 3; ++i)
                                          {
                                              QuarnEngine::Keyframe key{};
                                              key.Ctor(points[i][0], points[i][1]);
                                              (*keys)[i] = key;
                                          }
                                          m.horizontalCurve = ScriptRuntime::New<AnimationCurve>(keys);
                                      });
    move->PrepareState(1);
    EXPECT_FLOAT_EQ(Where(*move).x, 5.0f) << "the horizontal distance away";
    move->AnimateToState(1);
    // The smallest x is kept over all frames, because the end position alone would not show a
    // swing past 3 that comes back again.
    float nearest = Where(*move).x;
    // Sixty frames are 1.2 s, so the whole curve is run, the overshoot as well as the return to 1.
    for (int frame = 0; frame < 60; ++frame)
    {
        RunFrame();
        nearest = std::fmin(nearest, Where(*move).x);
    }
    EXPECT_FLOAT_EQ(nearest, 3.0f) << "it reaches its place and goes no further";
    EXPECT_FLOAT_EQ(Where(*move).x, 3.0f);
}

TEST_F(StagedMoveTest, AVerticalDirectionUsesTheVerticalDistanceAndCurveAndAnyOtherTheHorizontal)
{
    struct Case
    {
        Vector3 direction;
        Vector3 start;
        Vector3 halfWay; // the vertical curve holds at 0.5, the horizontal one at 0.25
    };
    // Down: 4 - 5 = -1, then half of the 5 back gives 1.5. Right: 3 + 2 = 5, then a quarter of the
    // 2 back gives 4.5.
    const Case cases[] = {
        {Vector3{0.0f, -1.0f, 0.0f}, Vector3{3.0f, -1.0f, 0.0f}, Vector3{3.0f, 1.5f, 0.0f}},
        {Vector3{1.0f, 0.0f, 0.0f}, Vector3{5.0f, 4.0f, 0.0f}, Vector3{4.5f, 4.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("direction " + std::to_string(c.direction.x) + "," + std::to_string(c.direction.y));
        Ref<StagedMoveAnimation> move =
            MakeMove<StagedMoveAnimation>(c.direction,
                                          [](StagedMoveAnimation& m)
                                          {
                                              // Both curves are flat, so the position does not
                                              // depend on the exact frame it is read in, only on
                                              // which curve was taken.
                                              m.verticalCurve = AnimationCurve::Linear(0.0f, 0.5f, 1.0f, 0.5f);
                                              m.horizontalCurve = AnimationCurve::Linear(0.0f, 0.25f, 1.0f, 0.25f);
                                          });
        move->PrepareState(1);
        EXPECT_FLOAT_EQ(Where(*move).x, c.start.x);
        EXPECT_FLOAT_EQ(Where(*move).y, c.start.y);
        move->AnimateToState(1);
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        EXPECT_FLOAT_EQ(Where(*move).x, c.halfWay.x);
        EXPECT_FLOAT_EQ(Where(*move).y, c.halfWay.y);
        // The move is cut short in mid-curve, so it is stopped and switched off before the next
        // case adds another mover to the same scene.
        move->Stop();
        move->get_gameObject()->SetActive(false);
    }
}

TEST_F(StagedMoveTest, AnInstantStateIsPlacedAndDoneWithoutTheArrivalPause)
{
    Ref<StagedMoveAnimation> move = MakeMove<StagedMoveAnimation>(
        Vector3{1.0f, 0.0f, 0.0f}, [](StagedMoveAnimation& m) { m.stateSettings->Add(Record(1, 0.0f, true, true)); });
    move->PrepareState(1);
    move->AnimateToState(1);
    // Two frames are 0.04 s; the arrival pause alone would take 0.2 s, so this bound fails if an
    // instant state still pauses.
    EXPECT_LE(RunUntilDone(*move), 2);
    EXPECT_FLOAT_EQ(Where(*move).x, 3.0f);

    // Animated at speed 1: at least a second of curve time, then 0.2 s before it is done.
    move->PrepareState(2);
    move->AnimateToState(2);
    const int frames = RunUntilDone(*move);
    EXPECT_GE(frames, 60) << "1.2 s in frames of 0.02 s";
    // One second of curve time is 50 frames and the pause 10 more; the three above that allow for
    // frames spent on the yields between the steps.
    EXPECT_LE(frames, 63);
    EXPECT_FLOAT_EQ(Where(*move).x, 3.0f);
}

TEST_F(StagedMoveTest, AnObjectScaledByTwoInXStartsTwiceTheDistanceAway)
{
    Ref<StagedMoveAnimation> move =
        MakeMove<StagedMoveAnimation>(Vector3{1.0f, 0.0f, 0.0f},
                                      [](StagedMoveAnimation& m) {
                                          // Set before waking and in x only: y and z stay at 1, so
                                          // the doubled distance can come from no other axis.
                                          m.get_transform()->set_localScale(Vector3{2.0f, 1.0f, 1.0f});
                                      });
    move->PrepareState(1);
    EXPECT_FLOAT_EQ(Where(*move).x, 7.0f) << "3 + 2 x 2";
    move->PlaceAtTargets(1);
    EXPECT_FLOAT_EQ(Where(*move).x, 3.0f);
    // Both coordinates are moved away, and y is the one checked, since a move along x leaves it
    // alone and only the restore can bring back 4.
    move->get_transform()->set_localPosition(Vector3{9.0f, 9.0f, 0.0f});
    move->RestoreInitialPlacement();
    EXPECT_FLOAT_EQ(Where(*move).y, 4.0f);
}
} // namespace StagedMoveAnimationTests
} // namespace GameTests
