#include "Modules/Physics2D/WorldDestructionListener2D.h"

#include "Modules/Physics2D/PhysicsScene2D.h"

#include <box2d/b2_joint.h>

void WorldDestructionListener2D::SayGoodbye(b2Joint* joint)
{
    if (PhysicsJoint2D* owner = GetJointOwner(*joint))
        owner->ForgetBox2DJoint();
}
