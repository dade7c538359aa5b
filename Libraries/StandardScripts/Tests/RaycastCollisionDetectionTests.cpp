// The ray-cast collision detection on a bullet-fast sphere (radius 0.5, at the origin, 10 units along +z
// in one step) against thin boxes across its path: stop at the hit, deflect with the rest of the step
// swept again up to maxDeflections, report-only moves to the target, a zero layer mask, a kinematic
// body, the physics-driven step's write-back; the same run twice gives the same positions to the bit.
// Beside it, box and sphere overlaps worked out from the colliders' shapes; and the 3D body reset.
#include "Libraries/StandardScripts/Physics/ColliderOverlap.h"
#include "Libraries/StandardScripts/Physics/RaycastCollisionDetection.h"
#include "Libraries/StandardScripts/Tests/SweepTestScripts.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Input/TimeManager.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstring>
#include <string>
#include <vector>

namespace StandardScriptsTests
{
using ScriptRuntime::Ref;
using Detection = Ostrevan::RaycastCollisionDetection;

namespace
{
constexpr float kStep = 0.1f;
constexpr float kSpeed = 100.0f; // 10 units in one step
constexpr int32_t kIgnoreRaycastLayer = 2;

QuarnEngine::Vector3 Forward()
{
    return QuarnEngine::Vector3{0.0f, 0.0f, kSpeed};
}
} // namespace

class RaycastCollisionDetectionTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    RaycastCollisionDetectionTest()
        : ScriptAPIFixture({"QuarnEngine.PhysicsModule.dll", "Ostrevan.StandardScripts.dll", "StandardScriptsTests.dll"})
    {
    }
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Manager = ::Object::Produce<::PhysicsManager>();
        m_Manager->Reset();
        SetManagerInContext(kPhysicsManagerSlot, m_Manager);
        m_Time = ::Object::Produce<::TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Tags = ::Object::Produce<::TagManager>();
        m_Tags->Reset();
        SetManagerInContext(kTagManagerSlot, m_Tags);
    }
    void TearDown() override
    {
        ScriptAPIFixture::TearDown();
        SetManagerInContext(kTagManagerSlot, nullptr);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        SetManagerInContext(kPhysicsManagerSlot, nullptr);
        DestroySingleObject(m_Tags);
        DestroySingleObject(m_Time);
        DestroySingleObject(m_Manager);
    }

    template <class T> T& Add(::GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponent(gameObject, T::GetTypeStatic()));
    }
    // A thin wall across the path whose near face is at z.
    ::BoxCollider& WallAt(float z, const char* name = "Wall")
    {
        ::GameObject& wall = MakeGameObject(name);
        wall.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, z + 0.05f));
        ::BoxCollider& box = Add<::BoxCollider>(wall);
        box.SetSize(Vector3f(4.0f, 4.0f, 0.1f));
        return box;
    }
    // The ball with its handler and detection, answering every hit with answer.
    void MakeBall(int32_t answer, bool kinematic = false)
    {
        ::GameObject& ball = MakeGameObject("Ball");
        m_Body = &Add<::Rigidbody>(ball);
        m_Body->SetUseGravity(false);
        m_Body->SetIsKinematic(kinematic);
        Add<::SphereCollider>(ball);
        const Ref<QuarnEngine::GameObject> wrapper = WrapperOf<QuarnEngine::GameObject>(&ball);
        m_Handler = wrapper->AddComponent<SweepHandler>();
        m_Handler->m_Answer = answer;
        m_Detection = wrapper->AddComponent<Detection>();
        m_Ball = WrapperOf<QuarnEngine::Rigidbody>(m_Body);
    }
    void MoveOneStep()
    {
        m_Detection->Move(Detection::VelocityProvider::FromLambda([] { return Forward(); }), kStep);
    }
    float BallZ() { return m_Ball->get_position().z; }
    int Logged(const char* text) const
    {
        int count = 0;
        for (const CapturedLogEntry& entry : m_Log.GetEntries())
            count += std::string(entry.message.c_str()).find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    ::PhysicsManager* m_Manager = nullptr;
    ::TimeManager* m_Time = nullptr;
    ::TagManager* m_Tags = nullptr;
    ::Rigidbody* m_Body = nullptr;
    Ref<QuarnEngine::Rigidbody> m_Ball;
    Ref<SweepHandler> m_Handler;
    Ref<Detection> m_Detection;
};

