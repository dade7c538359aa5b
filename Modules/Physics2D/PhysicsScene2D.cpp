/*
 * Builds, steps and tears down one Box2D world, and keeps the engine components attached to it
 * informed when that world goes away. CreateWorld comes first, as Step does nothing without a
 * world. The user data of bodies, fixtures and joints holds pointers back to the engine objects,
 * and teardown reaches the components through it. Step members and joints sit in linked lists
 * whose nodes live inside the members, so callbacks can change a list while it is walked. Joint
 * breaking and member updates are separate calls from Step, and the break test reads the reactions
 * the last world step left in the joints.
 */
#include "Modules/Physics2D/PhysicsScene2D.h"

#include "Modules/Physics2D/NonDynamicContacts2D.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/WorldContactFilter2D.h"
#include "Modules/Physics2D/WorldContactListener2D.h"
#include "Modules/Physics2D/WorldDestructionListener2D.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace PhysicsScene2DCpp
{
// Below this the inverse step would be huge and the reactions meaningless.
constexpr float kMinimumBreakTimeStep = 0.0001f;
// Set while joint-break handlers run: they may not destroy anything immediately.
constexpr int32_t kDisallowImmediateDestroy = 1;

// Read when CreateWorld builds the world; a later change of the settings does not reach an
// existing world through here.
b2Vec2 GravityOfSettings()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    const Vector2f gravity = settings != nullptr ? settings->GetGravity() : Vector2f();
    return b2Vec2(gravity.x, gravity.y);
}

// The load on a joint. Force is a length and so not negative, while torque keeps its sign. The
// zero defaults exceed no limit of zero or more.
struct Reaction
{
    float force = 0.0f;
    float torque = 0.0f;
};

// Box2D keeps the impulses of the last step, and multiplying by the inverse step turns them into
// force and torque: an impulse of 2 over a step of 0.02 is a force of 2 * 50 = 100. The time step
// must therefore be the one the world was last stepped with.
Reaction ReactionOf(const PhysicsJoint2D& joint, float timeStep)
{
    Reaction reaction;
    b2Joint* box2DJoint = joint.GetBox2DJoint();
    if (box2DJoint == nullptr || timeStep < kMinimumBreakTimeStep)
        return reaction;
    const float inverseStep = 1.0f / timeStep;
    reaction.force = box2DJoint->GetReactionForce(inverseStep).Length();
    reaction.torque = box2DJoint->GetReactionTorque(inverseStep);
    return reaction;
}

// An infinite limit means that the joint cannot break that way. The comparison is strict: with a
// break force of 100, a reaction of exactly 100 holds. With a break torque of 10, a reaction of
// -12 breaks the joint.
bool Breaks(const PhysicsJoint2D& joint, float timeStep)
{
    const float breakForce = joint.GetBreakForce();
    const float breakTorque = joint.GetBreakTorque();
    const bool limitsForce = breakForce != std::numeric_limits<float>::infinity();
    const bool limitsTorque = breakTorque != std::numeric_limits<float>::infinity();
    // An unbreakable joint is settled here without asking Box2D for its reactions.
    if (!limitsForce && !limitsTorque)
        return false;
    const Reaction reaction = ReactionOf(joint, timeStep);
    // The torque's size counts: a joint turned clockwise (a negative torque) breaks as one turned the
    // other way.
    return (limitsForce && reaction.force > breakForce) || (limitsTorque && std::fabs(reaction.torque) > breakTorque);
}
} // namespace PhysicsScene2DCpp

// The stored pointer is read back as a PhysicsJoint2D, so the code that fills the user data must
// store that interface pointer. A pointer to the component may have another address when the class
// has several bases.
PhysicsJoint2D* GetJointOwner(const b2Joint& joint)
{
    return reinterpret_cast<PhysicsJoint2D*>(const_cast<b2Joint&>(joint).GetUserData().pointer);
}

