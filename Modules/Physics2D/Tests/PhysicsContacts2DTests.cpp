// The 2D contact reports: collision and trigger callbacks over steps (enter, stay while awake, exit,
// who receives them and in which order, what they carry), pairs whose shapes are built again, disabled
// colliders, 32 recorded contacts a pair, destroyed colliders, and the pairs of two non-dynamic bodies
// that the scene makes itself.
#include "Modules/Physics2D/NonDynamicContacts2D.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/EdgeCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/Tests/TestCollider2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Physics2DTests
{
namespace PhysicsContacts2DTestsCpp
{
using Lines = std::vector<std::string>;
using Story = std::vector<Lines>;

// One case of a table of stories: what it makes and runs, and the story it must tell.
struct StoryCase
{
    // Goes to SCOPED_TRACE, so a failure inside the shared loop says which case it came from.
    const char* name;
    // Makes the case's objects and steps them, but leaves them standing: CheckStories still needs
    // them for its check and destroys them afterwards.
    std::function<Story()> run;
    // An empty story means that no step sent a callback, because Run trims empty lists from both
    // ends.
    Story expected;
};

// Declared ahead of the fixture because CheckStories, defined inside the class, prints the told
// story with it when the comparison fails.
std::string Describe(const Story& story);

// Run-time instance IDs count down, so of two colliders the one made later is collider A and hears
// each callback first.
class ContactsTest : public PhysicsWorldTest
{
protected:
    // Each case in turn: its story as expected, then check (when given) while its objects are there;
    // then they go.
    template <size_t N> void CheckStories(const StoryCase (&cases)[N], const std::function<void()>& check = nullptr)
    {
        for (const StoryCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            const Story story = c.run();
            // A failed EXPECT lets the loop go on, so the objects below are still destroyed and
            // the next case does not start among leftovers of this one.
            EXPECT_EQ(story, c.expected) << Describe(story);
            if (check)
                check();
            DestroyMadeObjects();
            // Cleared after the destruction, so whatever was recorded up to the end of this case
            // is gone before the next one begins.
            ContactRecorder2D::s_Events.clear();
        }
    }
    // Steps, keeping each step's callbacks (after the action of that step index, when given). The story
    // is the steps' callback lists with runs of equal lists told once and no empty list at either end.
    Story Run(int steps, const std::function<void(int)>& before = nullptr)
    {
        // Steps that send enter, stay, stay, stay, exit, nothing, nothing are kept as enter, stay,
        // exit, nothing, and the trimming below leaves enter, stay, exit. The story therefore does
        // not depend on how many steps a contact lasts.
        Story story;
        for (int step = 0; step < steps; ++step)
        {
            if (before)
                before(step);
            // Comes after the action, so callbacks the action sends by itself do not enter the
            // story; what is kept comes from the Simulate call alone.
            ContactRecorder2D::s_Events.clear();
            Simulate(1);
            Lines lines = ContactRecorder2D::Lines();
            if (story.empty() || story.back() != lines)
                story.push_back(lines);
        }
        // Only the ends are trimmed. An empty list between two others stays, which is how a story
        // shows that callbacks paused and came back, as when a resting body sleeps before its
        // exit.
        while (!story.empty() && story.front().empty())
            story.erase(story.begin());
        while (!story.empty() && story.back().empty())
            story.pop_back();
        return story;
    }
    // Run with the two on layers 9 and 8, which ignore each other for the while.
    Story RunOnLayersThatIgnoreEachOther(GameObject& a, GameObject& b, int steps)
    {
        // The matrix holds a pair of layers twice, as bit 9 of row 8 and bit 8 of row 9. Both are
        // cleared and later both are set, so the two rows agree at each point where steps run.
        m_Settings->GetLayerCollisionMatrixForEditing()[8] &= ~(1u << 9);
        m_Settings->GetLayerCollisionMatrixForEditing()[9] &= ~(1u << 8);
        a.SetLayer(9);
        b.SetLayer(8);
        Story story = Run(steps);
        // Sets the bits rather than restoring a saved value, so it relies on the two layers
        // colliding beforehand. The objects stay on layers 9 and 8 after the return.
        m_Settings->GetLayerCollisionMatrixForEditing()[8] |= 1u << 9;
        m_Settings->GetLayerCollisionMatrixForEditing()[9] |= 1u << 8;
        return story;
    }
    // A world step without the contact processing after it, then (when asked) the processing alone.
    void WorldStep() { DefaultScene().Step(kStep, 8, 3); }
    Lines Process()
    {
        // Drops what earlier steps recorded, so the lines returned belong to this one processing
        // pass.
        ContactRecorder2D::s_Events.clear();
        DefaultScene().GetContacts()->ProcessContacts(nullptr, true);
        return ContactRecorder2D::Lines();
    }
    PhysicsContacts2D& Contacts() { return *DefaultScene().GetContacts(); }
    // An inactive body standing at y 0 on a row of narrow boxes 0.4 apart from the left one's centre, kept
    // from turning: resting on a ground, every box touches it.
    GameObject& MakeRow(int boxes, float left)
    {
        // The row is returned inactive: a caller can add a recorder or look up the collider first
        // and then activate the finished object once.
        GameObject& row = MakeObject("row", 0, 0.5f);
        row.SetActive(false);
        Rigidbody2D& body = *static_cast<Rigidbody2D*>(AddComponent(row, Rigidbody2D::GetTypeStatic()));
        body.SetConstraints(RigidbodyConstraints2D::kFreezeRotation);
        TestCollider2D& collider = AddCollider(row, TestBox{});
        // AddCollider was given one box to start with; it is removed so that the collider holds
        // exactly the boxes of the row.
        collider.m_Boxes.clear();
        // The boxes reach 0.1 to each side of centres 0.4 apart, which leaves gaps of 0.2, so each
        // makes its own contact with the ground. Twelve boxes from -2.2 have their last centre at
        // -2.2 + 0.4 * 11 = 2.2.
        for (int i = 0; i < boxes; ++i)
            collider.m_Boxes.push_back(TestBox{0.1f, 0.5f, left + 0.4f * float(i), 0.0f});
        return row;
    }
    // The lines of the two named game objects only.
    static Lines Between(const Lines& lines, const std::string& a, const std::string& b)
    {
        // A search from position 0 backwards can match only at the start of the line, so it tests
        // the receiver's name. The space after the name keeps "box" from matching a receiver
        // called "box2". Both directions are tried because each pair sends a line to either side.
        Lines kept;
        for (const std::string& line : lines)
            if ((line.rfind(a + " ", 0) == 0 && line.find(" " + b) != std::string::npos) ||
                (line.rfind(b + " ", 0) == 0 && line.find(" " + a) != std::string::npos))
                kept.push_back(line);
        return kept;
    }
};

std::string Describe(const Story& story)
{
    // One bracketed line for each list of the story; a step without callbacks prints as "[]",
    // which makes a pause visible in the failure text.
    std::string text;
    for (const Lines& lines : story)
    {
        text += "[";
        for (const std::string& line : lines)
            text += line + "; ";
        text += "]\n";
    }
    return text;
}
} // namespace PhysicsContacts2DTestsCpp
using namespace PhysicsContacts2DTestsCpp;

TEST_F(ContactsTest, CollisionCallbacksFollowTheTouchingPairsOverSteps)
{
    const StoryCase cases[] = {
        {"touch, stay, separate: enter, stays while awake, exit, A before B",
         [this]()
         {
             // The box starts 0.1 above its resting height, so the first steps may send nothing;
             // Run trims those empty lists.
             MakeGround();
             GameObject& box = MakeDynamicBox("box", 0, 0.6f);
             return Run(40,
                        [&](int step)
                        {
                            // The push comes well after the landing, so stays have been told by
                            // then. Without gravity the box keeps rising and cannot land again in
                            // the steps that remain, which would add a second enter.
                            if (step == 20)
                            {
                                RigidbodyOf(box).SetGravityScale(0.0f);
                                RigidbodyOf(box).SetVelocity(Vector2f(0, 20));
                            }
                        });
         },
         {{"box OnCollisionEnter2D ground", "ground OnCollisionEnter2D box"},
          {"box OnCollisionStay2D ground", "ground OnCollisionStay2D box"},
          {"box OnCollisionExit2D ground", "ground OnCollisionExit2D box"}}},
        {"both asleep: the stays stop",
         [this]()
         {
             MakeGround();
             GameObject& box = MakeDynamicBox("box", 0, 0.5f);
             // Box2D puts a body to sleep after half a second at rest, and 80 steps outlast that.
             // The silent steps at the end are trimmed, so an exit sent on falling asleep would
             // show up as an extra list.
             Story story = Run(80);
             EXPECT_TRUE(RigidbodyOf(box).IsSleeping());
             return story;
         },
         {{"box OnCollisionEnter2D ground", "ground OnCollisionEnter2D box"},
          {"box OnCollisionStay2D ground", "ground OnCollisionStay2D box"}}},
        {"a rigid body on a parent receives them too; one on the collider's own object once",
         [this]()
         {
             MakeGround();
             GameObject& parent = MakeObject("parent", 0, 0.6f);
             // Inactive while the body and the recorder are added, so both are in place when the
             // parent first becomes active.
             parent.SetActive(false);
             AddComponent(parent, Rigidbody2D::GetTypeStatic());
             AddComponent(parent, ContactRecorder2D::GetTypeStatic());
             parent.SetActive(true);
             // The child gets no body of its own and hangs on the parent's. Its contact is
             // therefore heard by the child, then by the parent on the child's behalf, while the
             // ground hears it once.
             MakeColliderObject("child", 0, 0.6f, TestBox{}, false, nullptr, &parent);
             Story story = Run(15);
             // Only the step of the enter matters here. The minimum keeps an empty story empty: a
             // plain resize to 1 would add an empty list and blur the failure.
             story.resize(std::min<size_t>(story.size(), 1));
             return story;
         },
         {{"child OnCollisionEnter2D ground", "parent OnCollisionEnter2D ground (for child)",
           "ground OnCollisionEnter2D child"}}},
    };
    CheckStories(cases);
}

// World steps run here without the contact processing between them, so several begins and ends
// pile up in one record before Process turns them into callbacks. What is sent depends on the
// state before and after, not on each change in between.
TEST_F(ContactsTest, PairsThatTouchAndPartBetweenTwoProcessingsReportWhatTheirStateSays)
{
    struct Case
    {
        const char* name;
        bool touchingFirst; // the pair is in Stay before the steps
        // Moves the box and steps the world but must not process contacts; the loop does that once
        // afterwards.
        std::function<void(GameObject& box)> steps;
        Lines expected;
        bool exitHasPoints;
    };
    const Case cases[] = {
        {"touch and separate: enter, then an exit without points",
         false,
         [this](GameObject& box)
         {
             WorldStep(); // they touch
             // Ten units up is far outside the ground's reach, so the next world step ends the
             // contact that the step before began, with no processing in between.
             RigidbodyOf(box).SetPosition(Vector2f(0, 10));
             WorldStep(); // and part
         },
         {"box OnCollisionEnter2D ground", "ground OnCollisionEnter2D box", "box OnCollisionExit2D ground",
          "ground OnCollisionExit2D box"},
         false},
        {"separate and touch again: a stay only",
         true,
         [this](GameObject& box)
         {
             RigidbodyOf(box).SetPosition(Vector2f(0, 10));
             WorldStep(); // they part
             // The part and the new touch both happen before the processing. The record was in
             // Stay and is touching at the end, so neither an exit nor a second enter may come.
             RigidbodyOf(box).SetPosition(Vector2f(0, 0.45f));
             WorldStep(); // found again
             WorldStep(); // and touching
         },
         {"box OnCollisionStay2D ground", "ground OnCollisionStay2D box"},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeGround();
        // At 0.45 the unit box sinks 0.05 into the ground, so it touches from the first world step
        // without having to fall.
        GameObject& box = MakeDynamicBox("box", 0, 0.45f);
        RigidbodyOf(box).SetGravityScale(0.0f);
        if (c.touchingFirst)
        {
            // The first step reports the enter and the second moves the record on to Stay, the
            // state this case has to start from.
            Simulate(2);
            ASSERT_EQ(Contacts().GetRecordCount(), 1u);
            ASSERT_EQ(Contacts().GetRecord(0).state, ContactState2D::Stay);
        }
        c.steps(box);
        const Lines lines = Process();
        EXPECT_EQ(lines, c.expected);
        if (!c.touchingFirst)
        {
            // Events 0 and 1 are the enters and 2 and 3 the exits, the box first in each pair, so
            // indexes 0 and 2 below are both the box's own. The assertion guards those indexes.
            ASSERT_EQ(ContactRecorder2D::s_Events.size(), 4u);
            EXPECT_GT(ContactRecorder2D::s_Events[0].contactCount, 0) << "the enter keeps its points";
            EXPECT_EQ(ContactRecorder2D::s_Events[2].contactCount, 0) << "the exit carries none";
            EXPECT_EQ(Contacts().GetRecordCount(), 0u);
        }
        // Links follow the world's contacts: one box on the ground is one contact, and none is
        // left once the pair has parted.
        EXPECT_EQ(Contacts().GetContactLinkCount(), c.touchingFirst ? 1u : 0u);
        DestroyMadeObjects();
    }
}

TEST_F(ContactsTest, CollisionDataIsSeenFromTheReceiverWithNormalsPointingAtIt)
{
    MakeGround();
    MakeDynamicBox("box", 0, 0.6f);
    // Stops at the first step that sends anything, so the events are the two enters and nothing
    // later. The bound of 20 steps ends the test with a failure instead of a hang if the box does
    // not land.
    for (int step = 0; step < 20 && ContactRecorder2D::s_Events.empty(); ++step)
        Simulate(1);
    ASSERT_EQ(ContactRecorder2D::s_Events.size(), 2u);
    for (const ContactEvent& event : ContactRecorder2D::s_Events)
    {
        SCOPED_TRACE(event.Line());
        EXPECT_EQ(event.contactCount, 2) << "a box on a floor touches at two points";
        ASSERT_EQ(event.normals.size(), 2u);
        // The same contact is told twice with opposite normals: up to the box, which stands on the
        // ground, and down to the ground.
        const float up = event.receiver == "box" ? 1.0f : -1.0f;
        for (const Vector2f& normal : event.normals)
        {
            EXPECT_NEAR(normal.x, 0.0f, 1e-5f);
            EXPECT_NEAR(normal.y, up, 1e-5f);
        }
    }
    const ContactPairRecord2D& record = Contacts().GetRecord(0);
    // One world contact makes one entry, although it carries two points; points are counted inside
    // the entry.
    EXPECT_EQ(record.entryCount, 1);
    EXPECT_EQ(record.liveCount, 1);
    // The box was made after the ground and so has the lower instance ID, which makes it collider
    // A. The sign of the relative velocity checked below depends on that.
    EXPECT_LT(record.colliderA->GetInstanceID(), record.colliderB->GetInstanceID());
    // The two points are added because the solver may load them unevenly, and one of them could
    // carry nothing.
    EXPECT_GT(record.entries[0].normalImpulses[0] + record.entries[0].normalImpulses[1], 0.0f)
        << "the solver's impulses are added up";
    // Collider A is the box: the ground's velocity minus the falling box's points up.
    EXPECT_GT(record.entries[0].relativeVelocities[0].y, 0.0f);
}

// A record has room for 32 entries, but the world makes a contact for each of the 40 boxes. The
// eight contacts without an entry must neither hold the pair open nor send an exit of their own.
TEST_F(ContactsTest, PairWithFortyContactsRecordsThirtyTwoAndEndsOnce)
{
    MakeGround();
    // Resting on the ground without pushing into it.
    GameObject& row = MakeRow(40, -8.0f);
    TestCollider2D& collider = ColliderOf(row);
    AddComponent(row, ContactRecorder2D::GetTypeStatic());
    row.SetActive(true);
    // Set after the activation and before the first step, so the row neither falls nor presses
    // down and simply stays in touch.
    RigidbodyOf(row).SetGravityScale(0.0f);
    Simulate(2);
    ASSERT_EQ(collider.GetFixtures().size(), 40u);
    ASSERT_EQ(Contacts().GetRecordCount(), 1u);
    const ContactPairRecord2D& record = Contacts().GetRecord(0);
    // The cap holds for the entries and for the live count alike, while the links below still
    // count all 40 contacts, with or without an entry.
    EXPECT_EQ(record.entryCount, ContactPairRecord2D::kMaxEntries);
    EXPECT_EQ(record.liveCount, ContactPairRecord2D::kMaxEntries) << "the eight more are not counted";
    EXPECT_EQ(Contacts().GetContactLinkCount(), 40u);
    ContactRecorder2D::s_Events.clear();
    // Parts 40 contacts in one step. They have to add up to one exit for each side, after which
    // both the record and the links are gone.
    RigidbodyOf(row).SetPosition(Vector2f(0, 20));
    Simulate(1);
    EXPECT_EQ(ContactRecorder2D::Lines(), (Lines{"row OnCollisionExit2D ground", "ground OnCollisionExit2D row"}));
    EXPECT_EQ(Contacts().GetRecordCount(), 0u);
    EXPECT_EQ(Contacts().GetContactLinkCount(), 0u);
}

// A pair's record moves to larger blocks as its contacts begin (at 3 and at 9): every contact goes on
// writing its own points and impulses into the moved record.
TEST_F(ContactsTest, PairGainingContactsKeepsEachContactsPointsAndImpulses)
{
    // Gravity stays on here, unlike in the test before, because the impulses of the resting row
    // are part of what is checked.
    MakeGround();
    constexpr int kBoxes = 12;
    MakeRow(kBoxes, -2.2f).SetActive(true);
    Simulate(3);
    ASSERT_EQ(Contacts().GetRecordCount(), 1u);
    const ContactPairRecord2D& record = Contacts().GetRecord(0);
    ASSERT_EQ(record.entryCount, kBoxes);
    EXPECT_EQ(record.liveCount, kBoxes);
    // The lookup by colliders must lead to the record where it stands now, so it is compared by
    // address with the one reached by index.
    EXPECT_EQ(&record, Contacts().FindRecord(*record.colliderA, *record.colliderB));
    // Three things are gathered over the entries: the contacts, to see that no two entries share
    // one; the box each entry's points belong to; and the sum of the impulses.
    std::set<const void*> keys;
    std::set<int> boxes;
    float impulse = 0.0f;
    for (int32_t i = 0; i < record.entryCount; ++i)
    {
        SCOPED_TRACE(i);
        const ContactEntry2D& entry = record.entries[i];
        keys.insert(entry.contact);
        EXPECT_NE(entry.contact, nullptr);
        EXPECT_EQ(entry.pointCount, 2) << "each narrow box stands on the ground at two points";
        EXPECT_NEAR(std::fabs(entry.normal.y), 1.0f, 1e-5f);
        // Compared exactly: the entries belong to one pair, so their normals must point the same
        // way and not merely be vertical.
        EXPECT_EQ(entry.normal.y, record.entries[0].normal.y);
        EXPECT_GE(std::min(entry.normalImpulses[0], entry.normalImpulses[1]), 0.0f);
        impulse += entry.normalImpulses[0] + entry.normalImpulses[1];
        EXPECT_NEAR(entry.points[0].y, 0.0f, 0.02f);
        EXPECT_NEAR(entry.points[1].y, 0.0f, 0.02f);
        // The points of one box, whichever: each box is found once.
        const float box = (0.5f * (entry.points[0].x + entry.points[1].x) + 2.2f) / 0.4f;
        // Undoes the layout of the row: points centred on x = -1.0 give (-1.0 + 2.2) / 0.4 = 3,
        // the fourth box. Points mixed from boxes 3 and 4 would give about 3.25 or 3.5, so a value
        // close to a whole number shows that both came from the same box.
        EXPECT_NEAR(box, std::round(box), 0.05f);
        boxes.insert(static_cast<int>(std::round(box)));
    }
    EXPECT_GT(impulse, 0.0f) << "the row rests on the ground";
    EXPECT_EQ(keys.size(), static_cast<size_t>(kBoxes));
    EXPECT_EQ(boxes.size(), static_cast<size_t>(kBoxes));
    // Twelve different whole numbers with 0 as the lowest and 11 as the highest can only be 0 to
    // 11, so no box is missing and none is written twice.
    EXPECT_EQ(*boxes.begin(), 0);
    EXPECT_EQ(*boxes.rbegin(), kBoxes - 1);
}

// Building shapes again replaces the fixtures, and with them the world's contacts, while the two
// objects still touch. Scripts must not notice: the pair goes on with stays.
TEST_F(ContactsTest, ShapesBuiltAgainWhileTouchingGoOnWithStaysNeitherExitNorEnter)
{
    struct Case
    {
        const char* name;
        std::function<void(GameObject& a, GameObject& b)> change;
        // How many builds the change must cause, counted over both colliders; 0 shows that setting
        // a property to the value it already has builds nothing.
        int rebuilds;
    };
    const Case cases[] = {
        {"Dynamic to Kinematic",
         [](GameObject& a, GameObject&) { RigidbodyOf(a).SetBodyType(RigidbodyType2D::Kinematic); }, 1},
        {"an offset change", [](GameObject& a, GameObject&) { ColliderOf(a).SetOffset(Vector2f(0.001f, 0)); }, 1},
        {"isTrigger set as it is", [](GameObject& a, GameObject&) { ColliderOf(a).SetIsTrigger(false); }, 0},
        {"the other's scale",
         [](GameObject&, GameObject& b) { b.QueryTransform()->SetLocalScale(Vector3f(1.1f, 1, 1)); }, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Settings->SetGravity(Vector2f(0, 0));
        // Centres 0.95 apart let the unit boxes overlap by 0.05, and the velocities below push
        // them together, so they touch from the start. Box a is made second and is therefore named
        // first in the lines.
        GameObject& b = MakeDynamicBox("b", 0.95f, 0);
        GameObject& a = MakeDynamicBox("a", 0, 0);
        RigidbodyOf(a).SetVelocity(Vector2f(0.5f, 0));
        RigidbodyOf(b).SetVelocity(Vector2f(-0.5f, 0));
        Simulate(2);
        ASSERT_EQ(Contacts().GetRecordCount(), 1u);
        // Taken after the first steps, so the builds of the setup do not count; the sum covers a
        // change to either object.
        const int builds = ColliderOf(a).m_Builds + ColliderOf(b).m_Builds;
        c.change(a, b);
        // Three steps with the same callbacks fold into one list. An exit or a new enter in any of
        // them would add a list or a line and break the comparison.
        const Story story = Run(3);
        EXPECT_EQ(story, (Story{{"a OnCollisionStay2D b", "b OnCollisionStay2D a"}})) << Describe(story);
        EXPECT_EQ(ColliderOf(a).m_Builds + ColliderOf(b).m_Builds, builds + c.rebuilds);
        DestroyMadeObjects();
    }
}

TEST_F(ContactsTest, DisablingAColliderSendsItsExitsAtOnceOrAfterTheNextStep)
{
    for (bool callbacksOnDisable : {true, false})
    {
        SCOPED_TRACE(callbacksOnDisable ? "callbacks on disable" : "no callbacks on disable");
        m_Settings->SetCallbacksOnDisable(callbacksOnDisable);
        MakeGround();
        GameObject& box = MakeDynamicBox("box", 0, 0.45f);
        Simulate(3);
        ContactRecorder2D::s_Events.clear();
        ColliderOf(box).SetEnabled(false);
        const Lines exits{"box OnCollisionExit2D ground", "ground OnCollisionExit2D box"};
        // Checked before any step runs: with the setting on, the exits must have come from within
        // SetEnabled itself.
        EXPECT_EQ(ContactRecorder2D::Lines(), callbacksOnDisable ? exits : Lines{});
        ContactRecorder2D::s_Events.clear();
        Simulate(1);
        // The mirror of the check above. Together they show that the exits come once for either
        // setting, and that only the moment differs.
        EXPECT_EQ(ContactRecorder2D::Lines(), callbacksOnDisable ? Lines{} : exits);
        EXPECT_EQ(Contacts().GetRecordCount(), 0u);
        // The record ended with the exits, so the same pair touching again has to begin with an
        // enter and not carry on with a stay.
        ColliderOf(box).SetEnabled(true);
        ContactRecorder2D::s_Events.clear();
        Simulate(1);
        EXPECT_EQ(ContactRecorder2D::Lines(),
                  (Lines{"box OnCollisionEnter2D ground", "ground OnCollisionEnter2D box"}));
        DestroyMadeObjects();
    }
}

TEST_F(ContactsTest, TriggerCallbacksCarryTheOtherColliderAndNoPoints)
{
    const StoryCase cases[] = {
        {"a box passing through a zone: enter, stays, exit",
         [this]()
         {
             // The zone is made second and so hears first. The mover's right side meets the zone's
             // left side at x = -1.5, 0.15 seconds into the flight, and the two part again at x =
             // 1.5.
             GameObject& mover = MakeDynamicBox("mover", -3, 0);
             MakeColliderObject("zone", 0, 0, TestBox{1.0f, 1.0f, 0, 0}, true);
             RigidbodyOf(mover).SetGravityScale(0.0f);
             RigidbodyOf(mover).SetVelocity(Vector2f(10, 0));
             return Run(40);
         },
         {{"zone OnTriggerEnter2D mover", "mover OnTriggerEnter2D zone"},
          {"zone OnTriggerStay2D mover", "mover OnTriggerStay2D zone"},
          {"zone OnTriggerExit2D mover", "mover OnTriggerExit2D zone"}}},
        {"a box asleep in a zone: the stays stop",
         [this]()
         {
             MakeGround();
             GameObject& box = MakeDynamicBox("box", 0, 0.5f);
             MakeColliderObject("zone", 0, 0.5f, TestBox{1.0f, 1.0f, 0, 0}, true);
             // The box also collides with the ground, so the steps' lists mix collision and
             // trigger lines; the loop further down keeps the trigger pair's.
             Story story = Run(80);
             EXPECT_TRUE(RigidbodyOf(box).IsSleeping());
             // Only the trigger pair's lines.
             for (Lines& lines : story)
                 lines = Between(lines, "zone", "box");
             // Folded a second time because dropping the collision lines can make neighbouring
             // lists equal or leave empty ones at the end, which Run could not see when it folded
             // the full lists.
             Story kept;
             for (const Lines& lines : story)
                 if (kept.empty() || kept.back() != lines)
                     kept.push_back(lines);
             while (!kept.empty() && kept.back().empty())
                 kept.pop_back();
             return kept;
         },
         {{"zone OnTriggerEnter2D box", "box OnTriggerEnter2D zone"},
          {"zone OnTriggerStay2D box", "box OnTriggerStay2D zone"}}},
        {"layers that ignore each other: nothing",
         [this]()
         {
             // The two overlap from the start and would report at once, so the layers alone
             // account for the silence.
             GameObject& zone = MakeColliderObject("zone", 0, 0, TestBox{1.0f, 1.0f, 0, 0}, true);
             GameObject& mover = MakeDynamicBox("mover", 0, 0);
             RigidbodyOf(mover).SetGravityScale(0.0f);
             return RunOnLayersThatIgnoreEachOther(zone, mover, 5);
         },
         {}},
        {"a destroyed collider: its records go without a callback",
         [this]()
         {
             GameObject& mover = MakeDynamicBox("mover", 0, 0);
             MakeColliderObject("zone", 0, 0, TestBox{1.0f, 1.0f, 0, 0}, true);
             RigidbodyOf(mover).SetGravityScale(0.0f);
             Story story = Run(2);
             EXPECT_EQ(Contacts().GetRecordCount(), 1u);
             // The counts below are read before another step: the record and its link must go with
             // the collider at once, since they would otherwise refer to an object that no longer
             // exists.
             DestroyObjectHighLevel(&mover);
             EXPECT_EQ(Contacts().GetRecordCount(), 0u);
             EXPECT_EQ(Contacts().GetContactLinkCount(), 0u);
             Story after = Run(2);
             // The steps after the destruction add their lists here, so an exit that came late
             // would show up in the story.
             story.insert(story.end(), after.begin(), after.end());
             return story;
         },
         {{"zone OnTriggerEnter2D mover", "mover OnTriggerEnter2D zone"},
          {"zone OnTriggerStay2D mover", "mover OnTriggerStay2D zone"}}},
    };
    CheckStories(cases,
                 []()
                 {
                     for (const ContactEvent& event : ContactRecorder2D::s_Events)
                         EXPECT_TRUE(event.normals.empty() && event.contactCount == 0) << event.Line();
                 });
}

TEST_F(ContactsTest, CallbacksMayNotDestroyComponentsImmediatelyButMayDisableColliders)
{
    GameObject& ground = MakeGround();
    GameObject& box = MakeDynamicBox("box", 0, 0.45f);
    // The disabling below sends exits that come back into this same handler. Counting the calls
    // lets it act on the first one only.
    int calls = 0;
    ContactRecorder2D::s_OnEvent = [&](ContactRecorder2D& recorder, const ContactEvent& event)
    {
        if (++calls != 1)
            return;
        // Refused while a callback runs: the call logs one error and the body is still there
        // afterwards.
        DestroyObjectHighLevel(&RigidbodyOf(box));
        ColliderOf(ground).SetEnabled(false); // its exits come from inside this callback
    };
    Simulate(1);
    EXPECT_EQ(CountEntries("Destroying components immediately is not permitted"), 1) << LogText();
    EXPECT_NE(box.QueryComponent<Rigidbody2D>(), nullptr);
    // The exits are nested in the box's enter and so stand before the ground's enter, which is
    // still delivered although the pair has ended by then.
    EXPECT_EQ(ContactRecorder2D::Lines(), (Lines{"box OnCollisionEnter2D ground", "box OnCollisionExit2D ground",
                                                 "ground OnCollisionExit2D box", "ground OnCollisionEnter2D box"}));
    EXPECT_EQ(Contacts().GetRecordCount(), 0u);
}
TEST_F(ContactsTest, Box2DMakesNoContactBetweenTwoNonDynamicBodies)
{
    // The library's own rule, which the scene's non-dynamic pairs make up for.
    b2World world(b2Vec2(0, 0));
    b2BodyDef definition;
    // One definition serves both bodies, and one fixture definition both fixtures: Box2D copies
    // what it needs on creation, so they may be changed and used again.
    definition.type = b2_kinematicBody;
    b2Body* kinematic = world.CreateBody(&definition);
    definition.type = b2_staticBody;
    b2Body* fixed = world.CreateBody(&definition);
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.isSensor = true;
    kinematic->CreateFixture(&fixture);
    fixed->CreateFixture(&fixture);
    world.Step(kStep, 8, 3);
    // Both boxes sit at the origin and overlap fully, so distance is not the reason. Box2D refuses
    // a pair in which neither body is dynamic, even for sensors.
    EXPECT_EQ(world.GetContactCount(), 0);
}

TEST_F(ContactsTest, PairsOfNonDynamicBodiesReportAsWorldContactsDo)
{
    // Held in named constants because MakeColliderObject takes the body type by pointer; with a
    // null pointer the object gets no body of its own.
    const RigidbodyType2D kinematic = RigidbodyType2D::Kinematic;
    const RigidbodyType2D fixed = RigidbodyType2D::Static;
    // The mover is made last: it is collider A and hears each callback first. A kinematic mover from x = -3 to the
    // right through a static unit box at the origin.
    const auto sweep = [this, &kinematic](bool trigger, bool fullContacts) -> GameObject&
    {
        // Two unit boxes touch while their centres are less than 1 apart, so at speed 10 the
        // contact begins at x = -1 after 0.2 seconds and ends at x = 1 after 0.4.
        GameObject& mover = MakeColliderObject("mover", -3, 0, TestBox{}, trigger, &kinematic);
        RigidbodyOf(mover).SetUseFullKinematicContacts(fullContacts);
        RigidbodyOf(mover).SetVelocity(Vector2f(10, 0));
        return mover;
    };
    // Shared by the cases in which one side is a trigger, whichever side that is and whether the
    // wall is static or kinematic.
    const Story triggerPass{{"mover OnTriggerEnter2D wall", "wall OnTriggerEnter2D mover"},
                            {"mover OnTriggerStay2D wall", "wall OnTriggerStay2D mover"},
                            {"mover OnTriggerExit2D wall", "wall OnTriggerExit2D mover"}};
    const Story collisionPass{{"mover OnCollisionEnter2D wall", "wall OnCollisionEnter2D mover"},
                              {"mover OnCollisionStay2D wall", "wall OnCollisionStay2D mover"},
                              {"mover OnCollisionExit2D wall", "wall OnCollisionExit2D mover"}};
    // A kinematic trigger resting in a static box; after two steps the action destroys one of them.
    const auto destroyedInContact = [&](const std::function<void(GameObject & wall, GameObject & mover)>& destroy)
    {
        GameObject& wall = MakeColliderObject("wall", 0, 0, TestBox{});
        GameObject& mover = MakeColliderObject("mover", 0.5f, 0, TestBox{}, true, &kinematic);
        // Two steps give the enter and one stay, so the pair is known and in contact when one side
        // is destroyed.
        Story story = Run(2);
        EXPECT_EQ(Contacts().GetRecordCount(), 1u);
        destroy(wall, mover);
        // Read without a step in between: the record, its link and the scene's own pair must all
        // be gone as soon as the destruction returns.
        EXPECT_EQ(Contacts().GetRecordCount(), 0u);
        EXPECT_EQ(Contacts().GetContactLinkCount(), 0u);
        EXPECT_EQ(DefaultScene().GetNonDynamicContacts()->GetPairCount(), 0u);
        Story after = Run(2);
        story.insert(story.end(), after.begin(), after.end());
        return story;
    };
    // Ends without an exit, which fits both a pair that falls asleep and one whose object is
    // destroyed.
    const Story restingStory{{"mover OnTriggerEnter2D wall", "wall OnTriggerEnter2D mover"},
                             {"mover OnTriggerStay2D wall", "wall OnTriggerStay2D mover"}};
    const StoryCase cases[] = {
        {"a kinematic trigger through a static collider: enter, stays, exit",
         [&]()
         {
             MakeColliderObject("wall", 0, 0, TestBox{});
             sweep(true, false);
             return Run(40);
         },
         triggerPass},
        {"a kinematic trigger at rest in a static collider: the stays stop as it sleeps",
         [&]()
         {
             MakeColliderObject("wall", 0, 0, TestBox{});
             GameObject& mover = MakeColliderObject("mover", 0.5f, 0, TestBox{}, true, &kinematic);
             Story story = Run(80);
             EXPECT_TRUE(RigidbodyOf(mover).IsSleeping());
             // The silence comes from sleeping and not from a lost pair; if the pair were dropped,
             // the story would have to end with an exit.
             EXPECT_EQ(DefaultScene().GetNonDynamicContacts()->GetPairCount(), 1u) << "held while asleep";
             return story;
         },
         restingStory},
        {"a static trigger crossed by a kinematic box",
         [&]()
         {
             // The trigger is on the wall this time and the mover is a plain box without full
             // contacts: one trigger in the pair is enough for it to report.
             MakeColliderObject("wall", 0, 0, TestBox{}, true);
             sweep(false, false);
             return Run(40);
         },
         triggerPass},
        {"full kinematic contacts: collisions; a rebuild on the way changes nothing",
         [&]()
         {
             MakeColliderObject("wall", 0, 0, TestBox{});
             GameObject& mover = sweep(false, true);
             return Run(40,
                        [&](int step)
                        {
                            // A shift of 0.001 builds the mover's shapes again but hardly moves
                            // them, so the pass must still read as one enter, stays and one exit.
                            if (step == 15)
                                ColliderOf(mover).SetOffset(Vector2f(0, 0.001f));
                        });
         },
         collisionPass},
        {"full kinematic contacts with the children of a static edge collider's chains",
         [&]()
         {
             GameObject& wall = MakeObject("wall");
             wall.SetActive(false);
             // Two segments meet at the origin, right where the mover crosses. It touches both,
             // yet they belong to one collider, so the pair reports one enter and one exit.
             const Vector2f points[] = {Vector2f(0, -2), Vector2f(0, 0), Vector2f(0, 2)};
             static_cast<EdgeCollider2D*>(AddComponent(wall, EdgeCollider2D::GetTypeStatic()))->SetPoints(points, 3);
             AddComponent(wall, ContactRecorder2D::GetTypeStatic());
             wall.SetActive(true);
             sweep(false, true);
             return Run(40);
         },
         collisionPass},
        {"no full kinematic contacts: nothing",
         [&]()
         {
             // With neither a trigger nor full kinematic contacts on the mover, the same crossing
             // goes unreported.
             MakeColliderObject("wall", 0, 0, TestBox{});
             sweep(false, false);
             return Run(40);
         },
         {}},
        {"a kinematic body against a kinematic trigger",
         [&]()
         {
             MakeColliderObject("wall", 0, 0, TestBox{}, true, &kinematic);
             sweep(false, false);
             return Run(40);
         },
         triggerPass},
        {"layers that ignore each other: nothing",
         [&]()
         {
             GameObject& wall = MakeColliderObject("wall", 0, 0, TestBox{});
             // The sweep is the one from the first case, which tells a full trigger story, so the
             // ignored layers are what silences it.
             return RunOnLayersThatIgnoreEachOther(wall, sweep(true, false), 40);
         },
         {}},
        {"a disabled collider: nothing",
         [&]()
         {
             GameObject& wall = MakeColliderObject("wall", 0, 0, TestBox{});
             ColliderOf(wall).SetEnabled(false);
             // Both a trigger and full contacts, so the pair would qualify either way and the
             // disabled wall alone prevents the callbacks.
             sweep(true, true);
             return Run(40);
         },
         {}},
        {"a destroyed collider in contact: its record goes without a callback",
         [&]() { return destroyedInContact([](GameObject& wall, GameObject&) { DestroyObjectHighLevel(&wall); }); },
         restingStory},
        {"a destroyed kinematic body in contact: the same",
         [&]()
         {
             return destroyedInContact(
                 [](GameObject&, GameObject& mover)
                 {
                     // The body goes first and the collider after it, so the pair loses its
                     // kinematic body while the collider is still there; nothing may be left once
                     // both are gone.
                     DestroyObjectHighLevel(&RigidbodyOf(mover));
                     DestroyObjectHighLevel(&ColliderOf(mover));
                 });
         },
         restingStory},
        {"a kinematic trigger in contact leaves the simulation: exit",
         [&]()
         {
             MakeColliderObject("wall", 0, 0, TestBox{});
             GameObject& mover = MakeColliderObject("mover", 0.5f, 0, TestBox{}, true, &kinematic);
             return Run(4,
                        [&](int step)
                        {
                            // Step 0 sends the enter and step 1 the stay, so step 2 is the first
                            // that can tell the exit. Unlike a destroyed object, one that leaves
                            // the simulation still exists and hears it.
                            if (step == 2)
                                RigidbodyOf(mover).SetSimulated(false, false);
                        });
         },
         {restingStory[0], restingStory[1], {"mover OnTriggerExit2D wall", "wall OnTriggerExit2D mover"}}},
        {"two static bodies, one a trigger: nothing",
         [&]()
         {
             // The boxes overlap and one is a trigger, yet a pair needs at least one body that is
             // not static.
             MakeColliderObject("wall", 0, 0, TestBox{});
             MakeColliderObject("mover", 0.5f, 0, TestBox{}, true, &fixed);
             return Run(5);
         },
         {}},
    };
    CheckStories(cases,
                 [this]()
                 {
                     // The pairs end with their objects.
                     DestroyMadeObjects();
                     // The check destroys the objects itself, ahead of CheckStories, because the
                     // counts have to be read once the objects are gone and before the next case
                     // makes new ones.
                     EXPECT_EQ(DefaultScene().GetNonDynamicContacts()->GetPairCount(), 0u);
                     EXPECT_EQ(Contacts().GetContactLinkCount(), 0u);
                 });
}

// The same fall onto a block is run twice, once with contacts made by Box2D and once with the
// scene's own pairs, and the two stories and enters are compared. A script should not be able to
// tell which of them reported.
TEST_F(ContactsTest, ADynamicMoverAndAFullKinematicMoverGiveTheSameCallbacks)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    struct Run
    {
        Story story;
        // Copies of the enter events of both receivers; the recorder's own list is cleared at each
        // step and cannot be read afterwards.
        std::vector<ContactEvent> enters;
    };
    const auto run = [this](RigidbodyType2D type)
    {
        Run result;
        MakeColliderObject("block", 0, 0, TestBox{});
        // The centres are 1.2 apart, which leaves a gap of 0.2 between the unit boxes, so both
        // movers begin without contact and close in at the same speed.
        GameObject& mover = MakeColliderObject("mover", 0, 1.2f, TestBox{}, false, &type);
        Rigidbody2D& body = RigidbodyOf(mover);
        body.SetUseFullKinematicContacts(true);
        body.SetVelocity(Vector2f(0, -5));
        // The handler writes into the local result by reference, so it must be taken off again
        // before this function returns.
        ContactRecorder2D::s_OnEvent = [&](ContactRecorder2D&, const ContactEvent& event)
        {
            if (event.message == "OnCollisionEnter2D")
                result.enters.push_back(event);
        };
        // The local struct hides the fixture's method of the same name, hence the call through
        // this.
        result.story = this->Run(40,
                                 [&](int step)
                                 {
                                     // The dynamic mover stops on the block; the kinematic one is stopped.
                                     if (Contacts().GetRecordCount() > 0)
                                         body.SetVelocity(Vector2f(0, 0));
                                     // By now the mover has rested long enough to sleep. Lifting
                                     // it to y = 10 ends the contact, and the pair must still send
                                     // its exit after the silent steps.
                                     if (step == 30)
                                         body.SetPosition(Vector2f(0, 10));
                                 });
        ContactRecorder2D::s_OnEvent = nullptr;
        DestroyMadeObjects();
        return result;
    };
    const Run box2D = run(RigidbodyType2D::Dynamic);
    const Run pairs = run(RigidbodyType2D::Kinematic);
    const Story expected{{"mover OnCollisionEnter2D block", "block OnCollisionEnter2D mover"},
                         {"mover OnCollisionStay2D block", "block OnCollisionStay2D mover"},
                         {}, // at rest for half a second, the mover sleeps: no stays
                         {"mover OnCollisionExit2D block", "block OnCollisionExit2D mover"}};
    EXPECT_EQ(box2D.story, expected) << Describe(box2D.story);
    EXPECT_EQ(pairs.story, expected) << Describe(pairs.story);
    // Two enters on each side, one for each receiver; asserted first because the loop below
    // indexes both lists.
    ASSERT_EQ(box2D.enters.size(), 2u);
    ASSERT_EQ(pairs.enters.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(pairs.enters[i].Line());
        // The numbers of points are compared between the two runs rather than with a fixed value,
        // since agreement is what this test is about.
        EXPECT_EQ(pairs.enters[i].contactCount, box2D.enters[i].contactCount);
        ASSERT_EQ(pairs.enters[i].normals.size(), box2D.enters[i].normals.size());
        const float up = pairs.enters[i].receiver == "mover" ? 1.0f : -1.0f;
        for (size_t p = 0; p < pairs.enters[i].normals.size(); ++p)
        {
            EXPECT_NEAR(pairs.enters[i].normals[p].y, up, 1e-5f) << "towards the receiver";
            EXPECT_NEAR(box2D.enters[i].normals[p].y, up, 1e-5f);
        }
    }
}

} // namespace Physics2DTests