// The handler's answer and the deflections allowed, against one wall whose face the ball touches at
// half the step (z = 5): how often the handler is told and where the ball ends.
TEST_F(RaycastCollisionDetectionTest, TheHandlersAnswerStopsDeflectsOrLetsTheBallPass)
{
    struct Case
    {
        const char* what;
        int32_t answer;
        int32_t maxDeflections;
        int32_t calls;
        float endZ;
    };
    const Case cases[] = {
        {"go on: through the wall", 0, 1, 1, 10.0f},
        {"stop: at the hit", Detection::kStop, 1, 1, 5.0f},
        {"deflect without deflections left: short of the hit", Detection::kDeflect, 0, 1, 4.95f},
        // 49.5 % of the step, then half of a fresh step swept from there: the wall again at 1 % of it.
        {"deflect once more: the second sweep ends it", Detection::kDeflect, 1, 2, 4.95f + 5.0f * 0.01f * 0.99f},
    };
    WallAt(5.5f);
    for (const Case& run : cases)
    {
        SCOPED_TRACE(run.what);
        MakeBall(run.answer);
        m_Detection->maxDeflections = run.maxDeflections;
        MoveOneStep();
        ASSERT_EQ(m_Handler->Count(), run.calls);
        EXPECT_NEAR(BallZ(), run.endZ, 2e-3f);
        const Ref<Ostrevan::RaycastCollisionHit> first = (*m_Handler->m_Hits)[0];
        EXPECT_NEAR(first->position.z, 5.0f, 2e-3f) << "where the ball touches";
        EXPECT_NEAR(first->point.z, 5.5f, 2e-3f);
        EXPECT_NEAR(first->normal.z, -1.0f, 1e-4f);
        EXPECT_NEAR(first->time, 0.5f * kStep, 1e-4f) << "half the step after the fixed time 0";
        EXPECT_EQ(first->collider->get_gameObject()->get_name()->ToUtf8(), "Wall");
        for (int32_t layer : m_Handler->m_Layers)
            EXPECT_EQ(layer, 0) << "the handler sees the ball on its own layer";
        EXPECT_EQ(m_Body->GetGameObject().GetLayer(), 0);
        if (run.calls == 2)
        {
            EXPECT_NEAR(m_Handler->m_BodyPositions[1].z, 4.95f, 2e-3f) << "moved to 49.5 % before the second sweep";
            EXPECT_NEAR((*m_Handler->m_Hits)[1]->time, 0.5f * kStep + 0.01f * 0.5f * kStep, 1e-4f);
        }
        DestroyObjectHighLevel(&m_Body->GetGameObject());
    }
}

// MoveTo only reports: both walls reach the handler nearest first whatever it answers, and the ball
// ends at the target.
TEST_F(RaycastCollisionDetectionTest, ReportOnlyTellsEveryHitInOrderAndReachesTheTarget)
{
    WallAt(7.5f, "Far");
    WallAt(5.5f, "Near");
    MakeBall(Detection::kStop);
    m_Detection->MoveTo(QuarnEngine::Vector3{0.0f, 0.0f, 10.0f}, kStep);
    ASSERT_EQ(m_Handler->Count(), 2);
    EXPECT_EQ((*m_Handler->m_Hits)[0]->collider->get_gameObject()->get_name()->ToUtf8(), "Near");
    EXPECT_EQ((*m_Handler->m_Hits)[1]->collider->get_gameObject()->get_name()->ToUtf8(), "Far");
    EXPECT_NEAR((*m_Handler->m_Hits)[1]->position.z, 7.0f, 2e-3f);
    EXPECT_EQ(BallZ(), 10.0f);
}

TEST_F(RaycastCollisionDetectionTest, ALayerMaskOfZeroDetectsNothingAndMovesTheWholeWay)
{
    WallAt(5.5f);
    MakeBall(Detection::kStop);
    m_Detection->layerMask = 0;
    MoveOneStep();
    EXPECT_EQ(m_Handler->Count(), 0);
    EXPECT_EQ(BallZ(), 10.0f);
}

