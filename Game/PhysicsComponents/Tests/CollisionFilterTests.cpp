// Collision filters: the velocity direction filter over a table of relative velocities, the layer mask
// before the subclass, trigger contacts passed, and a filter's answers acting on a real contact (ignored,
// turned into a trigger).
#include "Game/PhysicsComponents/CollisionFilters/FarseerCollisionFilter.h"
#include "Game/PhysicsComponents/CollisionFilters/VelocityDirectionFilter.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/Tests/SimulationSceneFixture.h"

namespace GameTests
{
using Brenvik::FarseerBoxCollider;
using Brenvik::FarseerCollisionFilter;
using Brenvik::FarseerRigidbody;
using Brenvik::VelocityDirectionFilter;
using QuarnEngine::Vector2;

namespace
{
// Sets up two boxes and a filter on the first one, so a test can either ask the filter directly or
// let a stepped simulation apply its answer.
class CollisionFilterTest : public SimulationSceneFixture
{
public:
    Ref<FarseerBoxCollider> Box(const char* name, float x, float y, int32_t type, bool trigger = false)
    {
        Ref<FarseerRigidbody> body = MakeBody(name, x, y, type);
        Ref<QuarnEngine::GameObject> object = body->get_gameObject();
        // The collider is added while the object is inactive, so isTrigger is already set when
        // activation builds the fixture.
        object->SetActive(false);
        Ref<FarseerBoxCollider> box = object->AddComponent<FarseerBoxCollider>();
        box->isTrigger = trigger;
        object->SetActive(true);
        // Without gravity a box keeps the velocity a test gives it until a contact changes it.
        body->set_ignoreGravity(true);
        return box;
    }

    void Start()
    {
        MakeSimulation();
        m_Stepper->StartStepping();
        m_Own = Box("own", 0.0f, 0.0f, 2);
        m_Other = Box("other", 5.0f, 0.0f, 2);
        m_Filter = m_Own->get_gameObject()->AddComponent<VelocityDirectionFilter>();
    }

    // Calls the filter directly with an empty contact. No step runs, so the answer comes from the
    // two colliders, their bodies' velocities and the filter's settings alone.
    int32_t Ask()
    {
        return m_Filter->Filter(m_Own->get_fixture(), m_Other->get_fixture(), Ref<GamePhysics::Contact>());
    }