PhysicsScene2D::PhysicsScene2D(MemLabelId label, int32_t handle)
    : m_Label(label), m_Handle(handle), m_IgnoredPairs(label), m_PoseList(label)
{
}

PhysicsScene2D::~PhysicsScene2D()
{
    DestroyWorld();
}

// Calling it again keeps the existing world and everything in it.
void PhysicsScene2D::CreateWorld()
{
    if (m_World != nullptr)
        return;
    m_World = QUARN_NEW_ARGS(b2World, m_Label, PhysicsScene2DCpp::GravityOfSettings());
    // The world's settings, all in one place: warm starting, continuous physics and sleeping on, one
    // time-of-impact solve per step (no sub-stepping).
    m_World->SetWarmStarting(true);
    m_World->SetContinuousPhysics(true);
    m_World->SetAllowSleeping(true);
    m_World->SetSubStepping(false);
    // The contact listener takes a reference to the contact reports, so these are made first. The
    // destruction listener depends on the non-dynamic pairs in the same way.
    m_Contacts = QUARN_NEW_ARGS(PhysicsContacts2D, m_Label, *this, m_Label);
    m_ContactListener = QUARN_NEW_ARGS(WorldContactListener2D, m_Label, *m_Contacts);
    m_World->SetContactListener(m_ContactListener);
    m_ContactFilter = QUARN_NEW_ARGS(WorldContactFilter2D, m_Label, *this);
    m_World->SetContactFilter(m_ContactFilter);
    m_NonDynamicContacts = QUARN_NEW_ARGS(NonDynamicContacts2D, m_Label, *this, m_Label);
    m_DestructionListener = QUARN_NEW_ARGS(WorldDestructionListener2D, m_Label, *m_NonDynamicContacts);
    m_World->SetDestructionListener(m_DestructionListener);

    // The user data is left null, which is how the loops over the body list tell the ground body
    // from one that has a Rigidbody2D.
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.position.SetZero();
    ground.angle = 0.0f;
    ground.allowSleep = true;
    ground.awake = false;
    ground.fixedRotation = false;
    ground.bullet = false;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    m_GroundBody = m_World->CreateBody(&ground);
}

// Needs the world still alive, since the components are found through its bodies and fixtures.
void PhysicsScene2D::DetachComponents()
{
    int32_t detached = 0;
    for (b2Body* body = m_World->GetBodyList(); body != nullptr;)
    {
        // Taken before the owner is told, so the walk does not rely on the body afterwards.
        b2Body* next = body->GetNext();
        // The colliders on it (the ground body's too) lose their fixtures with the world.
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
                collider->DetachFromDestroyedWorld();
        if (Rigidbody2D* owner = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer))
        {
            owner->DetachFromDestroyedWorld();
            ++detached;
        }
        body = next;
    }
    // The world frees its joints without telling the destruction listener.
    while (ListNode<PhysicsJoint2D>* node = m_Joints.Front())
    {
        // Unlinking is what moves the loop on: the next Front() gives the following joint, and
        // without it the loop would not end.
        node->RemoveFromList();
        node->GetData()->ForgetBox2DJoint();
    }
    m_StepMembers.Clear();
    // Only bodies with a Rigidbody2D were counted, so a scene holding just ground colliders goes
    // without a warning.
    if (detached > 0)
        WarningString(Format("2D physics scene %d was destroyed with %d rigid bodies in it; they leave the simulation.",
                             m_Handle, detached)
                          .c_str());
}

