/*
 * Passes on Box2D's notice that a joint or fixture is about to be freed; null user data on a
 * fixture means no collider to tell.
 */
#include "Modules/Physics2D/WorldDestructionListener2D.h"

#include "Modules/Physics2D/NonDynamicContacts2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_joint.h>

void WorldDestructionListener2D::SayGoodbye(b2Joint* joint)
{
    if (PhysicsJoint2D* owner = GetJointOwner(*joint))
        owner->ForgetBox2DJoint();
}

void WorldDestructionListener2D::SayGoodbye(b2Fixture* fixture)
{
    // The pairs are told first, before the collider forgets the fixture.
    m_Pairs.FixtureGoing(*fixture);
    if (Collider2D* collider = reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer))
        collider->ForgetFixture(*fixture);
}