// The ball's own layer is left out of its sweeps: a wall on "Ignore Raycast" is passed without a report.
TEST_F(RaycastCollisionDetectionTest, AWallOnTheIgnoredLayerIsNeverHit)
{
    WallAt(5.5f).GetGameObject().SetLayer(kIgnoreRaycastLayer);
    MakeBall(Detection::kStop);
    MoveOneStep();
    EXPECT_EQ(m_Handler->Count(), 0);
    EXPECT_EQ(BallZ(), 10.0f);
}

// A kinematic body: the fixed step only resolves; Move hands the swept end to MovePosition, which
// the next simulation step carries out.
TEST_F(RaycastCollisionDetectionTest, AKinematicBodyIsOnlyResolvedByTheFixedStepAndMovedByMovePosition)
{
    WallAt(5.5f);
    MakeBall(Detection::kStop, true);
    m_Ball->set_velocity(Forward());
    m_Detection->FixedUpdate();
    EXPECT_EQ(m_Handler->Count(), 0);
    EXPECT_EQ(BallZ(), 0.0f);
    MoveOneStep();
    ASSERT_EQ(m_Handler->Count(), 1);
    EXPECT_EQ(BallZ(), 0.0f) << "a move target, not a teleport";
    m_Manager->Simulate(m_Manager->GetDefaultPhysicsSceneHandle(), 0.02f);
    EXPECT_NEAR(BallZ(), 5.0f, 2e-3f);
}

// The physics-driven step (fixed step 0.02 s, 2 units) only sweeps; a deflection sweeps the rest from
// where the ball would be (just short of the wall, so the wall is touched again at once, not a step
// further on), writes the swept end back and holds the ball still; the next fixed step gives its
// velocity back.
TEST_F(RaycastCollisionDetectionTest, APhysicsDrivenDeflectionWritesBackAndHaltsForOneStep)
{
    m_Time->SetFixedDeltaTime(0.02f);
    WallAt(1.5f);
    MakeBall(Detection::kDeflect);
    m_Ball->set_velocity(Forward());
    m_Detection->FixedUpdate();
    ASSERT_EQ(m_Handler->Count(), 2);
    EXPECT_NEAR((*m_Handler->m_Hits)[0]->position.z, 1.0f, 2e-3f);
    EXPECT_NEAR((*m_Handler->m_Hits)[1]->position.z, 1.0f, 2e-3f) << "the second sweep starts at 0.99";
    EXPECT_EQ(m_Handler->m_BodyPositions[1].z, 0.0f) << "nothing moves the body during the sweep";
    EXPECT_NEAR(BallZ(), 0.99f + 0.01f * 0.99f, 2e-3f) << "written back";
    EXPECT_EQ(m_Ball->get_velocity().z, 0.0f);
    m_Handler->m_Answer = 0;
    m_Detection->FixedUpdate();
    EXPECT_EQ(m_Ball->get_velocity().z, kSpeed) << "restored while nothing else changed it";
    EXPECT_NEAR(BallZ(), 0.9999f, 2e-3f) << "no deflection, no write-back: the body is the physics' to move";
}

TEST_F(RaycastCollisionDetectionTest, WithoutOneHandlerTheStepDoesNothing)
{
    WallAt(5.5f);
    MakeBall(Detection::kStop);
    const Ref<SweepHandler> second = m_Detection->get_gameObject()->AddComponent<SweepHandler>();
    MoveOneStep();
    EXPECT_EQ(BallZ(), 0.0f);
    EXPECT_EQ(Logged("more than one hit handler"), 1) << m_Log.GetConsoleText().c_str();
    QuarnEngine::Object::DestroyImmediate(second);
    MoveOneStep();
    EXPECT_NEAR(BallZ(), 5.0f, 2e-3f) << "found at the next try";
}

// Two runs of the same deflecting sweep end at the same position, bit for bit.
TEST_F(RaycastCollisionDetectionTest, TheSameRunEndsAtTheSamePosition)
{
    WallAt(5.5f);
    std::vector<QuarnEngine::Vector3> ends;
    for (int run = 0; run < 2; ++run)
    {
        MakeBall(Detection::kDeflect);
        MoveOneStep();
        ends.push_back(m_Ball->get_position());
        ends.push_back(m_Handler->m_BodyPositions.back());
        DestroyObjectHighLevel(&m_Body->GetGameObject());
    }
    EXPECT_EQ(std::memcmp(&ends[0], &ends[2], sizeof(QuarnEngine::Vector3) * 2), 0);
}