void PhysicsScene2D::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    DetachComponents();
    // The world lets go of its listeners before they are deleted. Destroying the ground body below
    // can end contacts and destroy fixtures and joints, which Box2D would otherwise report to
    // freed objects.
    m_World->SetContactListener(nullptr);
    m_World->SetContactFilter(nullptr);
    m_World->SetDestructionListener(nullptr);
    // The listeners go before the contact reports and non-dynamic pairs they refer to, the reverse
    // of their creation.
    QUARN_DELETE(m_ContactListener, m_Label);
    QUARN_DELETE(m_ContactFilter, m_Label);
    QUARN_DELETE(m_DestructionListener, m_Label);
    QUARN_DELETE(m_NonDynamicContacts, m_Label);
    QUARN_DELETE(m_Contacts, m_Label);
    m_ContactListener = nullptr;
    m_ContactFilter = nullptr;
    m_DestructionListener = nullptr;
    m_NonDynamicContacts = nullptr;
    m_Contacts = nullptr;
    m_World->DestroyBody(m_GroundBody);
    m_GroundBody = nullptr;
    QUARN_DELETE(m_World, m_Label);
    m_World = nullptr;
    m_IgnoredPairs.clear_dealloc();
    m_PoseList.clear();
    m_PoseListDirty = true;
}

// The ground body accounts for the count of 1, so a single rigid body already makes it 2. A
// collider without a rigid body leaves the count at 1 but puts a fixture on the ground body, hence
// the check of its fixture list.
bool PhysicsScene2D::IsWorldEmpty() const
{
    if (m_World == nullptr)
        return true;
    return m_World->GetBodyCount() == 1 && m_World->GetJointCount() == 0 && m_GroundBody->GetFixtureList() == nullptr &&
           m_GroundBody->GetJointList() == nullptr;
}

void PhysicsScene2D::Step(float timeStep, int32_t velocityIterations, int32_t positionIterations)
{
    if (m_World == nullptr)
        return;
    // Raised before the world steps, so contact callbacks during the step already run under the
    // new count.
    m_Contacts->IncrementStepCount();
    ClearStartAsleepMarks(true);
    m_World->Step(timeStep, velocityIterations, positionIterations);
    // Runs after the world step, when the bodies have their new poses.
    m_NonDynamicContacts->Update();
    ClearStartAsleepMarks(false);
}

// With awakeOnly, a marked body that sleeps keeps its mark through the coming step; the call after
// the step passes false and takes the rest.
void PhysicsScene2D::ClearStartAsleepMarks(bool awakeOnly)
{
    for (b2Body* body = m_World->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        Rigidbody2D* rigidbody = reinterpret_cast<Rigidbody2D*>(body->GetUserData().pointer);
        if (rigidbody != nullptr && rigidbody->HasStartAsleepMark() && (!awakeOnly || body->IsAwake()))
            rigidbody->ClearStartAsleepMark();
    }
}

List<Rigidbody2D>& PhysicsScene2D::GetDepthList(int32_t depth)
{
    // Depth 70 lands in list 63 and depth -1 in list 0.
    return m_DepthLists[std::clamp(depth, 0, kDepthListCount - 1)];
}

void PhysicsScene2D::SetRigidbodyDepth(Rigidbody2D& body)
{
    const Transform* transform = body.GetGameObject().QueryTransform();
    // A game object without a transform counts as a root, depth 0.
    const int32_t depth = transform != nullptr ? transform->GetDepth() : 0;
    GetDepthList(depth).PushBack(body.GetDepthNode());
    m_PoseListDirty = true;
}

// The factor makes the result depend on which collider comes first, so the same two colliders hash
// alike only because MakePair has put them in a fixed order.
uint32_t PhysicsScene2D::IgnoredPairHash::operator()(const IgnoredPair& pair) const
{
    const core::hash<const Object*> hash;
    return hash(pair.smaller) * 31u + hash(pair.larger);
}

// Colliders with IDs 12 and 7 give {7, 12} whichever is passed first. Both pointers must be
// non-null; the callers check this beforehand.
PhysicsScene2D::IgnoredPair PhysicsScene2D::MakePair(const Object* a, const Object* b)
{
    return a->GetInstanceID() < b->GetInstanceID() ? IgnoredPair{a, b} : IgnoredPair{b, a};
}

bool PhysicsScene2D::IsIgnoredPair(const Object* colliderA, const Object* colliderB) const
{
    if (colliderA == nullptr || colliderB == nullptr || colliderA == colliderB)
        return false;
    return m_IgnoredPairs.find(MakePair(colliderA, colliderB)) != m_IgnoredPairs.end();
}

