// Ignored collider pairs: an ignored pair never touches, whichever way round it was entered, a pair let
// again touches, and every new world forgets the pairs.
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/Tests/SimulationSceneFixture.h"

namespace GameTests
{
using Brenvik::FarseerBoxCollider;
using Brenvik::FarseerRigidbody;

namespace
{
class FarseerIgnoredPairsTest : public SimulationSceneFixture
{
protected:
    // A static ground box at the origin and a unit box falling onto it from y = 2.
    void MakeScene()
    {
        MakeSimulation();
        m_Stepper->StartStepping();
        m_Ground = AddBox(MakeBody("ground", 0.0f, 0.0f, 0));
        m_Falling = AddBox(MakeBody("falling", 0.0f, 2.0f));
    }
    Ref<FarseerBoxCollider> AddBox(const Ref<FarseerRigidbody>& body)
    {
        return body->get_gameObject()->AddComponent<FarseerBoxCollider>();
    }
    // Where the falling box is after a second.
    float HeightAfterASecond()
    {
        for (int32_t step = 0; step < 50; ++step)
            m_Stepper->Step();
        return m_Falling->get_rigidbody()->get_body()->get_Position().y;
    }

    Ref<FarseerBoxCollider> m_Ground;
    Ref<FarseerBoxCollider> m_Falling;
};
} // namespace

TEST_F(FarseerIgnoredPairsTest, IgnoredPairNeverTouchesWhicheverWayRoundItWasEntered)
{
    for (bool groundFirst : {true, false})
    {
        SCOPED_TRACE(groundFirst);
        MakeScene();
        if (groundFirst)
            m_World->IgnoreCollision(m_Ground, m_Falling, true);
        else
            m_World->IgnoreCollision(m_Falling, m_Ground, true);
        EXPECT_LT(HeightAfterASecond(), -2.0f) << "it falls through the ground";
        TearDown();
        SetUp();
    }
}

TEST_F(FarseerIgnoredPairsTest, PairTouchesWhenLetAgainOrWhenTheWorldIsRebuilt)
{
    MakeScene();
    m_World->IgnoreCollision(m_Ground, m_Falling, true);
    m_World->IgnoreCollision(m_Falling, m_Ground, false);
    EXPECT_GT(HeightAfterASecond(), 0.9f) << "let again: it lands";

    m_World->IgnoreCollision(m_Ground, m_Falling, true);
    m_World->CreateWorld(false); // the box goes back to y = 2
    EXPECT_EQ(m_World->ignoredPairs->get_Count(), 0);
    EXPECT_GT(HeightAfterASecond(), 0.9f) << "the new world forgot the pair";
}
} // namespace GameTests
