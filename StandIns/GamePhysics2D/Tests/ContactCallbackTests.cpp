// The contact callbacks: a vetoed contact is reported as starting again until accepted and never
// separates, the per-contact callbacks run in the order the trigger logic needs, the world's filter
// keeps pairs apart, the solver's impulses reach both fixtures, an idle after-collision is raised exactly
// while someone listens, and a throwing handler leaves the world usable.
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Tests/GamePhysicsFixture.h"

#include <functional>
#include <string>

namespace GamePhysicsTests
{
using GamePhysics::Contact;
using GamePhysics::ContactImpulse;
using GamePhysics::Fixture;

namespace
{
using CollisionHandler = System::Action<Ref<Fixture>, Ref<Fixture>, Ref<Contact>, bool&>;
using SeparationHandler = System::Action<Ref<Fixture>, Ref<Fixture>>;
using ContactHandler = System::Action<Ref<Contact>>;

// What the handlers saw, reset by each test.
struct Seen
{
    int32_t vetoes = 0; // how many reports the ground still refuses
    int32_t groundReports = 0;
    int32_t ballReports = 0;
    int32_t worldBegins = 0;
    int32_t separations = 0;
    int32_t worldEnds = 0;
    std::string order;
    float groundImpulse = 0.0f;
    float ballImpulse = 0.0f;
    int32_t impulseCount = 0;
    int32_t afterCollisions = 0;
    bool listening = false; // what the idle check of IdleUnlessListening reads
};
// The handlers are free functions with no target object, so they can only report through this
// shared static. It outlives a test, which is why SetUp clears it, and the filter test clears it
// again for each case.
Seen s_Seen;

// Compares by identity with the contact's fixture A, so the order strings hold whichever of ground
// and ball the contact took as A. A fixture that is not A is reported as "B" without a further
// check.
const char* Side(Fixture* self, const Ref<Contact>& contact)
{
    return contact->get_FixtureA().Get() == self ? "A" : "B";
}

// Counts the report before deciding on it, so refused reports are counted too. With vetoes at 3,
// calls one to three clear the flag and the fourth leaves it as it was passed in, giving four
// reports in all.
void GroundCollision(Ref<Fixture> own, Ref<Fixture>, Ref<Contact> contact, bool& accept)
{
    ++s_Seen.groundReports;
    s_Seen.order += std::string(Side(own.Get(), contact)) + "begin ";
    if (s_Seen.vetoes > 0)
    {
        --s_Seen.vetoes;
        accept = false;
    }
}
// Leaves the flag alone, so the ball's count shows that the second fixture is still called when
// the ground has refused the contact.
void BallCollision(Ref<Fixture> own, Ref<Fixture>, Ref<Contact> contact, bool&)
{
    ++s_Seen.ballReports;
    s_Seen.order += std::string(Side(own.Get(), contact)) + "begin ";
}
void CountSeparation(Ref<Fixture>, Ref<Fixture>)
{
    ++s_Seen.separations;
}
void CountWorldBegin(Ref<Contact>)
{
    ++s_Seen.worldBegins;
}
void CountWorldEnd(Ref<Contact>)
{
    ++s_Seen.worldEnds;
}
void KeepApart(Ref<Fixture>, Ref<Fixture>, bool& collide)
{
    collide = false;
}
// Reads no handler field, so it names none: it is asked again whenever script code may have run.
bool IdleUnlessListening(const System::Delegate&, Fixture::IdleCheckInputs&)
{
    // True means idle, so the after-collision may be skipped. The flag is read afresh on each
    // call, and that lets a handler change the answer in the middle of a step.
    return !s_Seen.listening;
}
void CountAfterCollision(Ref<Fixture>, Ref<Fixture>, Ref<Contact>, ContactImpulse)
{
    ++s_Seen.afterCollisions;
}
void StartListening(Ref<Contact>)
{
    s_Seen.listening = true;
}
void Throw(Ref<Contact>)
{
    ScriptRuntime::RaiseNew<System::InvalidOperationException>("handler failed");
}

class ContactCallbackTest : public GamePhysicsFixture
{
protected:
    void SetUp() override
    {
        GamePhysicsFixture::SetUp();
        s_Seen = Seen{};
        m_World = MakeWorldWithGround();
        // The ground is the first body MakeWorldWithGround creates and it has one fixture, hence
        // both zero indices.
        m_Ground = (*(*m_World->get_BodyList())[0]->get_FixtureList())[0];
        // The ball's radius is 0.5, so at y = 1 its lowest point is at 0.5, exactly the top of the
        // ground box. The pair touches from the first step and no test has to wait for a fall.
        m_Ball = (*MakeBall(*m_World, Vector2{0.0f, 1.0f})->get_FixtureList())[0];
        m_Ground->OnCollision += CollisionHandler::Static<&GroundCollision>();
        m_Ball->OnCollision += CollisionHandler::Static<&BallCollision>();
        m_Ground->OnSeparation += SeparationHandler::Static<&CountSeparation>();
        m_Ball->OnSeparation += SeparationHandler::Static<&CountSeparation>();
        m_World->BeginContact += ContactHandler::Static<&CountWorldBegin>();
        m_World->EndContact += ContactHandler::Static<&CountWorldEnd>();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the world goes first, while what the base fixture set up is
        // still there.
        m_World->Dispose();
        GamePhysicsFixture::TearDown();
    }
    void Steps(int32_t count)
    {
        for (int32_t step = 0; step < count; ++step)
            m_World->Step(1.0f / 60.0f);
    }