// Ignoring is not counted: setting a pair twice stores it once, and a single call with false
// removes it. Removing a pair that is not there changes nothing.
void PhysicsScene2D::SetIgnoredPair(const Object* colliderA, const Object* colliderB, bool ignore)
{
    if (colliderA == nullptr || colliderB == nullptr || colliderA == colliderB)
        return;
    if (ignore)
        m_IgnoredPairs.insert(MakePair(colliderA, colliderB));
    else
        m_IgnoredPairs.erase(MakePair(colliderA, colliderB));
}

// The set is keyed by pairs, so finding one collider takes a walk over all of them. Entries are
// bare pointers: one left behind for a destroyed collider could match a new object at the same
// address.
void PhysicsScene2D::RemoveIgnoredPairs(const Object* collider)
{
    for (auto it = m_IgnoredPairs.begin(); it != m_IgnoredPairs.end();)
    {
        if (it->smaller == collider || it->larger == collider)
            it = m_IgnoredPairs.erase(it);
        else
            ++it;
    }
}

void PhysicsScene2D::UpdateStepMembers(double timeStep)
{
    for (ListNode<PhysicsStepMember2D>* node = m_StepMembers.Front(); node != nullptr;)
    {
        // Fetched before the update, so a member may take itself off the list in its own
        // StepUpdate.
        ListNode<PhysicsStepMember2D>* next = m_StepMembers.Next(*node);
        PhysicsStepMember2D& member = *node->GetData();
        if (member.IsStepActive())
            member.StepUpdate(timeStep);
        node = next;
    }
}

void PhysicsScene2D::CheckJointBreaks(float timeStep)
{
    using namespace PhysicsScene2DCpp;
    // Every joint is tested before any handler runs: a handler may destroy other joints (and their
    // list nodes with them), so the ones to break are kept by instance ID and found again one by one.
    struct Breaking
    {
        PhysicsJoint2D* joint;
        // Kept for comparing addresses only; it is not dereferenced in the second pass.
        const Quarn::Component* component;
        int32_t instanceID;
    };
    dynamic_array<Breaking> breaking(kMemTempAlloc);
    for (ListNode<PhysicsJoint2D>* node = m_Joints.Front(); node != nullptr; node = m_Joints.Next(*node))
    {
        PhysicsJoint2D& joint = *node->GetData();
        if (Breaks(joint, timeStep))
        {
            const Quarn::Component& component = joint.GetJointComponent();
            breaking.push_back(Breaking{&joint, &component, component.GetInstanceID()});
        }
    }
    for (const Breaking& entry : breaking)
    {
        // An earlier handler may have destroyed this joint. The lookup then no longer gives the
        // same component, and entry.joint is left untouched.
        if (FindLiveObject(entry.instanceID) != entry.component)
            continue;
        Quarn::Component& component = entry.joint->GetJointComponent();
        if (GameObject* gameObject = component.GetGameObjectPtr())
        {
            // The previous flags are saved and put back whole, so a restriction the caller had
            // already set survives the message.
            const int32_t flags = GetDisallowedCallFlags();
            SetDisallowedCallFlags(flags | kDisallowImmediateDestroy);
            MessageData data;
            data.SetData(static_cast<Object*>(&component), kOnJointBreak2D.parameterType);
            gameObject->SendMessageAny(kOnJointBreak2D, data);
            SetDisallowedCallFlags(flags);
        }
        // Unless its handler destroyed it (or took it off its game object), it goes the script-facing way.
        Object* survivor = FindLiveObject(entry.instanceID);
        // The identity test has to come first, because entry.joint may point to freed memory once
        // the handler has run.
        if (survivor == entry.component && entry.joint->GetJointComponent().GetGameObjectPtr() != nullptr)
            DestroyObjectHighLevel(survivor);
    }
}
