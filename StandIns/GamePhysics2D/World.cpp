/*
 * Runs a Box2D world behind script objects and keeps wrappers, lists and native objects in line.
 * Changes go through RunOrQueue, which runs them at once or, while the world is locked, holds them
 * in m_Queued until the step or outermost callback ends. A step first creates the waiting joints,
 * then steps Box2D, breaks overloaded joints, applies the queue and last collects the bodies whose
 * pose changed. That collection walks m_MayMove, a list of bodies that may be moving, so that
 * sleeping ones cost nothing. Dropping the native world clears the wrappers first; afterwards,
 * calls either do nothing or raise a null-reference failure.
 */
#include "StandIns/GamePhysics2D/World.h"

#include "StandIns/GamePhysics2D/Body.h"
#include "StandIns/GamePhysics2D/Box2DConversions.h"
#include "StandIns/GamePhysics2D/FiniteValues.h"
#include "StandIns/GamePhysics2D/Joint.h"
#include "StandIns/GamePhysics2D/RaiseInWorld.h"
#include "StandIns/GamePhysics2D/ListSlots.h"
#include "StandIns/GamePhysics2D/StepSettings.h"
#include "StandIns/GamePhysics2D/WorldListener.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <utility>
#include <vector>

namespace GamePhysics
{
using System::Collections::Generic::List;

void World::Ctor(Vector2 gravity)
{
    System::Object::Ctor();
    m_Bodies = ScriptRuntime::New<List<Body>>();
    m_Joints = ScriptRuntime::New<List<Joint>>();
    m_JointsToAdd = ScriptRuntime::New<List<Joint>>();
    // Non-finite gravity is reported, but the world is still made, with no gravity, so the object
    // is usable after construction.
    if (RefuseNonFinite("World.World", {gravity.x, gravity.y}))
        gravity = Vector2{0.0f, 0.0f};
    m_Native = new b2World(ToLibrary(gravity));
    m_Listener = InstallWorldListener(*this, *m_Native);
    ApplyStepSettings(*m_Native);
}

World::~World()
{
    // Does nothing when the world was disposed before, since DropNative returns on a null native
    // world.
    DropNative();
}

void World::RequireAlive() const
{
    if (m_Native == nullptr)
        ScriptRuntime::ThrowNullReference();
}

bool World::get_IsLocked() const
{
    // Box2D's own flag covers its step alone. The depth covers callbacks raised by calls outside a
    // step, such as a contact ending when a body is disabled, and m_Stepping covers the joint
    // breaking that follows Box2D's step. A dropped world counts as not locked.
    return m_Native != nullptr && (m_CallbackDepth > 0 || m_Stepping || m_Native->IsLocked());
}

// A queued change may run much later, so it has to own what it uses and check again what may have
// gone meanwhile, as the ones in CreateBody and RemoveJoint do.
void World::RunOrQueue(std::function<void()> change)
{
    if (get_IsLocked())
        m_Queued.push_back(std::move(change));
    else
        change();
}

void World::LeaveCallback()
{
    // Lowered before the check, so that leaving the outermost callback finds the world unlocked.
    // With callbacks nested two deep, the inner one goes from 2 to 1 and leaves the queue waiting.
    --m_CallbackDepth;
    ++HandlerEpoch();
    if (!get_IsLocked())
        ApplyQueuedChanges();
}

void World::ApplyQueuedChanges()
{
    if (m_ApplyingQueue)
        return; // the outer pass runs what is queued meanwhile, in order
    m_ApplyingQueue = true;
    // By index: a change may queue further changes (through the callbacks it causes), which run after it.
    for (size_t index = 0; index < m_Queued.size(); ++index)
    {
        // Moved out before it runs: the change may queue others and so reallocate the vector, or
        // may be the drop of the world, which clears the queue. In that case the size becomes 0
        // and the loop ends, leaving later changes unrun.
        std::function<void()> change = std::move(m_Queued[index]);
        change();
    }
    m_Queued.clear();
    m_ApplyingQueue = false;
}

// The wrapper gets its id and its place in the list at once; the native body follows when the
// world is unlocked. A refused argument gives a null reference and uses up no id.
Ref<Body> World::CreateBody(Vector2 position, float angle, int32_t bodyType)
{
    RequireAlive();
    if (RefuseNonFinite("World.CreateBody", {position.x, position.y, angle}))
        return Ref<Body>();
    // The three values are those of b2BodyType, so the cast below relies on this check.
    if (bodyType < StaticBody || bodyType > DynamicBody)
    {
        ReportRefusal("World.CreateBody", "the body type is not 0, 1 or 2");
        return Ref<Body>();
    }
    Ref<Body> body = ScriptRuntime::New<Body>();
    // The native definition is filled from these fields when the change runs, not from the
    // arguments.
    body->m_QueuedPosition = position;
    body->m_QueuedAngle = angle;
    body->m_QueuedType = bodyType;
    body->Attach(this, m_NextBodyId++, nullptr);
    ListSlots::Add(*m_Bodies, body);
    RunOrQueue([this, body]() {
        if (body->get_IsDisposed())
            return; // destroyed before its creation came due
        b2BodyDef definition;
        definition.position = ToLibrary(body->m_QueuedPosition);
        definition.angle = body->m_QueuedAngle;
        definition.type = static_cast<b2BodyType>(body->m_QueuedType);
        // The way back from a native body to its wrapper; NoteMayMove reads it for bodies found
        // through contacts and joints.
        definition.userData.pointer = reinterpret_cast<uintptr_t>(body.Get());
        body->SetNative(m_Native->CreateBody(&definition));
        CountMovable(*body, definition.type != b2_staticBody);
        NoteMayMove(*body);
    });
    return body;
}

// The wrapper must still hold its native pointer here, as the broken pairs are found by that
// address. The caller also has to keep the wrapper alive, because the list gives up its reference
// before the pointer is read.
void World::ForgetBody(Body& body)
{
    CountMovable(body, false);
    ForgetMayMove(body);
    ListSlots::Remove(*m_Bodies, Ref<Body>(&body));
    // Box2D may hand the freed body's memory to a new body, which no broken joint ever joined.
    const b2Body* native = body.GetNative();
    std::erase_if(m_BrokenPairs, [native](const auto& pair) { return pair.first == native || pair.second == native; });
}

bool World::KeptApartByBrokenJoint(const b2Body* a, const b2Body* b) const
{
    // A pair matches in either order, since callers can't know which body the joint named first.
    for (const auto& [first, second] : m_BrokenPairs)
        if ((first == a && second == b) || (first == b && second == a))
            return true;
    return false;
}

// Waits for ProcessChanges even when the world is unlocked; a step calls that first. A joint
// already created or already waiting is ignored, so adding it twice is harmless.
void World::AddJoint(Ref<Joint> joint)
{
    RequireAlive();
    if (joint.IsNull())
        ScriptRuntime::ThrowArgumentNull("joint");
    if (joint->get_IsCreated() || m_JointsToAdd->Contains(joint))
        return;
    m_JointsToAdd->Add(joint);
}

void World::RemoveJoint(Ref<Joint> joint)
{
    RequireAlive();
    if (joint.IsNull())
        ScriptRuntime::ThrowArgumentNull("joint");
    // Takes back a joint that is still waiting, at once and even while locked. For such a joint
    // the change below finds no native joint and does nothing.
    m_JointsToAdd->Remove(joint);
    RunOrQueue([this, joint]() {
        b2Joint* native = joint->GetNative();
        if (native == nullptr || m_Native == nullptr)
            return;
        // Clears the wrapper's native pointer, so the local copy is what the rest works with. The
        // bodies are read from it before DestroyJoint frees it.
        ForgetJoint(*joint);
        NoteMayMove(native->GetBodyA()); // Box2D wakes both
        NoteMayMove(native->GetBodyB());
        // Raises the callback depth around the native call, so that changes asked for during it
        // wait for LeaveCallback.
        EnterCallback();
        m_Native->DestroyJoint(native);
        LeaveCallback();
    });
}

void World::NoteMayMove(Body& body)
{
    // m_MayMoveAt is the body's index in m_MayMove, or -1 when it isn't there, which makes noting
    // a body twice harmless.
    if (body.m_MayMoveAt >= 0)
        return;
    body.m_MayMoveAt = static_cast<int32_t>(m_MayMove.size());
    // The order flag survives when the new body comes after the last one: with list places 2 and
    // 5, adding 7 keeps it and adding 3 clears it.
    m_MayMoveInOrder = m_MayMoveInOrder && (m_MayMove.empty() || m_MayMove.back()->m_ListedAt < body.m_ListedAt);
    m_MayMove.push_back(&body);
}

// Removes in constant time by moving the last body into the gap, which breaks the order unless the
// body taken out was the last.
void World::TakeOutMayMove(size_t index)
{
    Body* taken = m_MayMove[index];
    Body* last = m_MayMove.back();
    m_MayMoveInOrder = m_MayMoveInOrder && last == taken;
    m_MayMove[index] = last;
    last->m_MayMoveAt = static_cast<int32_t>(index);
    m_MayMove.pop_back();
    // Has to come after the index of the moved body is set: when the body taken is itself the
    // last, both are the same object and -1 must win.
    taken->m_MayMoveAt = -1;
}

void World::NoteMayMove(b2Body* native)
{
    // Box2D never moves a static body: only a call does, which notes it itself.
    if (native == nullptr || native->GetType() == b2_staticBody)
        return;
    if (Body* body = reinterpret_cast<Body*>(native->GetUserData().pointer))
        NoteMayMove(*body);
}

void World::CountMovable(Body& body, bool movable)
{
    // The flag on the body keeps the count right when the same state is told twice, as when a
    // static body is forgotten.
    if (body.m_CountedMovable == movable)
        return;
    body.m_CountedMovable = movable;
    if (movable)
        ++m_MovableCount;
    else
        --m_MovableCount;
}

// Must run before a body goes away, since both lists hold plain pointers to it.
void World::ForgetMayMove(Body& body)
{
    if (const int32_t at = body.m_MayMoveAt; at >= 0)
        TakeOutMayMove(static_cast<size_t>(at));
    if (body.m_MovedAt >= 0)
    {
        // The place is emptied and not erased, so that the m_MovedAt of the other bodies stays
        // right; whoever walks the list has to skip nulls.
        m_MovedBodies[body.m_MovedAt] = nullptr;
        body.m_MovedAt = -1;
    }
    // The next collection then reports the body as moved whatever its pose.
    body.m_PoseSeen = false;
}

namespace WorldDetail
{
bool SameBits(float a, float b)
{
    // Compares bits and not values: 0.0 and -0.0 count as different, and a NaN equals the same
    // NaN, so it isn't reported as a move at every step.
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
} // namespace WorldDetail

void World::CollectMovedBodies()
{
    for (Body* body : m_MovedBodies)
        if (body != nullptr)
            body->m_MovedAt = -1;
    m_MovedBodies.clear();
    // Box2D wakes, without telling, every body an awake one touches or is jointed to (its islands): they
    // are found from the awake bodies, the list growing as it is walked; unless the list holds every body
    // Box2D may move (a pile all awake), when none is left to find. One walk finds them and compares
    // poses: a body found joins the list's end, and one that leaves it (asleep or out of the simulation)
    // gives its place to the last, which is looked at next. The walk finds no body out of the simulation
    // (Box2D's islands never take one in), so no body leaves the list and is found again.
    size_t listedMovable = 0;
    for (const Body* body : m_MayMove)
        listedMovable += body->m_CountedMovable ? 1 : 0;
    // With 10 movable bodies and 7 of them listed, three may have been woken unseen and the edges
    // are walked; with all 10 listed that work is skipped.
    const bool findWoken = listedMovable < m_MovableCount;
    size_t left = 0;
    bool inOrder = true;
    // The index isn't advanced here, because a body that leaves the list is replaced by another at
    // the same index.
    for (size_t index = 0; index < m_MayMove.size();)
    {
        Body& body = *m_MayMove[index];
        const b2Body* native = body.GetNative();
        if (native == nullptr)
        {
            ++index; // its creation is still queued
            continue;
        }
        if (findWoken && native->IsAwake() && native->GetType() != b2_staticBody)
        {
            // Box2D keeps a contact as soon as the bounding boxes overlap, so touching is checked
            // separately. NoteMayMove may reallocate m_MayMove, but body refers to the wrapper and
            // not to a slot of the list.
            for (const b2ContactEdge* edge = native->GetContactList(); edge != nullptr; edge = edge->next)
                if (edge->other->IsAwake() && edge->contact->IsTouching())
                    NoteMayMove(edge->other);
            for (const b2JointEdge* edge = native->GetJointList(); edge != nullptr; edge = edge->next)
                if (edge->other->IsAwake() && edge->other->IsEnabled())
                    NoteMayMove(edge->other);
        }
        const b2Vec2 position = native->GetPosition();
        const float angle = native->GetAngle();
        // Compared before the sleep check below, so a body that fell asleep in this step still
        // reports its last move.
        if (!body.m_PoseSeen || !WorldDetail::SameBits(position.x, body.m_SeenPosition.x) ||
            !WorldDetail::SameBits(position.y, body.m_SeenPosition.y) || !WorldDetail::SameBits(angle, body.m_SeenAngle))
        {
            body.m_PoseSeen = true;
            body.m_SeenPosition = ToVector2(position);
            body.m_SeenAngle = angle;
            inOrder = inOrder && (m_MovedBodies.empty() || m_MovedBodies.back()->m_ListedAt < body.m_ListedAt);
            m_MovedBodies.push_back(&body);
        }
        // Asleep, or out of the simulation: nothing moves it until a change or a contact notes it again.
        if (!native->IsAwake() || !native->IsEnabled())
        {
            TakeOutMayMove(index);
            ++left;
            continue;
        }
        ++index;
    }
    // The bodies still listed plus those that left: 5 remaining and 2 gone make 7 visited.
    m_VisitedLastStep = static_cast<int32_t>(m_MayMove.size() + left);
    const auto listOrder = [](const Body* a, const Body* b) { return a->m_ListedAt < b->m_ListedAt; };
    if (!inOrder)
        std::sort(m_MovedBodies.begin(), m_MovedBodies.end(), listOrder);
    // Walked in list order, the next step's moved bodies come out in list order, unsorted.
    if (!m_MayMoveInOrder)
    {
        std::sort(m_MayMove.begin(), m_MayMove.end(), listOrder);
        // Sorting moved the bodies to other slots, so each has to be told its new index before
        // TakeOutMayMove can use it.
        for (size_t index = 0; index < m_MayMove.size(); ++index)
            m_MayMove[index]->m_MayMoveAt = static_cast<int32_t>(index);
        m_MayMoveInOrder = true;
    }
    // Set after the sort, because ForgetMayMove uses the index to empty the right slot.
    for (size_t index = 0; index < m_MovedBodies.size(); ++index)
        m_MovedBodies[index]->m_MovedAt = static_cast<int32_t>(index);
}

void World::ForgetJoint(Joint& joint)
{
    // Drops the script side alone. The native joint is left to the caller, who has to have copied
    // its pointer before this clears it.
    joint.Clear();
    m_Joints->Remove(Ref<Joint>(&joint));
}

void World::ProcessChanges()
{
    if (m_Native == nullptr)
        return;
    if (get_IsLocked())
    {
        ReportRefusal("World.ProcessChanges", "called inside a step or a callback of this world");
        return;
    }
    if (m_JointsToAdd->Count() == 0)
        return;
    // Taken out first: a joint whose creation fails is dropped, not retried at every step.
    Ref<List<Joint>> adding = m_JointsToAdd;
    // A joint added while these are being created goes into the new list and waits for the next
    // call.
    m_JointsToAdd = ScriptRuntime::New<List<Joint>>();
    for (int32_t index = 0; index < adding->Count(); ++index)
        CreateNativeJoint((*adding)[index]);
}

void World::CreateNativeJoint(const Ref<Joint>& joint)
{
    // A null result leaves the joint out of m_Joints, so the joints walked by Step were created
    // successfully.
    if (b2Joint* native = joint->CreateNative(*this))
    {
        m_Joints->Add(joint);
        NoteMayMove(native->GetBodyA());
        NoteMayMove(native->GetBodyB());
    }
}

void World::Step(float dt)
{
    if (m_Native == nullptr)
        return;
    if (get_IsLocked())
    {
        ReportRefusal("World.Step", "called inside a step or a callback of this world");
        return;
    }
    if (RefuseNonFinite("World.Step", {dt}))
        return;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // Comes before the spring update, so that joints added since the last step are updated in
    // their first one.
    ProcessChanges();
    const Clock::time_point added = Clock::now();
    for (int32_t index = 0; index < m_Joints->Count(); ++index)
        (*m_Joints)[index]->UpdateSpring();
    // Stays set through BreakJoints, whose handlers run after Box2D has released its own lock;
    // their changes therefore wait too.
    m_Stepping = true;
    ++m_StepCount;
    ++HandlerEpoch();
    m_Native->Step(dt, kVelocityIterations, kPositionIterations);
    // The inverse turns impulses into forces: a dt of 1/60 gives 60. A dt of zero or less gives 0,
    // which avoids the division.
    BreakJoints(dt > 0.0f ? 1.0f / dt : 0.0f);
    m_Stepping = false;
    const Clock::time_point stepped = Clock::now();
    ApplyQueuedChanges();
    // Follows the queue, so that moves asked for in callbacks are collected in the same step and
    // destroyed bodies are already out. If the queue dropped the world, the lists are empty and
    // nothing is visited.
    CollectMovedBodies();
    const Clock::time_point end = Clock::now();
    // The add and remove time is what came before the springs and after the native step; the whole
    // covers the springs too.
    RecordProfile(std::chrono::duration<float>(end - start).count(),
                  std::chrono::duration<float>((added - start) + (end - stepped)).count());
}

void World::RecordProfile(float seconds, float addRemoveSeconds)
{
    constexpr float kSecondsPerMillisecond = 0.001f;
    // A queued drop may have deleted the native world by now; the Box2D parts are then 0.
    const b2Profile& profile = m_Native != nullptr ? m_Native->GetProfile() : b2Profile{};
    m_LastStepProfile.updateTime = seconds;
    m_LastStepProfile.continuousPhysicsTime = profile.solveTOI * kSecondsPerMillisecond;
    m_LastStepProfile.controllersUpdateTime = 0.0f;
    m_LastStepProfile.addRemoveTime = addRemoveSeconds;
    m_LastStepProfile.newContactsTime = profile.broadphase * kSecondsPerMillisecond;
    m_LastStepProfile.contactsUpdateTime = profile.collide * kSecondsPerMillisecond;
    m_LastStepProfile.solveUpdateTime = profile.solve * kSecondsPerMillisecond;
}

void World::BreakJoints(float invDt)
{
    if (m_Joints->Count() == 0)
        return;
    // Collected first and broken afterwards, because ForgetJoint takes joints out of the list
    // being walked. The references keep the joints alive until their event is raised.
    std::vector<std::pair<Ref<Joint>, float>> breaking;
    for (int32_t index = 0; index < m_Joints->Count(); ++index)
    {
        float force = 0.0f;
        if ((*m_Joints)[index]->ExceedsBreakForce(invDt, force))
            breaking.emplace_back((*m_Joints)[index], force);
    }
    for (const auto& [joint, force] : breaking)
    {
        // Read before ForgetJoint clears it. It is still there for the later joints of the loop,
        // since removals asked for by earlier handlers are queued.
        b2Joint* native = joint->GetNative();
        joint->MarkBroken();
        // When the joint let its bodies collide there is nothing to remember; otherwise the pair
        // is kept for KeptApartByBrokenJoint.
        if (!native->GetCollideConnected())
            m_BrokenPairs.emplace_back(native->GetBodyA(), native->GetBodyB());
        ForgetJoint(*joint);
        NoteMayMove(native->GetBodyA());
        NoteMayMove(native->GetBodyB());
        m_Native->DestroyJoint(native);
        // Raised last, when the joint is marked broken, off the list and destroyed, so the handler
        // sees the final state.
        RaiseInWorld(*this, joint->Broke, joint, force);
    }
}

Vector2 World::get_Gravity()
{
    RequireAlive();
    return ToVector2(m_Native->GetGravity());
}

void World::set_Gravity(Vector2 value)
{
    RequireAlive();
    // A refused value leaves the gravity as it was.
    if (!RefuseNonFinite("World.set_Gravity", {value.x, value.y}))
        m_Native->SetGravity(ToLibrary(value));
}

Ref<List<Body>> World::get_BodyList()
{
    RequireAlive();
    // The live list and not a copy: it changes as bodies are created and destroyed.
    return m_Bodies;
}

Ref<List<Joint>> World::get_JointList()
{
    RequireAlive();
    return m_Joints;
}

void World::Dispose()
{
    if (m_Native == nullptr)
        return;
    if (get_IsLocked())
    {
        // The queued change holds a reference, so the world's wrapper survives until the drop runs
        // even if the caller lets go of it.
        Ref<World> self(this);
        m_Queued.push_back([self]() { self->DropNative(); });
        return;
    }
    DropNative();
}

namespace WorldDetail
{
template <class T> void ClearWrappers(Ref<System::Collections::Generic::List<T>>& list)
{
    if (!list)
        return;
    for (int32_t index = 0; index < list->Count(); ++index)
        if (T* wrapper = (*list)[index].Get())
            wrapper->Clear();
    list->Clear();
}
} // namespace WorldDetail

void World::DropNative()
{
    if (m_Native == nullptr)
        return;
    // Box2D's world destructor frees everything without a callback; the wrappers are cleared here. A
    // world freed as part of a garbage cycle has had its lists (and their entries) cleared already.
    WorldDetail::ClearWrappers(m_Joints);
    // Done before the body list is cleared: that may free the bodies, after which the plain
    // pointers in these two lists could no longer be followed.
    for (Body* body : m_MayMove)
        body->m_MayMoveAt = -1;
    for (Body* body : m_MovedBodies)
        if (body != nullptr)
            body->m_MovedAt = -1;
    m_MayMove.clear();
    m_MayMoveInOrder = true;
    m_MovedBodies.clear();
    m_MovableCount = 0;
    WorldDetail::ClearWrappers(m_Bodies);
    if (m_JointsToAdd)
        m_JointsToAdd->Clear();
    // Changes still waiting are dropped unrun, which also releases the objects they hold.
    m_Queued.clear();
    m_BrokenPairs.clear();
    delete m_Native;
    m_Native = nullptr;
    // Deleted after the native world, which holds a pointer to it for as long as it exists.
    DeleteWorldListener(m_Listener);
    m_Listener = nullptr;
}
} // namespace GamePhysics
