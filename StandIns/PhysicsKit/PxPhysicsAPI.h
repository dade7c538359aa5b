#pragma once
// Our stand-in for the 3D physics kit the engine was written against (PhysX 3.4), which does not exist
// on this host: the same object model (foundation, physics, cooking, visual debugger, scenes, rigid
// static and dynamic actors, shapes, materials, light CPU tasks), spelled as the engine's physics code
// calls it, over Bullet 3.24 (Debian's single-precision build).
//
// How it maps onto Bullet:
// - the foundation holds the host's allocator and error callback; Bullet's own allocations are routed
//   through the allocator while a foundation lives, and kit messages go to the error callback unless
//   the error level masks their code;
// - a scene is a btDiscreteDynamicsWorld stepped once per `simulate` with the given time (no fixed
//   sub-steps); the step runs as two kit tasks (the world's step, then its finish) handed to the
//   scene's CPU dispatcher, and the completion task the caller gave loses its reference when they are
//   done; Bullet's task scheduler stays off, so a step is the same whatever the worker count;
// - an actor is one btRigidBody (mass 0 when static) with a compound of its shapes; broad-phase pairs
//   pass through the scene's filter shader with the actors' first shapes' filter data, and a shape
//   flagged as trigger makes its actor an object without contact response whose overlaps the step's
//   finish tracks;
// - materials live in the physics object's table of at most 65535; the first one, made with the
//   physics object, is the material of shapes that have none.
//
// Left out: character controllers (nothing creates them), cloth, articulations, joints, height fields
// (only the choice of kind is kept), mesh geometry and its cooking (the cooking object holds its
// parameters), the visual debugger's wire protocol (no transport opens), scene queries.
#include "StandIns/PhysicsKit/PxFoundation.h"
#include "StandIns/PhysicsKit/PxPhysics.h"
#include "StandIns/PhysicsKit/PxScene.h"
#include "StandIns/PhysicsKit/PxTask.h"