TEST_F(RaycastCollisionDetectionTest, ResettingA3DBodyLeavesItKinematicAndStill)
{
    MakeBall(0);
    m_Ball->set_velocity(QuarnEngine::Vector3{1.0f, 2.0f, 3.0f});
    m_Ball->set_angularVelocity(QuarnEngine::Vector3{0.5f, 0.0f, 0.0f});
    ASSERT_NE(m_Body->GetVelocity().z, 0.0f);
    Ostrevan::ComponentExtensions::ResetBody(m_Ball, true);
    EXPECT_TRUE(m_Body->GetIsKinematic());
    EXPECT_EQ(m_Body->GetVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_Body->GetAngularVelocity(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_THROW(Ostrevan::ComponentExtensions::ResetBody(Ref<QuarnEngine::Rigidbody>(), false),
                 ScriptRuntime::ManagedException);
}

// Box-sphere pairs in both orders and sphere pairs, with scaled transforms; other pairs are refused.
TEST_F(RaycastCollisionDetectionTest, OverlapsOfBoxAndSpherePairs)
{
    ::GameObject& boxObject = MakeGameObject("Box");
    ::BoxCollider& box = Add<::BoxCollider>(boxObject);
    ::GameObject& bigBoxObject = MakeGameObject("BigBox");
    bigBoxObject.QueryTransform()->SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    ::BoxCollider& bigBox = Add<::BoxCollider>(bigBoxObject);
    ::GameObject& ballObject = MakeGameObject("Sphere");
    ::SphereCollider& sphere = Add<::SphereCollider>(ballObject);
    ::GameObject& otherObject = MakeGameObject("Other");
    ::SphereCollider& other = Add<::SphereCollider>(otherObject);
    const auto script = [&](::Object& collider) { return WrapperOf<QuarnEngine::Collider>(&collider); };

    struct Case
    {
        const char* what;
        ::BoxCollider* box; // or the second sphere when null
        Vector3f spherePosition;
        float sphereScale;
        bool overlaps;
    };
    const Case cases[] = {
        {"touching a face", &box, Vector3f(1.0f, 0, 0), 1.0f, true},
        {"just off a face", &box, Vector3f(1.01f, 0, 0), 1.0f, false},
        {"near an edge", &box, Vector3f(0.8f, 0.8f, 0), 1.0f, true},
        {"off an edge", &box, Vector3f(0.9f, 0.9f, 0), 1.0f, false},
        {"inside", &box, Vector3f(0.1f, 0, 0), 1.0f, true},
        {"a scaled box", &bigBox, Vector3f(1.4f, 0, 0), 1.0f, true},
        {"off a scaled box", &bigBox, Vector3f(1.6f, 0, 0), 1.0f, false},
        {"a scaled sphere", &box, Vector3f(1.4f, 0, 0), 2.0f, true},
        {"spheres touching", nullptr, Vector3f(1.0f, 0, 0), 1.0f, true},
        {"spheres apart", nullptr, Vector3f(1.01f, 0, 0), 1.0f, false},
        {"a scaled sphere beside one", nullptr, Vector3f(1.4f, 0, 0), 2.0f, true},
    };
    for (const Case& pair : cases)
    {
        SCOPED_TRACE(pair.what);
        ballObject.QueryTransform()->SetPosition(pair.spherePosition);
        ballObject.QueryTransform()->SetLocalScale(Vector3f(pair.sphereScale, pair.sphereScale, pair.sphereScale));
        ::Object& first = pair.box != nullptr ? static_cast<::Object&>(*pair.box) : static_cast<::Object&>(other);
        EXPECT_EQ(Ostrevan::ColliderOverlap::Overlaps(script(first), script(sphere)), pair.overlaps);
        EXPECT_EQ(Ostrevan::ColliderOverlap::Overlaps(script(sphere), script(first)), pair.overlaps) << "swapped";
    }
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();

    ::CapsuleCollider& capsule = Add<::CapsuleCollider>(MakeGameObject("Capsule"));
    EXPECT_FALSE(Ostrevan::ColliderOverlap::Overlaps(script(box), script(bigBox)));
    EXPECT_FALSE(Ostrevan::ColliderOverlap::Overlaps(script(capsule), script(sphere)));
    EXPECT_EQ(m_Log.GetEntries().size(), 2u) << m_Log.GetConsoleText().c_str();
}
} // namespace StandardScriptsTests