    Ref<FarseerBoxCollider> m_Own;
    Ref<FarseerBoxCollider> m_Other;
    Ref<VelocityDirectionFilter> m_Filter;
};
} // namespace

TEST_F(CollisionFilterTest, TheVelocityDirectionFilterPassesMotionWithinItsOpening)
{
    Start();
    struct Case
    {
        const char* name;
        Vector2 own;
        Vector2 other;
        bool turnIntoTrigger;
        float directionAngle;
        int32_t answer;
    };
    // What counts is the other body's velocity minus the own body's. Own (0, 3) against a resting
    // other gives (0, -3), which is refused just like a fall from above, while (1, 1) on both
    // sides gives zero and passes.
    const Case cases[] = {
        {"at rest", {1.0f, 1.0f}, {1.0f, 1.0f}, false, 0.0f, FarseerCollisionFilter::kPass},
        {"from below (moving up)", {0.0f, 0.0f}, {0.0f, 2.0f}, false, 0.0f, FarseerCollisionFilter::kPass},
        {"sideways, on the edge of the opening", {0.0f, 0.0f}, {2.0f, 0.0f}, false, 0.0f, FarseerCollisionFilter::kPass},
        {"from above (moving down)", {0.0f, 0.0f}, {0.0f, -2.0f}, false, 0.0f, FarseerCollisionFilter::kIgnore},
        {"own body rising into it", {0.0f, 3.0f}, {0.0f, 0.0f}, false, 0.0f, FarseerCollisionFilter::kIgnore},
        {"from above, turned into a trigger", {0.0f, 0.0f}, {0.0f, -2.0f}, true, 0.0f, FarseerCollisionFilter::kAsTrigger},
        {"down is allowed when turned over", {0.0f, 0.0f}, {0.0f, -2.0f}, false, 180.0f, FarseerCollisionFilter::kPass},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Own->get_rigidbody()->set_velocity(c.own);
        m_Other->get_rigidbody()->set_velocity(c.other);
        m_Filter->turnIntoTrigger = c.turnIntoTrigger;
        // One filter serves all rows, so both settings are written each time. Otherwise the
        // trigger flag of the sixth row would carry over into the seventh.
        m_Filter->directionAngle = c.directionAngle;
        EXPECT_EQ(Ask(), c.answer);
    }
}

TEST_F(CollisionFilterTest, TheLayerMaskWinsOverTheSubclassAndTriggersPass)
{
    Start();
    m_Other->get_gameObject()->set_layer(9);
    m_Other->get_rigidbody()->set_velocity(Vector2{0.0f, 2.0f}); // the subclass would pass it
    m_Filter->useLayerMask = true;
    // The mask holds one bit per layer: 1 << 9 matches the other box's layer 9, while 1 << 8 below
    // does not and leaves the decision to the direction check.
    m_Filter->ignoredLayers.m_Mask = 1 << 9;
    EXPECT_EQ(Ask(), FarseerCollisionFilter::kIgnore);
    m_Filter->ignoredLayers.m_Mask = 1 << 8;
    EXPECT_EQ(Ask(), FarseerCollisionFilter::kPass);

    m_Other->get_rigidbody()->set_velocity(Vector2{0.0f, -2.0f}); // the subclass would ignore it
    m_Other->isTrigger = true;
    EXPECT_EQ(Ask(), FarseerCollisionFilter::kPass) << "a trigger contact gets 0";
    // This ends the exemption for triggers, so the downward velocity is judged again and refused.
    m_Filter->filterTriggers = true;
    EXPECT_EQ(Ask(), FarseerCollisionFilter::kIgnore);
}

// A box falling onto a floor whose filter ignores what comes from above passes through it; turned into
// a trigger, the floor reports it as one.
TEST_F(CollisionFilterTest, TheAnswerActsOnTheContact)
{
    struct Case
    {
        bool turnIntoTrigger;
        bool useFilter;
        bool passesThrough;
        int32_t triggerEntries;
    };
    // The last row keeps the filter component but leaves useCollisionFilter off, so the floor must
    // stop the box.
    const Case cases[] = {{false, true, true, 0}, {true, true, true, 1}, {false, false, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.turnIntoTrigger * 2 + c.useFilter);
        MakeSimulation();
        m_Stepper->StartStepping();
        Ref<FarseerBoxCollider> floor = Box("floor", 0.0f, 0.0f, 0);
        floor->useCollisionFilter = c.useFilter;
        Ref<VelocityDirectionFilter> filter = floor->get_gameObject()->AddComponent<VelocityDirectionFilter>();
        filter->turnIntoTrigger = c.turnIntoTrigger;
        int32_t entries = 0;
        // The handler leaves the bool untouched, which accepts the overlap. A refused enter would
        // be reported again on later steps and push the count above 1.
        floor->add_TriggerEnter(Brenvik::CollisionEnterHandler::FromLambda(
            [&entries](Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&) { ++entries; }));
        Ref<FarseerBoxCollider> faller = Box("faller", 0.0f, 2.0f, 2);
        faller->get_rigidbody()->set_velocity(Vector2{0.0f, -5.0f});
        // At speed 5 and 0.02 s per step the box moves 0.1 a step, so 40 steps take it from y = 2
        // to y = -2 if nothing stops it.
        for (int32_t i = 0; i < 40; ++i)
            m_Stepper->Step();
        // Both boxes are 1 high, so below -1 the faller has left the floor completely. A blocked
        // one stays near y = 1.
        EXPECT_EQ(faller->get_rigidbody()->get_position().y < -1.0f, c.passesThrough);
        EXPECT_EQ(entries, c.triggerEntries);
        // The objects go before the iteration ends because the floor's handler holds a reference
        // to the local entries.
        for (const Ref<QuarnEngine::GameObject>& object : m_Objects)
            if (object)
                QuarnEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
    }
}
} // namespace GameTests
