// The staged assembly in frames of 0.02 s: pieces and groups from child names, groups starting one
// after the other (missing ones without a wait), negative groups placed but never animated, a rotated
// direction taking the horizontal distance with the vertical curve, instant and hidden states jumping
// home, and a group that is no integer ending the initialisation with the earlier pieces kept.
#include "Game/StageParticipants/AssemblyPiece.h"
#include "Game/StageParticipants/StagedAssemblyAnimation.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace GameTests
{
namespace StagedAssemblyAnimationTests
{
using Brenvik::AssemblyPiece;
using Brenvik::ParticipantStateSettings;
using Brenvik::StagedAssemblyAnimation;
using QuarnEngine::AnimationCurve;
using QuarnEngine::Vector3;

// Builds an assembly from child names and steps it frame by frame. MakeAssembly hands back a
// participant whose initialisation has ended, well or badly, so each test checks the status where
// it matters; Where and m_Children use the position of a name in the list as the child's index.
class StagedAssemblyTest : public SimulationSceneFixture
{
public:
    // An assembly whose children carry the names, child i at (10 i, 0, 0); configure runs before it wakes.
    Ref<StagedAssemblyAnimation> MakeAssembly(std::initializer_list<const char*> names,
                                              const std::function<void(StagedAssemblyAnimation&)>& configure = {})
    {
        Ref<QuarnEngine::GameObject> go = Make("assembly");
        // Kept inactive until the children and fields are in place, because the pieces are
        // registered from the child names once the object wakes.
        go->SetActive(false);
        int index = 0;
        for (const char* name : names)
        {
            Ref<QuarnEngine::GameObject> child = Make(name, go);
            // The children stand 10 apart in x, so a piece sent to another child's place shows up
            // in the position checks; all have y 0, which makes y the plain displacement of a
            // vertical move.
            child->get_transform()->set_localPosition(Vector3{10.0f * static_cast<float>(index++), 0.0f, 0.0f});
            m_Children.push_back(child);
        }
        Ref<StagedAssemblyAnimation> assembly = go->AddComponent<StagedAssemblyAnimation>();
        assembly->speed = 1.0f;
        assembly->verticalDistance = 4.0f;
        assembly->horizontalDistance = 2.0f;
        // Linear from 0 to 1 over one unit of curve time: at speed 1 progress equals the seconds
        // since the piece started.
        assembly->verticalCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        assembly->horizontalCurve = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
        assembly->stateSettings = ScriptRuntime::New<System::Collections::Generic::List<ParticipantStateSettings>>();
        if (configure)
            configure(*assembly);
        go->SetActive(true);
        // Initialisation is spread over frames. Status 2 is the successful end and 3 the failed
        // one, so the loop stops on either, and after 20 frames it gives up and leaves the verdict
        // to the test.
        for (int frame = 0; frame < 20 && assembly->get_Status() < 2; ++frame)
            RunFrame();
        return assembly;
    }
    Ref<Brenvik::StagedAssemblyAnimation::PieceList> Group(StagedAssemblyAnimation& assembly, int32_t group)
    {
        // Stays empty when there are no groups or the number is missing, so a test can check for
        // an absent group without a lookup that fails.
        Ref<Brenvik::StagedAssemblyAnimation::PieceList> pieces;
        if (assembly.groups)
            assembly.groups->TryGetValue(group, ScriptRuntime::Out(pieces));
        return pieces;
    }
    Vector3 Where(int child) { return m_Children[static_cast<size_t>(child)]->get_transform()->get_position(); }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            RunFrame();
    }
    // The delay is left at its default, since these tests time the groups and not the single
    // states.
    static Ref<ParticipantStateSettings> Record(int32_t state, bool instant, bool visible, Vector3 rotation = {})
    {
        Ref<ParticipantStateSettings> record = ScriptRuntime::New<ParticipantStateSettings>();
        record->state = state;
        record->instant = instant;
        record->visible = visible;
        record->directionRotation = rotation;
        return record;
    }
    static bool Near(Vector3 a, Vector3 b)
    {
        // The tolerance absorbs the rounding of rotations and interpolation, which an exact
        // comparison of the components would trip over.
        return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
    }

    std::vector<Ref<QuarnEngine::GameObject>> m_Children;
};

TEST_F(StagedAssemblyTest, PiecesAndGroupsComeFromNamesWithThreeOrMoreParts)
{
    Ref<StagedAssemblyAnimation> assembly =
        MakeAssembly({"a-0-up", "single", "two-parts", "c-0-sideways", "b-1-down", "d:1:left:extra"});
    ASSERT_EQ(assembly->get_Status(), 2);
    EXPECT_EQ(assembly->groups->get_Count(), 2);
    EXPECT_EQ(assembly->maxGroup, 1);
    Ref<Brenvik::StagedAssemblyAnimation::PieceList> zero = Group(*assembly, 0);
    Ref<Brenvik::StagedAssemblyAnimation::PieceList> one = Group(*assembly, 1);
    ASSERT_TRUE(zero && one);
    // Within a group the pieces keep the order of the children: "a" before "c" in group 0, "b"
    // before "d" in group 1, which is what lets the cases below address them by index.
    ASSERT_EQ(zero->Count(), 2) << "one or two parts make no piece";
    ASSERT_EQ(one->Count(), 2);
    struct Case
    {
        Ref<AssemblyPiece> piece;
        const char* name;
        Vector3 direction;
    };
    const Case cases[] = {{(*zero)[0], "a-0-up", Vector3{0.0f, 1.0f, 0.0f}},
                          {(*zero)[1], "c-0-sideways", Vector3{}}, // an unknown word: a piece that stays
                          {(*one)[0], "b-1-down", Vector3{0.0f, -1.0f, 0.0f}},
                          {(*one)[1], "d:1:left:extra", Vector3{-1.0f, 0.0f, 0.0f}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.piece->transform->get_name()->ToUtf8(), c.name);
        EXPECT_TRUE(Near(c.piece->direction, c.direction));
        // A direct child of the assembly has depth 1; the root itself is not counted.
        EXPECT_EQ(c.piece->depth, 1);
    }
}

TEST_F(StagedAssemblyTest, GroupsStartGroupDelayApartAndMissingOnesCostNoWait)
{
    Ref<StagedAssemblyAnimation> assembly =
        MakeAssembly({"a-0-up", "b-1-down", "x-3-up"}, [](StagedAssemblyAnimation& m) { m.groupDelay = 0.5f; });
    assembly->PrepareState(1);
    EXPECT_TRUE(Near(Where(0), Vector3{0.0f, 4.0f, 0.0f})) << "up: the vertical distance above";
    EXPECT_TRUE(Near(Where(1), Vector3{10.0f, -4.0f, 0.0f}));
    assembly->AnimateToState(1);
    Frames(10); // 0.2 s
    EXPECT_LT(Where(0).y, 4.0f) << "group 0 moves";
    EXPECT_FLOAT_EQ(Where(1).y, -4.0f) << "group 1 waits";
    Frames(20); // 0.6 s
    EXPECT_GT(Where(1).y, -4.0f) << "group 1 started 0.5 s after group 0";
    EXPECT_FLOAT_EQ(Where(2).y, 4.0f) << "group 3 starts 0.5 s after group 1";
    Frames(30); // 1.2 s: group 3 started at 1 s, the missing group 2 cost nothing
    EXPECT_LT(Where(2).y, 4.0f);
    int frames = 0;
    // The limit of 200 frames is 4 s, so a routine that does not finish fails the next expectation
    // instead of hanging the test.
    while (!assembly->get_IsDone() && frames < 200)
    {
        RunFrame();
        ++frames;
    }
    EXPECT_TRUE(assembly->get_IsDone());
    for (int child = 0; child < 3; ++child)
        EXPECT_NEAR(Where(child).y, 0.0f, 1e-4f);
}

TEST_F(StagedAssemblyTest, OnlyGroupTwoStartsAtOnceAndNegativeGroupsArePlacedButNeverAnimated)
{
    Ref<StagedAssemblyAnimation> assembly =
        MakeAssembly({"x-2-up", "n-0-up"}, [](StagedAssemblyAnimation& m) { m.groupDelay = 0.5f; });
    // Names cannot write a negative group ('-' separates): move the second piece to group -1 by hand.
    Ref<AssemblyPiece> negative = (*Group(*assembly, 0))[0];
    // The dictionary key and the piece's own group number are changed together so that they agree;
    // maxGroup stays as registration left it.
    assembly->groups->Remove(0);
    negative->group = -1;
    auto list = ScriptRuntime::New<Brenvik::StagedAssemblyAnimation::PieceList>();
    list->Add(negative);
    assembly->groups->Add(-1, list);

    assembly->PrepareState(1);
    const Vector3 negativeStart = Where(1);
    EXPECT_FLOAT_EQ(negativeStart.y, 4.0f) << "prepared like any piece";
    assembly->AnimateToState(1);
    // Five frames are 0.1 s, well short of the 0.5 s delay, so any wait spent on the missing
    // groups would leave the piece at its start.
    Frames(5);
    EXPECT_LT(Where(0).y, 4.0f) << "group 2 at once: groups 0 and 1 do not exist";
    // Together with the first five this makes 1.7 s, enough for the one-second move of group 2, so
    // the negative group is judged after the animated piece has had time to arrive.
    Frames(80);
    EXPECT_TRUE(Near(Where(1), negativeStart)) << "never animated";
    assembly->PlaceAtTargets(1);
    EXPECT_NEAR(Where(1).y, 0.0f, 1e-4f) << "placed with the others";
    // Moved off by hand on all three axes, so the next check can only pass if the recorded local
    // position is really written back.
    m_Children[1]->get_transform()->set_localPosition(Vector3{5.0f, 5.0f, 5.0f});
    assembly->RestoreInitialPlacement();
    EXPECT_TRUE(Near(Where(1), Vector3{10.0f, 0.0f, 0.0f}));
}

TEST_F(StagedAssemblyTest, ADirectionRotatedSidewaysTakesTheHorizontalDistanceWithTheVerticalCurve)
{
    Ref<StagedAssemblyAnimation> assembly =
        MakeAssembly({"a-0-up"},
                     [](StagedAssemblyAnimation& m)
                     {
                         m.stateSettings->Add(Record(1, false, true, Vector3{0.0f, 0.0f, 90.0f}));
                         // Flat curves make the choice readable from the position: progress stays
                         // 0.5 on the vertical curve and 0.25 on the horizontal one. From a start
                         // at -2 the first gives -1, the second would give -1.5.
                         m.verticalCurve = AnimationCurve::Linear(0.0f, 0.5f, 1.0f, 0.5f);
                         m.horizontalCurve = AnimationCurve::Linear(0.0f, 0.25f, 1.0f, 0.25f);
                     });
    assembly->PrepareState(1);
    EXPECT_TRUE(Near(Where(0), Vector3{-2.0f, 0.0f, 0.0f})) << "up turned 90 degrees: left, the horizontal distance";
    assembly->AnimateToState(1);
    Frames(3);
    EXPECT_TRUE(Near(Where(0), Vector3{-1.0f, 0.0f, 0.0f})) << "half-way: the vertical curve";
}

TEST_F(StagedAssemblyTest, InstantAndHiddenStatesJumpEveryPieceHomeWithoutAFlyIn)
{
    Ref<StagedAssemblyAnimation> assembly = MakeAssembly({"a-0-up", "b-1-down"},
                                                         [](StagedAssemblyAnimation& m)
                                                         {
                                                             m.stateSettings->Add(Record(2, true, true));
                                                             m.stateSettings->Add(Record(3, false, false));
                                                             // With a second between groups, the two frames run
                                                             // below (0.04 s) would not reach group 1 if the
                                                             // delay still counted, so being done proves that it
                                                             // is skipped.
                                                             m.groupDelay = 1.0f;
                                                         });
    // State 2 is visible but instant, state 3 is animated by its record but hidden; both have to
    // end in the same jump.
    for (int32_t state : {2, 3})
    {
        SCOPED_TRACE(state);
        assembly->PrepareState(state);
        // On the second pass this also shows that preparing clears the done flag left by the state
        // before.
        EXPECT_FALSE(assembly->get_IsDone());
        assembly->AnimateToState(state);
        Frames(2);
        EXPECT_TRUE(assembly->get_IsDone());
        EXPECT_NEAR(Where(0).y, 0.0f, 1e-4f);
        EXPECT_NEAR(Where(1).y, 0.0f, 1e-4f);
    }
}

TEST_F(StagedAssemblyTest, AGroupThatIsNoIntegerEndsTheInitialisationWithTheEarlierPiecesKept)
{
    // The bad name stands between two good ones, which separates what is kept (group 0) from what
    // is not reached (group 1).
    Ref<StagedAssemblyAnimation> assembly = MakeAssembly({"a-0-up", "b-x-up", "c-1-up"});
    EXPECT_EQ(assembly->get_Status(), 3) << "failed";
    EXPECT_GE(CountLogged("FormatException"), 1);
    ASSERT_TRUE(Group(*assembly, 0));
    EXPECT_EQ(Group(*assembly, 0)->Count(), 1);
    EXPECT_FALSE(Group(*assembly, 1)) << "registration stopped at the bad name";
}
// A piece at the bottom of a hundred thousand nested children and one at the top: registration walks
// them with a stack of its own, the deep piece first (every piece after what is below it), each with its
// depth.
TEST_F(StagedAssemblyTest, AHundredThousandDeepPieceIsRegisteredBeforeThePieceAboveIt)
{
    constexpr int32_t kDepth = 100000;
    Ref<StagedAssemblyAnimation> assembly = MakeAssembly(
        {"top-0-up"},
        [this](StagedAssemblyAnimation&)
        {
            Ref<QuarnEngine::Transform> last = m_Children[0]->get_transform();
            // The top piece is already at depth 1, so counting starts at 2 and the link made at
            // kDepth is the deep piece; the links between have names of one part and make no
            // pieces.
            for (int32_t depth = 2; depth <= kDepth; ++depth)
            {
                Ref<QuarnEngine::GameObject> link = Make(depth == kDepth ? "deep-0-down" : "link");
                // Each link hangs under the one before, giving a single chain; false keeps the
                // local placement, so the position is not recomputed to hold the world one.
                link->get_transform()->SetParent(last, false);
                last = link->get_transform();
            }
        });
    ASSERT_EQ(assembly->get_Status(), 2);
    Ref<Brenvik::StagedAssemblyAnimation::PieceList> zero = Group(*assembly, 0);
    ASSERT_TRUE(zero);
    ASSERT_EQ(zero->Count(), 2);
    EXPECT_EQ((*zero)[0]->transform->get_name()->ToUtf8(), "deep-0-down");
    EXPECT_EQ((*zero)[0]->depth, kDepth);
    EXPECT_EQ((*zero)[1]->transform->get_name()->ToUtf8(), "top-0-up");
    EXPECT_EQ((*zero)[1]->depth, 1);
}
} // namespace StagedAssemblyAnimationTests
} // namespace GameTests
