// The stretch connector: ends within the limits, a dragged end put on the best grid corner within the
// maximum, the along offset scaling with the length and the sideways one not, ends that come too close,
// no corner within the limits (the end stays where it was), ends that coincide at initialisation.
#include "Game/SceneComponents/StretchConnector.h"
#include "Game/SceneComponents/StretchDrag.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace GameTests
{
namespace StretchConnectorTests
{
using Brenvik::StretchConnector;
using Brenvik::StretchDrag;
using QuarnEngine::Transform;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

// Absolute tolerance for positions and lengths that come out of square roots and trigonometry,
// where exact float comparison would be too strict.
constexpr float kTolerance = 1e-4f;

// Each test builds one connector with MakeConnector, moves an end and calls UpdateStretch, then
// reads the result from the transforms. The expected numbers assume A at the origin unless a test
// moves it.
class StretchConnectorTest : public SimulationSceneFixture
{
public:
    // The references are dropped before the base teardown, so the fixture holds none of the test's
    // objects while that runs.
    void TearDown() override
    {
        m_Connector = nullptr;
        m_A = m_B = nullptr;
        SimulationSceneFixture::TearDown();
    }
    // Positions and limits are set before Initialize, which measures the start length and the
    // connector's offset from A. A maxLength of 0 sets no maximum. The ends lie at z 0 and the
    // connector at 0.5, so a depth copied from an end would show.
    void MakeConnector(Vector2 a, Vector2 b, Vector2 own, float minLength, float maxLength)
    {
        m_A = Make("end A")->get_transform();
        m_B = Make("end B")->get_transform();
        m_A->set_position(Vector3{a.x, a.y, 0});
        m_B->set_position(Vector3{b.x, b.y, 0});
        Ref<QuarnEngine::GameObject> go = Make("connector");
        go->get_transform()->set_position(Vector3{own.x, own.y, 0.5f});
        m_Connector = go->AddComponent<StretchConnector>();
        m_Connector->endA = m_A;
        m_Connector->endB = m_B;
        m_Connector->minLength = minLength;
        m_Connector->maxLength = maxLength;
        m_Connector->Initialize();
    }
    // The end is moved first because UpdateStretch takes the wanted position from the transform.
    // False means the limits changed the drag; ends that come too close return true although B is
    // sent back.
    bool DragB(Vector2 to, float grid = 1.0f)
    {
        m_B->set_position(Vector3{to.x, to.y, 0});
        return m_Connector->UpdateStretch(StretchDrag::Of(m_B, grid));
    }
    // Compares x and y only; depth has its own check.
    static void ExpectAt(Ref<Transform> t, Vector2 want, const char* what)
    {
        EXPECT_NEAR(t->get_position().x, want.x, kTolerance) << what;
        EXPECT_NEAR(t->get_position().y, want.y, kTolerance) << what;
    }
    Ref<Transform> Own() { return m_Connector->get_transform(); }

    Ref<StretchConnector> m_Connector;
    Ref<Transform> m_A;
    Ref<Transform> m_B;
};

TEST_F(StretchConnectorTest, EndsWithinTheLimitsStretchItUnclamped)
{
    MakeConnector({0, 0}, {3, 0}, {1.5f, 0}, 1.0f, 0.0f);
    m_Connector->lengthScale = 2.0f;
    EXPECT_TRUE(DragB({3, 0}));
    EXPECT_FLOAT_EQ(Own()->get_localScale().x, 6.0f) << "3 x lengthScale";
    ExpectAt(Own(), {1.5f, 0}, "between the ends");
    EXPECT_FLOAT_EQ(Own()->get_position().z, 0.5f) << "its depth kept";
    // B is now straight above A, so the direction (0, 3) gives 90 degrees about z.
    EXPECT_TRUE(DragB({0, 3}));
    EXPECT_NEAR(Own()->get_eulerAngles().z, 90.0f, 1e-3f) << "pointing from A to B";
}

TEST_F(StretchConnectorTest, TooLongADragLandsOnTheBestCornerWithinTheMaximum)
{
    MakeConnector({0, 0}, {3, 0}, {1.5f, 0}, 1.0f, 5.0f);
    const float angle = 30.0f * 3.14159265f / 180.0f;
    // The drag asks for (5.196, 3), which is 6 from A and over the maximum of 5, hence false.
    EXPECT_FALSE(DragB({6.0f * std::cos(angle), 6.0f * std::sin(angle)}));
    // Corners around (4.33, 2.5): (4, 2) at 26.6 degrees and (4, 3) at 36.9 are within 5.005; (4, 2) is
    // nearer the drag's 30 degrees.
    ExpectAt(m_B, {4, 2}, "B on the corner");
    EXPECT_LE(Vector2::Distance(Vector2{4, 2}, Vector2{0, 0}), 5.005f);
    // (4, 2) is sqrt(16 + 4) = 4.472 from A: the scale follows the corner, not the maximum.
    EXPECT_NEAR(Own()->get_localScale().x, std::sqrt(20.0f), kTolerance) << "the length it reached";
    EXPECT_EQ(m_Connector->lastB.x, 4.0f);

    // A at (-1, 0) is sqrt(25 + 4) = 5.385 from B at (4, 2), again too long. This time A is the
    // dragged end and B stays fixed.
    m_A->set_position(Vector3{-1, 0, 0});
    EXPECT_FALSE(m_Connector->UpdateStretch(StretchDrag::Of(m_A, 0.0f))) << "grid 0 counts as 1";
    EXPECT_LE(Vector2::Distance(Vector2{m_A->get_position().x, m_A->get_position().y}, Vector2{4, 2}), 5.005f);
}

TEST_F(StretchConnectorTest, TheAlongOffsetScalesWithTheLengthAndTheSidewaysOneDoesNot)
{
    // The connector starts 1 along the line and 0.5 to its left. Doubling the length from 4 to 8
    // moves it to 2 along, still 0.5 to the left; with B straight up, left is -x, which gives
    // (-0.5, 2).
    MakeConnector({0, 0}, {4, 0}, {1, 0.5f}, 0.0f, 0.0f);
    EXPECT_TRUE(DragB({8, 0}));
    ExpectAt(Own(), {2, 0.5f}, "a quarter of the way, 0.5 to the left");
    EXPECT_TRUE(DragB({0, 8}));
    ExpectAt(Own(), {-0.5f, 2}, "turned with the line");
}

TEST_F(StretchConnectorTest, EndsThatComeTooCloseSendTheDraggedEndBack)
{
    MakeConnector({0, 0}, {3, 0}, {1.5f, 0}, 1.0f, 0.0f);
    // The ends are 0.005 apart, under the minimum of 1. B returns to the position it had at
    // Initialize, so the length is 3 again.
    EXPECT_TRUE(DragB({0.005f, 0}));
    ExpectAt(m_B, {3, 0}, "B back where it was last");
    EXPECT_FLOAT_EQ(Own()->get_localScale().x, 3.0f);
}

TEST_F(StretchConnectorTest, NoCornerWithinTheLimitsLeavesTheDraggedEndWhereItWasLast)
{
    // Equal limits allow only a length of about 5, and a grid of 10 has no corner at that
    // distance.
    MakeConnector({0, 0}, {5, 0}, {2.5f, 0}, 5.0f, 5.0f);
    // Grid 10: the corners around (5, 0.075) are 0, 10, 10 and 14.1 from A.
    EXPECT_FALSE(DragB({20, 0.3f}, 10.0f));
    // A sits at the origin, so a fallback to zero would put both ends on one point.
    ExpectAt(m_B, {5, 0}, "not sent to the origin");
    EXPECT_FLOAT_EQ(Own()->get_localScale().x, 5.0f);
}

TEST_F(StretchConnectorTest, EndsThatCoincideAtInitialisationMeasureAlongXWithLengthOne)
{
    // Coinciding ends give no direction, so the offset (2, 1) is read as 2 along x and 1 sideways,
    // against a length of 1.
    MakeConnector({0, 0}, {0, 0}, {2, 1}, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(m_Connector->initialLength, 1.0f);
    EXPECT_FLOAT_EQ(m_Connector->offsetFromA.x, 2.0f);
    EXPECT_FLOAT_EQ(m_Connector->offsetFromA.y, 1.0f);
    m_Connector->Initialize();
    EXPECT_FLOAT_EQ(m_Connector->offsetFromA.x, 2.0f) << "only the first call counts";
    // The length grows from 1 to 3, so the along offset becomes 2 x 3 = 6 while the sideways 1
    // stays.
    EXPECT_TRUE(DragB({3, 0}));
    ExpectAt(Own(), {6, 1}, "k = 3");
    // Dividing by the zero start distance would surface here as NaN.
    EXPECT_FALSE(std::isnan(Own()->get_localScale().x));
}
} // namespace StretchConnectorTests
} // namespace GameTests