    Ref<World> m_World;
    Ref<Fixture> m_Ground;
    Ref<Fixture> m_Ball;
};
} // namespace

// Three refused steps let the ball fall freely by about (1/6 + 2/6 + 3/6) / 60 = 0.017, then the
// fourth report is accepted and holds it. That small sinking is why the height is checked against
// 0.9 and not 1.
TEST_F(ContactCallbackTest, VetoedContactIsReportedAgainUntilAcceptedWhenFlagIsCleared)
{
    s_Seen.vetoes = 3;
    Steps(30);
    EXPECT_EQ(s_Seen.groundReports, 4);
    EXPECT_EQ(s_Seen.ballReports, 4);
    EXPECT_EQ(s_Seen.worldBegins, 1) << "the world hears only the accepted start";
    EXPECT_EQ(s_Seen.separations, 0);
    EXPECT_GT(m_Ball->get_Body()->get_Position().y, 0.9f) << "accepted: the ball rests on the ground";
}

TEST_F(ContactCallbackTest, VetoedContactSeparatesSilentlyWhenNeverAccepted)
{
    // More vetoes than the 90 steps can use up, so the contact is refused for as long as it lasts.
    s_Seen.vetoes = 1000;
    Steps(90);
    EXPECT_LT(m_Ball->get_Body()->get_Position().y, -1.0f) << "no collision response: the ball falls through";
    // A lower bound only: the fixtures overlap until the ball has fallen about 2 units, and the
    // exact number of steps for that is not the point here.
    EXPECT_GT(s_Seen.groundReports, 5);
    EXPECT_EQ(s_Seen.worldBegins, 0);
    // The overlap has ended by now, yet no end is reported, because no start was ever accepted
    // that it could be paired with.
    EXPECT_EQ(s_Seen.separations, 0);
    EXPECT_EQ(s_Seen.worldEnds, 0);
}

TEST_F(ContactCallbackTest, CallbacksRunFixtureAThenBWhenContactIsUpdated)
{
    for (const Ref<Fixture>& fixture : {m_Ground, m_Ball})
    {
        // The callback passes only the contact, so the fixture is bound as the target to let Side
        // tell whose handler is running.
        fixture->BeforeSolveFirst += ContactHandler::Bind(
            fixture.Get(), [](Fixture* self, Ref<Contact> c) { s_Seen.order += std::string(Side(self, c)) + "1 "; });
        fixture->BeforeSolveSecond += ContactHandler::Bind(
            fixture.Get(), [](Fixture* self, Ref<Contact> c) { s_Seen.order += std::string(Side(self, c)) + "2 "; });
    }
    m_World->PreSolve += ContactHandler::Bind(m_World.Get(), [](World*, Ref<Contact>) { s_Seen.order += "W "; });
    Steps(3);
    // Both fixtures' first callbacks come before either second one, and the world's handler comes
    // last. The start appears once because the contact is accepted at once; steps two and three
    // only repeat the solve part.
    EXPECT_EQ(s_Seen.order, "Abegin Bbegin A1 B1 A2 B2 W A1 B1 A2 B2 W A1 B1 A2 B2 W ");
}

TEST_F(ContactCallbackTest, PairStaysApartWhenAnyFilterClearsTheFlag)
{
    using Filter = System::Action<Ref<Fixture>, Ref<Fixture>, bool&>;
    struct Case
    {
        const char* name;
        std::function<void(World&, Fixture& ground, Fixture& ball)> keepApart;
    };
    // Three cases clear the flag from a handler; the last empties the ball's own mask and leaves
    // the ground's as it is, so one side's refusal must be enough.
    const Case cases[] = {
        {"world filter", [](World& w, Fixture&, Fixture&) { w.ContactFilter += Filter::Static<&KeepApart>(); }},
        {"ground's own", [](World&, Fixture& g, Fixture&) { g.BeforeCollision += Filter::Static<&KeepApart>(); }},
        {"ball's own", [](World&, Fixture&, Fixture& b) { b.BeforeCollision += Filter::Static<&KeepApart>(); }},
        {"categories", [](World&, Fixture&, Fixture& b) { b.set_CollidesWith(0); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Seen = Seen{};
        // Each case gets its own world, since a filter stays subscribed and would otherwise keep
        // the pair apart in the next case too.
        Ref<World> world = MakeWorldWithGround();
        Ref<Fixture> ground = (*(*world->get_BodyList())[0]->get_FixtureList())[0];
        Ref<Fixture> ball = (*MakeBall(*world, Vector2{0.0f, 1.0f})->get_FixtureList())[0];
        ground->OnCollision += CollisionHandler::Static<&GroundCollision>();
        // The pair already touches, so the filter has to be in place before the first step.
        c.keepApart(*world, *ground, *ball);
        for (int32_t step = 0; step < 90; ++step)
            world->Step(1.0f / 60.0f);
        EXPECT_LT(ball->get_Body()->get_Position().y, -1.0f);
        // Falling through alone would not tell a filtered pair from a vetoed one. A vetoed contact
        // still reports to the ground; a filtered pair must not report at all.
        EXPECT_EQ(s_Seen.groundReports, 0);
    }
}

TEST_F(ContactCallbackTest, BothFixturesGetImpulsesWhenSolverRan)
{
    using AfterHandler = System::Action<Ref<Fixture>, Ref<Fixture>, Ref<Contact>, ContactImpulse>;
    m_Ground->AfterCollision += AfterHandler::Bind(m_Ground.Get(), [](Fixture* self, Ref<Fixture> own, Ref<Fixture>,
                                                                      Ref<Contact>, ContactImpulse impulse) {
        EXPECT_EQ(self, own.Get());
        s_Seen.groundImpulse = impulse.normalImpulse0;
        s_Seen.impulseCount = impulse.count;
    });
    m_Ball->AfterCollision += AfterHandler::Bind(m_Ball.Get(), [](Fixture* self, Ref<Fixture> own, Ref<Fixture>,
                                                                  Ref<Contact>, ContactImpulse impulse) {
        EXPECT_EQ(self, own.Get());
        s_Seen.ballImpulse = impulse.normalImpulse0;
    });
    m_World->PostSolve += System::Action<Ref<Contact>, ContactImpulse>::Bind(
        m_World.Get(), [](World*, Ref<Contact>, ContactImpulse impulse) { s_Seen.ballImpulse = impulse.normalImpulse0; });
    Steps(30);
    // A circle resting on a flat box touches it at a single point, so one impulse is filled in.
    EXPECT_EQ(s_Seen.impulseCount, 1);
    EXPECT_GT(s_Seen.groundImpulse, 0.0f);
    // Compared without a tolerance: the same solved value is expected, not two calculations that
    // come out close.
    EXPECT_EQ(s_Seen.groundImpulse, s_Seen.ballImpulse);
}

// The owner's idle check is asked again whenever script code may have run since (a step, a handler):
// an answer kept from an earlier step would drop or raise the after-collision wrongly.
TEST_F(ContactCallbackTest, IdleAfterCollisionIsRaisedExactlyWhileSomeoneListens)
{
    using AfterHandler = System::Action<Ref<Fixture>, Ref<Fixture>, Ref<Contact>, ContactImpulse>;
    m_Ball->AfterCollision += AfterHandler::Static<&CountAfterCollision>();
    m_Ball->SetAfterCollisionIdleCheck(&IdleUnlessListening);
    s_Seen.listening = true;
    Steps(10); // the ball rests on the ground from the start; it falls asleep after 30 steps
    // Shows that the event is raised at all while someone listens; without this the cases
    // expecting silence would prove nothing.
    ASSERT_GT(s_Seen.afterCollisions, 0);
    struct Case
    {
        const char* change;
        bool listening;
        // The flag changes after the step has begun but before the contact is solved, so an answer
        // taken at the start of the step would be out of date.
        bool listenInPreSolve;
        bool raised;
    };
    // The order matters: each case changes the state the one before left, and the pre-solve
    // handler is never removed, so its case must stay last. With the 10 steps above, the four
    // cases end at step 14, well before the ball falls asleep.
    const Case cases[] = {
        {"the listener left between steps", false, false, false},
        {"one came back between steps", true, false, true},
        {"it left again", false, false, false},
        {"a pre-solve handler of the same step made one listen", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        s_Seen.listening = c.listening;
        if (c.listenInPreSolve)
            m_World->PreSolve += ContactHandler::Static<&StartListening>();
        const int32_t before = s_Seen.afterCollisions;
        Steps(1);
        EXPECT_EQ(s_Seen.afterCollisions > before, c.raised);
    }
}

TEST_F(ContactCallbackTest, ThrowingHandlerIsLoggedWhenWorldSteps)
{
    // The pair touches from the start, so the handler throws from the first step on.
    m_Ball->BeforeSolveFirst += ContactHandler::Static<&Throw>();
    Steps(5);
    // An exception that escaped in the middle of the step would leave the world locked, and the
    // SetTransform below relies on it being unlocked.
    EXPECT_FALSE(m_World->get_IsLocked());
    EXPECT_GE(CountErrors(), 1u);
    m_Ball->get_Body()->SetTransform(Vector2{0.0f, 5.0f}, 0.0f); // the world still takes changes
    EXPECT_EQ(m_Ball->get_Body()->get_Position().y, 5.0f);
}
} // namespace GamePhysicsTests
